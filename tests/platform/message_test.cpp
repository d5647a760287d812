/*
 * Tests the message queue and window emulation. It covers the order of sent, posted, input, paint
 * and timer messages, mouse capture and hit testing, focus, activation, destruction, redrawing,
 * sizing, metrics and tick counts. Each Recorder logs the messages named in the shared Log as
 * who:name entries and keeps every message, named or not, in received. A reaction runs inside
 * WindowProc before the default handling. The fixture points the millisecond clock at its now
 * field, so timers fire only when a test advances it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/cwnd.h"
#include "platform/keyboard.h"

using namespace platform;

namespace {

constexpr UINT WM_A = WM_USER + 1, WM_B = WM_USER + 2, WM_C = WM_USER + 3;

// Every message a window receives goes into one shared log, in order; a test
// may give a message a reaction.
struct Log {
  std::vector<std::string> entries;
  // Only messages in the table are logged, so a timer shows as, say, left:TIMER7 while a hit test
  // appears only in received.
  void Add(const std::string& who, UINT message, WPARAM wParam = 0) {
    static const std::map<UINT, std::string> names = {
        {WM_A, "A"}, {WM_B, "B"}, {WM_C, "C"}, {WM_PAINT, "PAINT"}, {WM_ERASEBKGND, "ERASE"}, {WM_TIMER, "TIMER"},
        {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}, {WM_DESTROY, "DESTROY"},
        {WM_NCDESTROY, "NCDESTROY"}, {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_LBUTTONDOWN, "LBUTTONDOWN"},
        {WM_CAPTURECHANGED, "CAPTURECHANGED"}, {WM_KEYDOWN, "KEYDOWN"}, {WM_CHAR, "CHAR"},
        {WM_ACTIVATE, "ACTIVATE"}, {WM_SIZE, "SIZE"}, {WM_CREATE, "CREATE"}};
    auto n = names.find(message);
    if (n != names.end()) entries.push_back(who + ":" + n->second + (message == WM_TIMER ? std::to_string(wParam) : ""));
  }
};

class Recorder : public CWnd {
 public:
  Recorder(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
  std::map<UINT, std::function<void(WPARAM, LPARAM)>> reactions;
  std::vector<MSG> received;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Logging comes before the reaction, so a message a reaction sends lands after the one that
    // caused it.
    log_.Add(name_, message, wParam);
    received.push_back(MSG{m_hWnd, message, wParam, lParam, 0, {}});
    if (auto r = reactions.find(message); r != reactions.end()) {
      r->second(wParam, lParam);
      // A paint reaction replaces the default paint, which validates, so such a reaction must
      // validate itself, as the redraw test's BeginPaint and EndPaint do.
      if (message == WM_PAINT) return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  Log& log_;
  std::string name_;
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Timers read this clock, so tests move time by adding to now, which starts at 1000.
    SetMillisecondClock([this] { return now; });
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, 0));
    ASSERT_TRUE(left.CreateEx(0, nullptr, "left", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top.m_hWnd, 1));
    ASSERT_TRUE(right.CreateEx(0, nullptr, "right", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top.m_hWnd, 2));
    Pump();
    log.entries.clear();
  }
  void TearDown() override {
    top.DestroyWindow();
    Pump();
    // An empty function goes back to the real clock.
    SetMillisecondClock({});
  }
  DWORD now = 1000;
  Log log;
  // The recorders hold a reference to log, so they are declared, and built, after it.
  Recorder top{log, "top"}, left{log, "left"}, right{log, "right"};
};

using Entries = std::vector<std::string>;

TEST_F(MessageTest, SentMessagesRunAtOncePostedOnesAfterTheCurrentOne) {
  left.reactions[WM_A] = [&](WPARAM, LPARAM) {
    left.PostMessage(WM_B);
    left.SendMessage(WM_C);
  };
  left.PostMessage(WM_A);
  Pump();
  // The posted B waits for A to finish, while the sent C runs inside A.
  EXPECT_EQ(log.entries, (Entries{"left:A", "left:C", "left:B"}));
}

TEST_F(MessageTest, PaintComesAfterPostedAndInputMessagesAndTimersAfterPaint) {
  left.SetTimer(7, 10);
  now += 20;
  left.Invalidate();
  InjectMouseInput(right.m_hWnd, WM_MOUSEMOVE, 5, 5, 0);
  left.PostMessage(WM_A);
  Pump();
  // First the posted message, then input, then paint with the erase its default handling brings,
  // then the 10 ms timer due after 20.
  EXPECT_EQ(log.entries, (Entries{"left:A", "right:MOUSEMOVE", "left:PAINT", "left:ERASE", "left:TIMER7"}))
      << "the default paint validates, so paint comes once";
}

TEST_F(MessageTest, TimersFireByIdAtMostOncePerDueTime) {
  left.SetTimer(7, 100);
  right.SetTimer(9, 50);
  // At 60 ms only the 50 ms timer is due.
  now += 60;
  Pump();
  EXPECT_EQ(log.entries, (Entries{"right:TIMER9"}));
  log.entries.clear();
  now += 1000;  // long overdue: still one message each
  Pump();
  EXPECT_EQ(log.entries, (Entries{"left:TIMER7", "right:TIMER9"}));
  log.entries.clear();
  // A second kill finds no timer.
  EXPECT_TRUE(left.KillTimer(7));
  EXPECT_FALSE(left.KillTimer(7));
  now += 1000;
  Pump();
  EXPECT_EQ(log.entries, (Entries{"right:TIMER9"}));
}

TEST_F(MessageTest, CaptureTakesTheMouseInTheCapturingWindowsCoordinates) {
  SetCapture(left.m_hWnd);
  InjectMouseInput(right.m_hWnd, WM_MOUSEMOVE, 30, 40, MK_LBUTTON);
  Pump();
  ASSERT_FALSE(left.received.empty());
  const MSG& move = left.received.back();
  EXPECT_EQ(move.message, WM_MOUSEMOVE);
  EXPECT_EQ(GET_X_LPARAM(move.lParam), 130) << "100 to the right of the capturing window";
  EXPECT_EQ(GET_Y_LPARAM(move.lParam), 40);
  EXPECT_EQ(move.wParam, MK_LBUTTON);
  ReleaseCapture();
  InjectMouseInput(right.m_hWnd, WM_LBUTTONDOWN, 1, 2, 0);
  Pump();
  // Releasing capture tells left with CAPTURECHANGED, and the next click goes to the window under
  // it again.
  EXPECT_EQ(log.entries, (Entries{"left:MOUSEMOVE", "left:CAPTURECHANGED", "right:LBUTTONDOWN"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MessageTest, AMouseDownIsHitTestedAtItsScreenPointBeforeTheWindowGetsIt) {
  InjectMouseInput(right.m_hWnd, WM_LBUTTONDOWN, 5, 6, 0);
  POINT screen{5, 6};
  ClientToScreen(right.m_hWnd, &screen);
  ASSERT_FALSE(right.received.empty());
  const auto hitTest = std::find_if(right.received.begin(), right.received.end(),
                                    [](const MSG& m) { return m.message == WM_NCHITTEST; });
  ASSERT_NE(hitTest, right.received.end()) << "sent at once, before the posted mouse-down";
  EXPECT_EQ(GET_X_LPARAM(hitTest->lParam), screen.x);
  EXPECT_EQ(GET_Y_LPARAM(hitTest->lParam), screen.y);
  Pump();
  EXPECT_EQ(right.received.back().message, WM_LBUTTONDOWN);
  // The default hit test answers the client area.
  EXPECT_EQ(SendMessage(right.m_hWnd, WM_NCHITTEST, 0, 0), HTCLIENT);
}

TEST_F(MessageTest, AHandlerCanPumpWhileItRuns) {
  left.reactions[WM_A] = [&](WPARAM, LPARAM) {
    left.PostMessage(WM_B);
    right.PostMessage(WM_C);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_C, WM_C, PM_NOREMOVE)) << "a filter looks past other messages";
    // The nested pump delivers left's B and right's C before A's reaction ends.
    Pump();
    log.entries.push_back("A done");
  };
  left.PostMessage(WM_A);
  Pump();
  EXPECT_EQ(log.entries, (Entries{"left:A", "left:B", "right:C", "A done"}));
}

TEST_F(MessageTest, GetMessageTakesWindowMessagesThenAnswersZeroForQuit) {
  left.PostMessage(WM_A);
  PostQuitMessage(3);
  MSG msg;
  EXPECT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_A);
  // The quit message makes GetMessage answer false and carries the exit code 3 in wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageTest, FocusMovesWithKillFocusFirstAndKeysGoToTheFocus) {
  left.SetFocus();
  log.entries.clear();
  right.SetFocus();
  EXPECT_EQ(log.entries, (Entries{"left:KILLFOCUS", "right:SETFOCUS"}));
  log.entries.clear();
  // The key is injected at top yet goes to right, which holds the focus; the text q becomes the
  // CHAR.
  InjectKeyInput(top.m_hWnd, 'Q', true, "q");
  Pump();
  EXPECT_EQ(log.entries, (Entries{"right:KEYDOWN", "right:CHAR"}));
  EXPECT_EQ(right.received.back().wParam, static_cast<WPARAM>('q'));
}

TEST_F(MessageTest, ActivationDeactivatesTheOldWindowFirstAndFocusesTheNew) {
  Recorder other(log, "other");
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, nullptr, 0));
  EXPECT_EQ(GetActiveWindow(), other.m_hWnd) << "showing a top-level window activates it";
  EXPECT_EQ(GetFocus(), other.m_hWnd);
  log.entries.clear();
  left.SetActiveWindow();  // activates left's top-level window
  // As on Windows: activation first, then the new window's default handling moves the focus.
  EXPECT_EQ(log.entries, (Entries{"other:ACTIVATE", "top:ACTIVATE", "other:KILLFOCUS", "top:SETFOCUS"}));
  EXPECT_EQ(GetActiveWindow(), top.m_hWnd);
  EXPECT_EQ(other.received[other.received.size() - 2].wParam, WA_INACTIVE);
  other.DestroyWindow();
}

TEST_F(MessageTest, DestroyingAParentDestroysItsChildrenAndDropsTheirMessages) {
  HWND gone = left.m_hWnd;
  left.PostMessage(WM_A);
  top.DestroyWindow();
  Pump();
  // The parent hears DESTROY first, each child is destroyed through to NCDESTROY in creation
  // order, and the parent's NCDESTROY comes last; the A posted to left is never delivered.
  EXPECT_EQ(log.entries, (Entries{"top:DESTROY", "left:DESTROY", "left:NCDESTROY", "right:DESTROY",
                                  "right:NCDESTROY", "top:NCDESTROY"}));
  // The wrapper forgets its handle, and the stale handle no longer takes posts.
  EXPECT_EQ(left.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(PostMessage(gone, WM_A, 0, 0));
}

TEST_F(MessageTest, RedrawWindowInvalidatesWithTheChildrenAndPaintsAtOnce) {
  for (Recorder* w : {&top, &left, &right})
    w->reactions[WM_PAINT] = [w](WPARAM, LPARAM) {
      PAINTSTRUCT ps;
      BeginPaint(w->m_hWnd, &ps);
      EndPaint(w->m_hWnd, &ps);
    };
  RECT corner{0, 0, 10, 10};
  // The 10 by 10 corner is invalidated without RDW_ALLCHILDREN, so only top paints, and its erase
  // follows the paint.
  ASSERT_TRUE(RedrawWindow(top.m_hWnd, &corner, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME));
  EXPECT_EQ(log.entries, (Entries{"top:PAINT", "top:ERASE"}));  // at once, without the queue
  log.entries.clear();
  RedrawWindow(top.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // Without RDW_ERASE no erase follows; with RDW_ALLCHILDREN the children paint after their
  // parent.
  EXPECT_EQ(log.entries, (Entries{"top:PAINT", "left:PAINT", "right:PAINT"}));
  log.entries.clear();
  RedrawWindow(left.m_hWnd, nullptr, nullptr, RDW_INVALIDATE);
  RedrawWindow(left.m_hWnd, nullptr, nullptr, RDW_VALIDATE);
  Pump();
  // Validating straight after invalidating leaves nothing to paint.
  EXPECT_TRUE(log.entries.empty());
  EXPECT_FALSE(RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));
}

TEST_F(MessageTest, SizingSendsSizeAndInvalidatesWhatIsNew) {
  right.MoveWindow(100, 0, 120, 100);
  EXPECT_EQ(log.entries, (Entries{"right:SIZE"}));
  RECT update;
  EXPECT_TRUE(GetUpdateRect(right.m_hWnd, &update, FALSE));
  // Widening from 100 to 120 invalidates only the new strip, 100 to 120 in client coordinates.
  EXPECT_EQ(update, (RECT{100, 0, 120, 100}));
  RECT client;
  right.GetClientRect(&client);
  EXPECT_EQ(client, (RECT{0, 0, 120, 100}));
  RECT screen;
  right.GetWindowRect(&screen);
  // top sits at 10, 10 and right 100 to the right within it, with no frame, so right spans 110 to
  // 230 on screen.
  EXPECT_EQ(screen, (RECT{110, 10, 230, 110}));
}

TEST(Metrics, WindowsHaveNoFrameOfTheirOwn) {
  for (int index : {SM_CYCAPTION, SM_CXFRAME, SM_CYFRAME, SM_CXBORDER, SM_CXDLGFRAME}) EXPECT_EQ(GetSystemMetrics(index), 0);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  // Scroll bars are as wide as the widget style draws them, the same both ways.
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
}

TEST(Ticks, SixtiethsFollowTheMillisecondClock) {
  DWORD ms = 5000;
  SetMillisecondClock([&] { return ms; });
  LONG before = GetTickCount60();
  ms += 1000;
  // 1000 ms is 60 sixtieths of a second.
  EXPECT_EQ(GetTickCount60() - before, 60);
  EXPECT_EQ(GetTickCount(), 6000u);
  SetMillisecondClock({});
  DWORD a = GetTickCount();
  EXPECT_GE(GetTickCount(), a);
}

}  // namespace

namespace {

// Waiting with a timer as the wake-up, on the real clock: paint is handled on
// the way and the timer's message ends the wait.
TEST(Waiting, GetMessageWaitsForATimerAndPaintsOnTheWay) {
  Log log;
  Recorder w(log, "w");
  ASSERT_TRUE(w.CreateEx(0, nullptr, "wait", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, 0));
  log.entries.clear();
  w.SetTimer(1, 30);
  DWORD start = GetTickCount();
  MSG msg;
  do {
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    // The timer's message ends the loop undispatched; anything else, such as the paint from
    // showing the window, is dispatched.
    if (msg.message != WM_TIMER) DispatchMessage(&msg);
  } while (msg.message != WM_TIMER);
  // Real time has passed at least the 30 ms interval.
  EXPECT_GE(GetTickCount() - start, 30u);
  EXPECT_EQ(log.entries.front(), "w:PAINT");
  w.DestroyWindow();
}

}  // namespace
