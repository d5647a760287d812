/*
 * Exercises the view tree inside a hosted window. The tests cover subview resizing, clicks and
 * cursor queries, lookup by identifier, host child ids, size, move and clipboard-chain messages,
 * failure reporting from clicks, and how deleting a view or destroying its host window removes the
 * other. Each view added through the fixture gets its own host window, whose client size the tests
 * read back. RecordingView counts resizes and keeps click points, so the tests can see which view
 * was asked.
 */
#include <gtest/gtest.h>

#include "TOwlView.h"
#include "ZNException.h"
#include "ViewFixture.h"

using namespace platform;

namespace {

class ViewTreeTest : public ::testing::Test {
protected:
  RecordingApp app;
  HostedWindow hosted;
};

TEST_F(ViewTreeTest, SizeDeterminersFollowTheSuperView) {
  struct Case {
    int32_t h, v;
    LongPoint expected;
  };
  // The superview grows from (200, 100) by (30, 20).
  const Case cases[] = {
      {TView::kSizeRelativeToSuperView, TView::kSizeRelativeToSuperView, {80, 60}},
      {TView::kSizeSameAsSuperView, TView::kSizeSameAsSuperView, {230, 120}},
      {TView::kSizeFixed, TView::kSizeFixed, {50, 40}},
      {TView::kSizeRelativeToSuperView, TView::kSizeFixed, {80, 40}},
  };
  // With relative sizing the subview grows by the superview's growth (50+30 by 40+20 gives 80 by
  // 60). With same-as it takes the superview's new size, and with fixed it keeps 50 by 40; each
  // axis follows its own determiner.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
    auto* pane = hosted.AddView(hosted.window, {0, 0}, {200, 100});
    auto* sub = hosted.AddView(pane, {5, 5}, {50, 40}, c.h, c.v);
    pane->Resize(230, 120, false);
    EXPECT_EQ(sub->fSize, c.expected);
    // The subview's Resize runs only when at least one determiner is not fixed.
    EXPECT_EQ(sub->resizes, c.h == TView::kSizeFixed && c.v == TView::kSizeFixed ? 0 : 1);
    // The host window follows the view.
    RECT client;
    GetClientRect(sub->GetHostWindow()->m_hWnd, &client);
    EXPECT_EQ(client.right, c.expected.h);
    EXPECT_EQ(client.bottom, c.expected.v);
    // Each case builds a fresh pane and deletes it afterwards.
    delete pane;
  }
}

TEST_F(ViewTreeTest, ResizeToTheStoredSizeDoesNothing) {
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {200, 100});
  auto* sub = hosted.AddView(pane, {0, 0}, {10, 10}, TView::kSizeRelativeToSuperView, TView::kSizeRelativeToSuperView);
  // The pane already is 200 by 100, so no growth reaches the subview even with invalidation
  // requested.
  pane->Resize(200, 100, true);
  EXPECT_EQ(sub->resizes, 0);
  EXPECT_EQ(sub->fSize, (LongPoint{10, 10}));
}

TEST_F(ViewTreeTest, ClicksGoToTheFrontMostShownSubView) {
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {200, 100});
  auto* back = hosted.AddView(pane, {0, 0}, {100, 100});
  auto* front = hosted.AddView(pane, {50, 0}, {100, 100});
  TCommand* command = nullptr;
  // The point (60,10) lies in both subviews; the front one, added later, takes the click.
  EXPECT_TRUE(pane->HandleMouseDown({60, 10}, nullptr, {0, 0}, command));
  EXPECT_EQ(front->clicks.size(), 1u);
  EXPECT_TRUE(back->clicks.empty());

  // Once the front view is hidden, the same click goes to the view behind it, with the point
  // unchanged since that view sits at the origin.
  front->Show(false, false);
  EXPECT_TRUE(pane->HandleMouseDown({60, 10}, nullptr, {0, 0}, command));
  ASSERT_EQ(back->clicks.size(), 1u);
  EXPECT_EQ(back->clicks[0], ZN_CPoint(60, 10));
  EXPECT_EQ(front->clicks.size(), 1u);
  EXPECT_EQ(pane->HandleCursor({60, 10}, nullptr), back);

  // A disabled view with no taker below it answers false.
  back->Show(false, false);
  // With both subviews hidden and the pane disabled, neither the click nor the cursor query finds
  // a taker.
  pane->SetEnabled(false, false);
  EXPECT_FALSE(pane->HandleMouseDown({60, 10}, nullptr, {0, 0}, command));
  EXPECT_EQ(pane->HandleCursor({60, 10}, nullptr), nullptr);
}

TEST_F(ViewTreeTest, FindSubViewAndTheSubViewList) {
  auto* pane = hosted.AddView(hosted.window, {0, 0}, {200, 100});
  auto* inner = hosted.AddView(pane, {0, 0}, {10, 10});
  auto* deeper = hosted.AddView(inner, {0, 0}, {5, 5});
  // Two views share the id 'pane'; the search returns the pane itself, the one reached first, even
  // when started from the window.
  pane->fIdentifier = FourCC("pane");
  deeper->fIdentifier = FourCC("pane");
  inner->fIdentifier = FourCC("innr");
  EXPECT_EQ(pane->FindSubView(FourCC("pane")), pane);
  EXPECT_EQ(hosted.window->FindSubView(FourCC("pane")), pane);
  EXPECT_EQ(pane->FindSubView(FourCC("innr")), inner);
  EXPECT_EQ(pane->FindSubView(FourCC("none")), nullptr);

  // A subview's next handler is its superview. Deleting the only subview sets the list to null,
  // and adding one later creates it again.
  EXPECT_EQ(deeper->GetNextHandler(), inner);
  delete deeper;
  EXPECT_EQ(inner->fSubViews, nullptr);
  auto* again = hosted.AddView(inner, {0, 0}, {5, 5});
  ASSERT_NE(inner->fSubViews, nullptr);
  EXPECT_EQ(inner->CountSubViews(), 1);
  EXPECT_EQ(again->fSuperView, inner);
}

TEST_F(ViewTreeTest, HostChildIdsAndSizeAndMoveMessages) {
  // Host child ids are 0xE900 plus a running counter; the window's own host has 0xE900 itself, and
  // each new view's host takes the next count.
  const int32_t before = TOwlView::ChildIdCounter();
  auto* first = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  auto* second = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  EXPECT_EQ(GetDlgCtrlID(hosted.host->m_hWnd), 0xE900);
  EXPECT_EQ(GetDlgCtrlID(first->GetHostWindow()->m_hWnd), 0xE900 + before + 1);
  EXPECT_EQ(GetDlgCtrlID(second->GetHostWindow()->m_hWnd), 0xE900 + before + 2);

  HWND hwnd = first->GetHostWindow()->m_hWnd;
  // A WM_SIZE equal to the current size does not resize the view; a different size does and is
  // stored.
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(50, 50));
  EXPECT_EQ(first->resizes, 0);
  SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(70, 60));
  EXPECT_EQ(first->resizes, 1);
  EXPECT_EQ(first->fSize, (LongPoint{70, 60}));

  // Coordinates are packed as 16-bit values, and the negatives must come back as -5 and -7, so
  // they are read as signed.
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<uint16_t>(-5), static_cast<uint16_t>(-7)));
  EXPECT_EQ(first->fLocation, (LongPoint{-5, -7}));
}

TEST_F(ViewTreeTest, ClipboardChainMessagesRelinkOrPassOn) {
  auto* view = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  auto* next = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  auto* after = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  TOwlView* host = view->GetHostWindow();
  HWND nextWindow = next->GetHostWindow()->m_hWnd, afterWindow = after->GetHostWindow()->m_hWnd;
  // No next viewer: ignored.
  SendMessage(host->m_hWnd, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(nextWindow), 0);
  EXPECT_EQ(host->GetNextClipboardViewer(), nullptr);
  host->SetNextClipboardViewer(nextWindow);
  next->GetHostWindow()->SetNextClipboardViewer(afterWindow);
  // Another window removed: passed on to the next viewer, which relinks itself.
  SendMessage(host->m_hWnd, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(afterWindow), 0);
  EXPECT_EQ(host->GetNextClipboardViewer(), nextWindow);
  EXPECT_EQ(next->GetHostWindow()->GetNextClipboardViewer(), nullptr);
  // The next viewer removed: the window after it becomes the next one.
  SendMessage(host->m_hWnd, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(nextWindow),
              reinterpret_cast<LPARAM>(afterWindow));
  EXPECT_EQ(host->GetNextClipboardViewer(), afterWindow);
}

class FailingClickView : public TView {
public:
  // Always fails with error -25001 and message 7.
  TCommand* DoMouseCommand(ZN_CPoint, TToolboxEvent*, LongPoint) override { Failure(-25001, 7); }
};

TEST_F(ViewTreeTest, AFailedSingleClickIsReportedOnceAndADoubleClickPassesItOn) {
  auto* view = hosted.AddView<FailingClickView>(hosted.window, {0, 0}, {50, 50});
  HWND hwnd = view->GetHostWindow()->m_hWnd;
  // A single click catches the failure and reports it as one alert carrying its error and message.
  SendMessage(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  ASSERT_EQ(app.alerts.size(), 1u);
  EXPECT_EQ(app.alerts[0].error, -25001);
  EXPECT_EQ(app.alerts[0].message, 7);
  bool passedOn = false;
  try {
    // A double click passes the thrown ZNException pointer on to the caller, which deletes it; no
    // second alert is raised.
    SendMessage(hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
  } catch (ZNException* failure) {
    passedOn = true;
    delete failure;
  }
  EXPECT_TRUE(passedOn);
  EXPECT_EQ(app.alerts.size(), 1u);
}

TEST_F(ViewTreeTest, ViewAndHostFreeEachOther) {
  auto* view = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  HWND hwnd = view->GetHostWindow()->m_hWnd;
  // Deleting the view destroys its host window and removes it from the superview.
  delete view;
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(hosted.window->CountSubViews(), 0);

  auto* other = hosted.AddView(hosted.window, {0, 0}, {50, 50});
  (void)other;
  // Destroying the host window from the other side removes its view; SubViewAt counts from 1.
  DestroyWindow(hosted.window->SubViewAt(1)->GetHostWindow()->m_hWnd);
  EXPECT_EQ(hosted.window->CountSubViews(), 0);
}

}  // namespace
