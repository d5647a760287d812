/*
 * Creates a scroll bar, trackbars and a progress bar as children of a panel window. It drives them
 * by direct calls and by injected mouse and key input, then checks their positions, the
 * notifications the panel receives and a few painted pixels. Every WM_HSCROLL and WM_VSCROLL that
 * reaches the panel is appended to gScrolls, which the fixture clears before each test. Injected
 * input takes effect only once PumpRange has drained the message queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/progress.h"
#include "platform/scroll_bar.h"
#include "platform/slider.h"

using namespace platform;

namespace {

// One scroll message: horizontal or vertical, its code and position, and the bar it came from.
struct ScrollNote {
  bool vertical;
  UINT code;
  int pos;
  CWnd* bar;
  // The defaulted comparison lets whole lists of notes be compared in one expectation.
  bool operator==(const ScrollNote&) const = default;
};

// Shared by RangePanel's handlers and the checks; cleared in SetUp and again before each step that
// expects a fresh list.
std::vector<ScrollNote> gScrolls;

class RangePanel : public CWnd {
 protected:
  void OnHScroll(UINT code, UINT pos, CWnd* bar) override { gScrolls.push_back({false, code, static_cast<int>(pos), bar}); }
  void OnVScroll(UINT code, UINT pos, CWnd* bar) override { gScrolls.push_back({true, code, static_cast<int>(pos), bar}); }
};

// Dispatches every queued message, so handlers and notifications have run by the time it returns.
void PumpRange() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// One full press: down at (x, y), one move to (toX, toY) with the button held, and release there;
// equal points make a plain click.
void Press(HWND w, int x, int y, int toX, int toY) {
  InjectMouseInput(w, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  InjectMouseInput(w, WM_MOUSEMOVE, toX, toY, MK_LBUTTON);
  InjectMouseInput(w, WM_LBUTTONUP, toX, toY, 0);
  PumpRange();
}

void RangeKey(HWND w, int vk) {
  InjectKeyInput(w, vk, true, "");
  InjectKeyInput(w, vk, false, "");
  PumpRange();
}

COLORREF RangePixel(CWnd& w, int x, int y) {
  // Paints any pending invalid area first, so the pixel read shows the control's current state.
  w.UpdateWindow();
  HDC dc = w.GetDC();
  COLORREF c = GetPixel(dc, x, y);
  w.ReleaseDC(dc);
  return c;
}

class RangeControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScrolls.clear();
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "panel", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  }
  RangePanel panel;
};

TEST_F(RangeControlsTest, AScrollBarKeepsItsPositionInTheRangeLessThePage) {
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{0, 0, 200, 16}, &panel, 59748));
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 500;
  // nMax 99 with a page of 10 makes the highest position 99 - 10 + 1 = 90, so 500 is clamped to
  // it.
  EXPECT_EQ(SetScrollInfo(bar.m_hWnd, SB_CTL, &info, TRUE), 90);
  EXPECT_EQ(bar.GetScrollLimit(), 90);
  // Returns the old position, 90; -5 is clamped to the minimum, 0.
  EXPECT_EQ(bar.SetScrollPos(-5), 90);
  EXPECT_EQ(bar.GetScrollPos(), 0);
  bar.SetScrollRange(10, 20);
  int lo = 0, hi = 0;
  bar.GetScrollRange(&lo, &hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(10, 20));
  // Narrowing the range to 10..20 pulls position 0 up to 10, and the page of 10 is kept.
  EXPECT_EQ(bar.GetScrollPos(), 10);
  EXPECT_EQ(bar.SendMessage(SBM_GETPOS), 10);
  SCROLLINFO back;
  ASSERT_TRUE(bar.GetScrollInfo(&back));
  EXPECT_EQ(back.nPage, 10u);
  // A window's own bar keeps its values too; a window that is gone has none.
  EXPECT_EQ(SetScrollRange(panel.m_hWnd, SB_VERT, 0, 50, FALSE), TRUE);
  SetScrollPos(panel.m_hWnd, SB_VERT, 70, FALSE);
  // 70 is past the maximum of 50 and is clamped; the horizontal bar was never set and reads 0.
  EXPECT_EQ(GetScrollPos(panel.m_hWnd, SB_VERT), 50);
  EXPECT_EQ(GetScrollPos(panel.m_hWnd, SB_HORZ), 0);
  EXPECT_FALSE(GetScrollInfo(nullptr, SB_VERT, &back));
}

TEST_F(RangeControlsTest, PressesOnAScrollBarTellTheParentWithoutMovingIt) {
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{0, 0, 16, 216}, &panel, 7));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = 100;
  info.nPage = 0;
  info.nPos = 50;
  // Range 0 to 100, no page and position 50 put the thumb mid-track, which the pixel at y 108
  // below confirms.
  bar.SetScrollInfo(&info);
  CWnd* self = &bar;
  Press(bar.m_hWnd, 8, 4, 8, 4);  // the top arrow
  EXPECT_EQ(gScrolls, (std::vector<ScrollNote>{{true, SB_LINEUP, 0, self}, {true, SB_ENDSCROLL, 0, self}}));
  gScrolls.clear();
  Press(bar.m_hWnd, 8, 210, 8, 210);  // the bottom arrow
  Press(bar.m_hWnd, 8, 30, 8, 30);    // the track above the thumb
  Press(bar.m_hWnd, 8, 190, 8, 190);  // below it
  // Each press sends its code with position 0 and then SB_ENDSCROLL, so three presses make six
  // notes, with the codes at even indices.
  ASSERT_EQ(gScrolls.size(), 6u);
  EXPECT_EQ(gScrolls[0].code, static_cast<UINT>(SB_LINEDOWN));
  EXPECT_EQ(gScrolls[2].code, static_cast<UINT>(SB_PAGEUP));
  EXPECT_EQ(gScrolls[4].code, static_cast<UINT>(SB_PAGEDOWN));
  // None of the presses moved the position; moving it is left to the parent.
  EXPECT_EQ(bar.GetScrollPos(), 50);
  // Dragging the thumb to the bottom: tracking positions, then the last as the thumb's position.
  gScrolls.clear();
  // The drag ends at y 400, past the bar, so the position is clamped to the maximum, 100, both
  // while tracking and as the final position.
  Press(bar.m_hWnd, 8, 108, 8, 400);
  ASSERT_EQ(gScrolls.size(), 3u);
  EXPECT_EQ(gScrolls[0], (ScrollNote{true, SB_THUMBTRACK, 100, self}));
  EXPECT_EQ(gScrolls[1], (ScrollNote{true, SB_THUMBPOSITION, 100, self}));
  EXPECT_EQ(gScrolls[2].code, static_cast<UINT>(SB_ENDSCROLL));
  SCROLLINFO track;
  track.fMask = SIF_TRACKPOS;
  bar.GetScrollInfo(&track, SIF_TRACKPOS);
  EXPECT_EQ(track.nTrackPos, 100);
  // Pixels: the arrow buttons' raised faces, the thumb in the middle.
  EXPECT_EQ(RangePixel(bar, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(RangePixel(bar, 8, 30), GetSysColor(COLOR_SCROLLBAR));
  EXPECT_EQ(RangePixel(bar, 8, 108), GetSysColor(COLOR_BTNFACE));
}

TEST_F(RangeControlsTest, ATrackbarMovesByKeysClicksAndDragsAndThenTells) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, RECT{0, 0, 209, 30}, &panel, 309));
  slider.SetRange(0, 20);
  slider.SetTicFreq(2);
  // Ticks every 2 from 0 to 20 give 0, 2, ..., 20: eleven.
  EXPECT_EQ(slider.GetNumTics(), 11u);
  slider.SetPos(25);
  // 25 is clamped to 20, and a position set by call sends no notification.
  EXPECT_EQ(slider.GetPos(), 20);
  EXPECT_TRUE(gScrolls.empty());
  slider.SetPos(10);
  EXPECT_EQ(slider.SetPageSize(5), 20);
  CWnd* self = &slider;
  struct Case {
    int key;
    UINT code;
    int pos;
  };
  slider.SetFocus();
  // Starting from 10 with a page of 5: right +1 gives 11, up -1 gives 10, page down +5 gives 15,
  // home 0 and end 20. Each key sends its code with position 0, then TB_ENDTRACK.
  for (const Case& c : {Case{VK_RIGHT, TB_LINEDOWN, 11}, Case{VK_UP, TB_LINEUP, 10}, Case{VK_NEXT, TB_PAGEDOWN, 15},
                        Case{VK_HOME, TB_TOP, 0}, Case{VK_END, TB_BOTTOM, 20}}) {
    gScrolls.clear();
    RangeKey(slider.m_hWnd, c.key);
    EXPECT_EQ(slider.GetPos(), c.pos) << c.key;
    EXPECT_EQ(gScrolls, (std::vector<ScrollNote>{{false, c.code, 0, self}, {false, TB_ENDTRACK, 0, self}}));
  }
  // A click beside the thumb pages toward it; dragging the thumb tracks.
  slider.SetPos(10);
  RECT thumb, channel;
  slider.GetThumbRect(&thumb);
  slider.GetChannelRect(&channel);
  int mid = (thumb.left + thumb.right) / 2, y = (thumb.top + thumb.bottom) / 2;
  gScrolls.clear();
  // A click at x 10, left of the thumb standing at 10, pages up by 5 to 5.
  Press(slider.m_hWnd, 10, y, 10, y);
  EXPECT_EQ(slider.GetPos(), 5);
  EXPECT_EQ(gScrolls.front().code, static_cast<UINT>(TB_PAGEUP));
  slider.GetThumbRect(&thumb);
  mid = (thumb.left + thumb.right) / 2;
  gScrolls.clear();
  // The drag starts at the thumb's centre and ends far past the channel's right end, so the
  // position is clamped to 20.
  Press(slider.m_hWnd, mid, y, 500, y);
  EXPECT_EQ(slider.GetPos(), 20);
  EXPECT_EQ(gScrolls, (std::vector<ScrollNote>{{false, TB_THUMBTRACK, 20, self}, {false, TB_THUMBPOSITION, 20, self},
                                               {false, TB_ENDTRACK, 0, self}}));
  // The thumb stands at the right end of the channel, a tick under it.
  slider.GetThumbRect(&thumb);
  EXPECT_GT(thumb.left, channel.right - 20);
  EXPECT_EQ(RangePixel(slider, (thumb.left + thumb.right) / 2, thumb.bottom + 3), GetSysColor(COLOR_BTNTEXT));
  // A vertical trackbar tells WM_VSCROLL.
  CSliderCtrl upright;
  ASSERT_TRUE(upright.Create(WS_CHILD | WS_VISIBLE | TBS_VERT, RECT{250, 0, 280, 200}, &panel, 310));
  upright.SetFocus();
  gScrolls.clear();
  // VK_DOWN steps from 0 to 1, and the note is marked vertical.
  RangeKey(upright.m_hWnd, VK_DOWN);
  EXPECT_TRUE(gScrolls.front().vertical);
  EXPECT_EQ(upright.GetPos(), 1);
}

TEST_F(RangeControlsTest, TicksSetOneByOneShowWithTheEndsInsideTheRangeOnly) {
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 209, 30}, &panel, 311));
  slider.SetRange(0, 20);
  RECT thumb;
  slider.GetThumbRect(&thumb);
  const int below = thumb.bottom + 3;
  EXPECT_TRUE(slider.SetTic(15));
  EXPECT_TRUE(slider.SetTic(5));
  // The repeated 5 is accepted but kept once, while 21 and -1 lie outside 0 to 20 and are refused.
  EXPECT_TRUE(slider.SetTic(5));  // once only
  EXPECT_FALSE(slider.SetTic(21));
  EXPECT_FALSE(slider.SetTic(-1));
  EXPECT_EQ(slider.GetNumTics(), 4u);  // the two ends and the two set
  // GetTic indexes only the ticks that were set, in ascending order, and gives -1 past them;
  // GetNumTics also counts the two ends.
  EXPECT_EQ(slider.GetTic(0), 5);
  EXPECT_EQ(slider.GetTic(1), 15);
  EXPECT_EQ(slider.GetTic(2), -1);
  // The x of tick 15: tick colour there, but not two pixels to its right.
  const int at = slider.GetTicPos(1);
  EXPECT_EQ(RangePixel(slider, at, below), GetSysColor(COLOR_BTNTEXT));
  EXPECT_NE(RangePixel(slider, at + 2, below), GetSysColor(COLOR_BTNTEXT));
  slider.ClearTics(TRUE);
  // Clearing removes the ticks that were set, but the two ends still count.
  EXPECT_EQ(slider.GetNumTics(), 2u);
  EXPECT_EQ(slider.GetTic(0), -1);
  EXPECT_NE(RangePixel(slider, at, below), GetSysColor(COLOR_BTNTEXT));
}

TEST_F(RangeControlsTest, AProgressBarFillsAsFarAsItsPositionAndStepsRound) {
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 104, 20}, &panel, 1));
  progress.SetRange(0, 10);
  int lo = 0, hi = 0;
  progress.GetRange(lo, hi);
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(0, 10));
  EXPECT_EQ(progress.SetPos(5), 0);
  // On a 104-pixel bar with range 0 to 10, position 5 fills about half, so x 40 is filled and x 60
  // is not.
  EXPECT_EQ(RangePixel(progress, 40, 10), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(RangePixel(progress, 60, 10), GetSysColor(COLOR_BTNFACE));
  // Returns the old position, 5; 99 is clamped to 10.
  EXPECT_EQ(progress.SetPos(99), 5);
  EXPECT_EQ(progress.GetPos(), 10);
  // SetStep and StepIt return the previous step and position. Stepping 10 by 4 gives 14, which is
  // past the maximum, and the position comes out as 4.
  EXPECT_EQ(progress.SetStep(4), 10);
  EXPECT_EQ(progress.StepIt(), 10);
  EXPECT_EQ(progress.GetPos(), 4);  // past the end: round from the start
  // Returns the old position, 4, and adds 3 to give 7.
  EXPECT_EQ(progress.OffsetPos(3), 4);
  EXPECT_EQ(progress.GetPos(), 7);
  progress.SetRange32(-100, 100000);
  // With FALSE, PBM_GETRANGE returns the high limit; 100000 does not fit 16 bits, so the 32-bit
  // range is kept whole.
  EXPECT_EQ(progress.SendMessage(PBM_GETRANGE, FALSE, 0), 100000);
}

}  // namespace
