/*
 * Tests the off-screen layer manager. Panes placed under it draw background and foreground layers
 * into buffers. The manager keeps background, foreground and screen regions for what is out of
 * date, and on paint it composes the layers into its own child window. The LayerTest fixture opens
 * a manager with buffers built before each test. A separate test uses a fake millisecond clock and
 * a counting subclass to check rebuild throttling and the low-memory alert.
 */
#include <gtest/gtest.h>

#include "QDRect.h"
#include "SystemMetrics.h"
#include "TRuvsOffScreenMgr.h"
#include "ViewFixture.h"
#include "ZNException.h"
#include "platform/application.h"

using namespace platform;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// Paints into whatever DC GetCurrentDC returns, so the panes' draw methods land in the layer being
// drawn.
void FillInView(COLORREF colour, int left, int top, int right, int bottom) {
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(GetCurrentDC(), &r, brush);
  DeleteObject(brush);
}

// A pane drawing a red background over its left half and a blue foreground square.
class PaintPane : public THostedView {
public:
  // fSize.h is the width and fSize.v the height. A pane 100 wide gets red from 0 to 50.
  void DrawBackgroundLayer(const ZN_CRect&) override { FillInView(kRed, 0, 0, fSize.h / 2, fSize.v); }
  void DrawForegroundLayer(const ZN_CRect&) override { FillInView(kBlue, 10, 10, 20, 20); }
};

class MainWorldPane : public PaintPane {
  // Carries the class id under which, as the pixel checks below show, the manager draws a
  // scroll-bar corner for the pane.
  ZN_CLASS_ID(PaintPane, 522)
};

// Stands for the scroll-bar container: it draws nothing and the copy leaves it alone.
class ContainerPane : public THostedView {
  ZN_CLASS_ID(THostedView, 643)
};

template <class Pane>
Pane* AddPane(TView* manager, LongPoint location, LongPoint size) {
  auto* pane = new Pane;
  // The manager is the new pane's superview, with fixed sizing both ways.
  pane->IHostedView(nullptr, manager, location, size, TView::kSizeFixed, TView::kSizeFixed);
  return pane;
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

class LayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The metrics are loaded first because the scroll-bar width is used when composing.
    SystemMetrics::Load();
    manager = NewOffScreenMgr(nullptr, hosted.window);
    manager->Open();
    // The forced rebuild builds the buffers at once, whatever the throttle says.
    manager->RebuildBuffers(true);
  }
  RecordingApp app;
  HostedWindow hosted{nullptr, 300, 200};
  TRuvsOffScreenMgr* manager = nullptr;
};

TEST_F(LayerTest, TheManagerSitsUnderTheWindowInItsOwnWindow) {
  EXPECT_EQ(manager->fSuperView, hosted.window);
  EXPECT_EQ(GetDlgCtrlID(manager->GetHostWindow()->m_hWnd), 0xE932);
  EXPECT_STREQ(manager->HostTitle(), "TRuvsOffScreenMgr");
  ASSERT_NE(manager->fForegroundBuffer, nullptr);
  ASSERT_NE(manager->fBackgroundBuffer, nullptr);
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  int16_t width = -1, height = -1;
  // Layer 2 yields no buffer and leaves the outputs untouched, so the width stays at -1. Layer 1
  // is the foreground buffer, as wide as the 300-pixel window.
  manager->GetLayerBuffer(2, dc, bitmap, width, height);
  EXPECT_EQ(dc, nullptr);
  EXPECT_EQ(width, -1);
  manager->GetLayerBuffer(1, dc, bitmap, width, height);
  EXPECT_EQ(dc, manager->fForegroundBuffer->GetDC());
  EXPECT_EQ(width, 300);
}

TEST_F(LayerTest, InvalidatingTheBackgroundInvalidatesEveryLayerAndValidatingBothLeavesTheScreen) {
  auto* pane = AddPane<PaintPane>(manager, {20, 30}, {100, 50});
  EXPECT_EQ(pane->GetManager(), manager);
  SetEmptyRgn(manager->fForegroundRgn);
  SetEmptyRgn(manager->fBackgroundRgn);
  SetEmptyRgn(manager->fScreenRgn);
  // Wholly outside the pane: no manager region changes.
  pane->InvalidateBackground(ZN_CRect{0, 200, 10, 210});
  EXPECT_TRUE(EmptyRgn(manager->fBackgroundRgn));

  pane->InvalidateBackground(ZN_CRect{0, 0, 10, 10});  // top, left, bottom, right in the pane
  // The pane sits at (20, 30), so pane point (5, 5) is (25, 35) in the manager.
  const int32_t inManager = SetPt(25, 35);
  EXPECT_TRUE(PtInRgn(inManager, manager->fBackgroundRgn));
  EXPECT_TRUE(PtInRgn(inManager, manager->fForegroundRgn));
  EXPECT_TRUE(PtInRgn(inManager, manager->fScreenRgn));
  // Validating both buffered layers clears their regions, but the screen region still needs the
  // copy.
  pane->ValidateBothLayers(ZN_CRect{0, 0, 10, 10});
  EXPECT_TRUE(EmptyRgn(manager->fBackgroundRgn));
  EXPECT_TRUE(EmptyRgn(manager->fForegroundRgn));
  EXPECT_TRUE(PtInRgn(inManager, manager->fScreenRgn));

  // Invalidating once twice invalidates once, until the flags are reset.
  pane->InvalidateBackgroundOnce();
  // The region is emptied between the two calls, so a second invalidation would show up there.
  SetEmptyRgn(manager->fBackgroundRgn);
  pane->InvalidateBackgroundOnce();
  EXPECT_TRUE(EmptyRgn(manager->fBackgroundRgn));
  pane->ResetInvalidFlags();
  pane->InvalidateBackgroundOnce();
  EXPECT_FALSE(EmptyRgn(manager->fBackgroundRgn));
}

TEST_F(LayerTest, APaintComposesTheLayersIntoTheManagersWindow) {
  AddPane<PaintPane>(manager, {0, 0}, {100, 80});
  AddPane<MainWorldPane>(manager, {120, 0}, {100, 80});
  AddPane<ContainerPane>(manager, {0, 150}, {300, 20});
  ShowWindow(hosted.host->m_hWnd, SW_SHOW);
  HWND window = manager->GetHostWindow()->m_hWnd;
  {
    // What the window showed before: the copy must not paint over the container.
    HDC dc = GetDC(window);
    const RECT all{0, 0, 300, 200};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc, &all, green);
    DeleteObject(green);
    ReleaseDC(window, dc);
  }
  // Covers the whole 300 by 200 manager.
  manager->InvalidateBackground(ZN_CRect{0, 0, 200, 300});
  UpdateWindow(window);

  EXPECT_EQ(PixelOf(window, 5, 50), kRed);          // background of the first pane
  EXPECT_EQ(PixelOf(window, 15, 15), kBlue);        // its foreground over it
  EXPECT_EQ(PixelOf(window, 80, 50), RGB(255, 255, 255));  // the erased rest of the pane
  EXPECT_EQ(PixelOf(window, 125, 50), kRed);        // the main world view pane
  ASSERT_GT(SystemMetrics::cxVScroll, 2);
  // The second pane ends at (220, 80). Its scroll-bar corner is drawn just past that corner, and
  // the check above ensures that corner is wider than the one-pixel offset.
  EXPECT_EQ(PixelOf(window, 220 + 1, 80 + 1), RGB(192, 192, 192));  // its scroll-bar corner
  EXPECT_EQ(PixelOf(window, 100, 160), kGreen);     // the scroll-bar container is left alone
}

class CountingPane : public THostedView {
public:
  void DrawBackgroundLayer(const ZN_CRect&) override { ++background; }
  void DrawForegroundLayer(const ZN_CRect&) override { ++foreground; }
  // Calls the base so the screen layer is still copied while being counted.
  void DrawScreenLayer(const ZN_CRect& rect) override {
    ++screen;
    THostedView::DrawScreenLayer(rect);
  }
  int background = 0, foreground = 0, screen = 0;
};

TEST_F(LayerTest, WithBothBufferLayersValidAPassOnlyRefreshesTheScreen) {
  ShowWindow(hosted.host->m_hWnd, SW_SHOW);
  auto* pane = AddPane<CountingPane>(manager, {0, 0}, {100, 100});
  HWND window = manager->GetHostWindow()->m_hWnd;
  manager->InvalidateBackground(ZN_CRect{0, 0, 200, 300});
  UpdateWindow(window);
  EXPECT_EQ(pane->background, 1);
  EXPECT_EQ(pane->foreground, 1);
  EXPECT_EQ(pane->screen, 1);
  EXPECT_TRUE(EmptyRgn(manager->fBackgroundRgn));
  EXPECT_TRUE(EmptyRgn(manager->fForegroundRgn));

  // Only the screen is out of date (the window was covered, say).
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  EXPECT_EQ(pane->background, 1);
  EXPECT_EQ(pane->foreground, 1);
  EXPECT_EQ(pane->screen, 2);
}

TEST_F(LayerTest, HidingAndShowingAPaneInvalidatesItsBackground) {
  auto* pane = AddPane<THostedView>(manager, {40, 40}, {30, 30});
  EXPECT_STREQ(pane->HostTitle(), "Unknown TWorldView");
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    SetEmptyRgn(manager->fBackgroundRgn);
    // The pane covers 40 to 70 both ways, so (50, 50) must become invalid and (20, 20) must not,
    // whether the pane is being hidden or shown.
    pane->Show(shown, true);
    EXPECT_TRUE(PtInRgn(SetPt(50, 50), manager->fBackgroundRgn));
    EXPECT_FALSE(PtInRgn(SetPt(20, 20), manager->fBackgroundRgn));
  }
}

TEST_F(LayerTest, AClosedOrHiddenManagerHoldsNoBuffers) {
  manager->Show(false, false);
  EXPECT_EQ(manager->fForegroundBuffer, nullptr);
  EXPECT_EQ(manager->fBackgroundBuffer, nullptr);
  // A rebuild time far in the future, to show that showing the manager resets it.
  manager->fNextRebuildTime = 1 << 30;
  manager->Show(true, false);
  EXPECT_EQ(manager->fNextRebuildTime, 0);  // an opened manager shown again may rebuild at once
  // A non-forced rebuild now builds at once.
  manager->RebuildBuffers(false);
  EXPECT_NE(manager->fForegroundBuffer, nullptr);
  // Closing frees both buffers and the regions.
  manager->Close();
  EXPECT_EQ(manager->fForegroundBuffer, nullptr);
  EXPECT_EQ(manager->fBackgroundRgn, nullptr);
}

class CountingManager : public TOffScreenMgr {
public:
  // Counts builds and, when failing, raises the failure that the rebuild must turn into an alert.
  void MakeForegroundBuffer() override {
    ++builds;
    if (failing) Failure(-108, 0);
  }
  // Disposing the background region and setting it to null means that, in this test, a non-null
  // fBackgroundRgn marks a manager that still has buffers.
  void FreeBackgroundBuffer() override {
    DisposeRgn(fBackgroundRgn);
    fBackgroundRgn = nullptr;
  }
  int builds = 0;
  bool failing = false;
};

TEST(OffScreenRebuild, ThrottledTo600TicksAndOneAlertPer1800) {
  uint32_t now = 100000;
  SetMillisecondClock([&now] { return now; });
  // Ticks are sixtieths of a second. 600 ticks become 10000 ms plus 1, just past the boundary.
  const auto advanceTicks = [&now](uint32_t ticks) { now += ticks * 1000 / 60 + 1; };
  RecordingApp app;
  HostedWindow hosted;
  // The alert time is shared state, so it is reset for this test.
  NextBufferAlertTime() = 0;
  auto* manager = new CountingManager;
  LongPoint location{0, 0}, size{100, 100};
  manager->IOffScreenMgr(nullptr, hosted.window, location, size, TView::kSizeFixed, TView::kSizeFixed);

  manager->RebuildBuffers(false);
  // A second unforced rebuild within 600 ticks is skipped, while a forced one always builds.
  manager->RebuildBuffers(false);
  EXPECT_EQ(manager->builds, 1);
  manager->RebuildBuffers(true);
  EXPECT_EQ(manager->builds, 2);
  advanceTicks(600);
  manager->RebuildBuffers(false);
  EXPECT_EQ(manager->builds, 3);
  EXPECT_TRUE(OffScreenPainting());

  // A first failure without buffers shows nothing.
  manager->failing = true;
  advanceTicks(2000);
  // With no background region there are no buffers, so the failure raises no alert.
  manager->RebuildBuffers(true);
  EXPECT_TRUE(app.alerts.empty());
  // With buffers (an enlarged window), once per 1800 ticks, as the low-memory text.
  for (int attempt = 0; attempt < 2; ++attempt) {
    manager->fBackgroundRgn = NewRgnOrFail();
    manager->RebuildBuffers(true);
  }
  ASSERT_EQ(app.alerts.size(), 1u);
  EXPECT_EQ(app.alerts[0].error, -108);
  EXPECT_EQ(app.alerts[0].message, TOffScreenMgr::kLowMemoryMessage);
  // 1801 ticks later, the next failure is allowed another alert.
  advanceTicks(1801);
  manager->fBackgroundRgn = NewRgnOrFail();
  manager->RebuildBuffers(true);
  EXPECT_EQ(app.alerts.size(), 2u);
  delete manager;
  // The fake clock is removed so later tests use the real one.
  SetMillisecondClock(nullptr);
}

}  // namespace
