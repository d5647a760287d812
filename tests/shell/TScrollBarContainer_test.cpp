/*
 * Checks the scroll bar containers along the bottom and right edges of a world view. The tests
 * cover how the bars derive 32-bit ranges from the view's extent, how thumb, line, page and top
 * scrolling become deltas on the view, and how the bars follow window resizes. The fake view
 * records every delta and applies it to its position. On UpdateScrollBars it pushes position and
 * extent to each registered bar, so bar positions after a scroll are whatever the view reports
 * back.
 */
#include <gtest/gtest.h>

#include "SystemMetrics.h"
#include "TScrollBarContainer.h"
#include "ViewFixture.h"

using namespace platform;

namespace {

// The main world view: scrolling moves its position, and its scroll bars
// are fed back from its position and extent.
class ScrolledWorldView : public TWorldView {
public:
  // Recording the delta and moving the position means the next UpdateScrollBars reports the new
  // position.
  void ScrollByDelta(LongPoint delta) override {
    deltas.push_back(delta);
    position.h += delta.h;
    position.v += delta.v;
  }
  void UpdateScrollBars() override {
    for (TScrollBarContainer* bar : bars) bar->UpdateScrollBar(position, extent);
  }
  // Line scrolling moves by 16 pixels, which is the {16, 0} delta seen below.
  int16_t LineStep() const override { return 16; }
  std::vector<LongPoint> deltas;
  std::vector<TScrollBarContainer*> bars;
  LongPoint position{0, 0};
  double extent[4] = {0, 0, 0, 0};
};

class ScrollBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    // System metrics are loaded before any bar is built.
    SystemMetrics::Load();
    LongPoint location{0, 0}, size{200, 150};
    world = new ScrolledWorldView;
    world->IWorldView(nullptr, hosted.window, location, size, TView::kSizeFixed, TView::kSizeFixed, nullptr);
    // Places the horizontal bar along the bottom at y=150 and the vertical bar along the right at
    // x=200, each as long as the world view's matching side.
    horizontal = MakeBar(TWorldScrollBar::kHorizontal, {0, 150}, 200);
    vertical = MakeBar(0, {200, 0}, 150);
  }
  TScrollBarContainer* MakeBar(int32_t orientation, LongPoint location, int32_t length) {
    auto* bar = new TScrollBarContainer;
    // Registers the new bar with the world view so that UpdateScrollBars reaches it.
    bar->IScrollBarContainer(nullptr, hosted.window, location, length, orientation, world, world);
    world->bars.push_back(bar);
    return bar;
  }
  bool ControlNeedsPaint(TScrollBarContainer* bar) {
    RECT r{};
    // True when the control's window has a pending update region.
    return GetUpdateRect(bar->GetScrollBarWindow(), &r, FALSE) != FALSE;
  }
  RecordingApp app;
  HostedWindow hosted{nullptr, 300, 200};
  ScrolledWorldView* world = nullptr;
  TScrollBarContainer* horizontal = nullptr;
  TScrollBarContainer* vertical = nullptr;
};

TEST_F(ScrollBarTest, RangesComeFromTheWorldsExtentRoundedHalfAwayFromZero) {
  EXPECT_EQ(GetDlgCtrlID(horizontal->GetScrollBarWindow()), 59748);
  EXPECT_STREQ(horizontal->HostTitle(), "TScrollBarContainer");
  // Extent values are rounded half away from zero. The horizontal bar takes the first and third
  // values (-10.5 becomes -11, 100.4 becomes 100); the vertical bar negates the second and fourth
  // (-20.5 becomes -21, 40.5 becomes 41).
  world->extent[0] = -10.5;
  world->extent[1] = 20.5;
  world->extent[2] = 100.4;
  world->extent[3] = -40.5;
  world->UpdateScrollBars();
  EXPECT_EQ(horizontal->GetScrollBar()->GetMinimum(), -11);
  EXPECT_EQ(horizontal->GetScrollBar()->GetMaximum(), 100);
  // Vertical: the negated second and fourth values.
  EXPECT_EQ(vertical->GetScrollBar()->GetMinimum(), -21);
  EXPECT_EQ(vertical->GetScrollBar()->GetMaximum(), 41);

  // After validating, an update with unchanged values leaves nothing to repaint, while a changed
  // position invalidates the control.
  ValidateRect(horizontal->GetScrollBarWindow(), nullptr);
  world->UpdateScrollBars();
  EXPECT_FALSE(ControlNeedsPaint(horizontal));
  world->position.h = 5;
  world->UpdateScrollBars();
  EXPECT_TRUE(ControlNeedsPaint(horizontal));
}

TEST_F(ScrollBarTest, BeforeTheFirstUpdateTheThumbMovesNothing) {
  // Until UpdateScrollBars has run once, a thumb track produces no delta.
  horizontal->GetScrollBar()->HandleScroll(TSSScrollBar::kThumbTrack, 80);
  EXPECT_TRUE(world->deltas.empty());
}

TEST_F(ScrollBarTest, ScrollingMovesTheWorldViewWithThirtyTwoBitValues) {
  // Values beyond the 16-bit range show that the bars keep 32-bit ranges and positions.
  world->extent[2] = 100000;  // beyond 32,767 pixels
  world->extent[1] = 0;
  world->extent[3] = -100000;
  world->position = {70000, 40000};
  world->UpdateScrollBars();
  TWorldScrollBar* bar = horizontal->GetScrollBar();
  // Moving the thumb from 70000 to 90000 yields a single 20000 delta, after which the bar position
  // is read back from the view.
  bar->HandleScroll(TSSScrollBar::kThumbPosition, 90000);
  ASSERT_EQ(world->deltas.size(), 1u);
  EXPECT_EQ(world->deltas[0], (LongPoint{20000, 0}));
  EXPECT_EQ(bar->GetPosition(), 90000);  // set back from the world view

  // The control's message reaches the bar through its container's window.
  SendMessage(horizontal->GetHostWindow()->m_hWnd, WM_HSCROLL, static_cast<WPARAM>(TSSScrollBar::kLineDown),
              reinterpret_cast<LPARAM>(horizontal->GetScrollBarWindow()));
  // A line-down step adds 16, taking the position from 90000 to 90016.
  EXPECT_EQ(world->deltas.back(), (LongPoint{16, 0}));
  EXPECT_EQ(bar->GetPosition(), 90016);
  // Top goes to the minimum, which is 0 here from the first extent value.
  bar->HandleScroll(TSSScrollBar::kTop, 0);
  EXPECT_EQ(bar->GetPosition(), 0);
  // Page scrolling on the vertical bar moves by the view's width too.
  vertical->GetScrollBar()->HandleScroll(TSSScrollBar::kPageDown, 0);
  // Page-down on the vertical bar moves by 200, the view's width rather than its 150 height,
  // taking the position from 40000 to 40200.
  EXPECT_EQ(world->deltas.back(), (LongPoint{0, 200}));
  EXPECT_EQ(vertical->GetScrollBar()->GetPosition(), 40200);
}

TEST_F(ScrollBarTest, BarsStayOnTheirEdgesWhenTheWindowGrows) {
  // Growing the window by 40 by 30 moves the horizontal bar down to y=180 and widens it to 240.
  // The vertical bar moves to x=240 and grows to 180, and the native control is resized along with
  // its container.
  hosted.window->Resize(340, 230, false);
  EXPECT_EQ(horizontal->fLocation, (LongPoint{0, 180}));
  EXPECT_EQ(horizontal->fSize.h, 240);
  EXPECT_EQ(vertical->fLocation, (LongPoint{240, 0}));
  EXPECT_EQ(vertical->fSize.v, 180);
  RECT control;
  GetClientRect(horizontal->GetScrollBarWindow(), &control);
  EXPECT_EQ(control.right, 240);
}

}  // namespace
