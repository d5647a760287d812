/*
 * Checks the window layer's sibling order and what depends on it. GetWindow walks each parent's
 * children from the top, and WindowFromPoint picks the topmost visible, enabled window under a
 * screen point. BringWindowToTop and SetWindowPos reorder siblings. An owned popup rises above
 * other windows when its owner is activated. GetWindowPlacement and SetWindowPlacement round trip
 * a window's normal rectangle and show state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/cwnd.h"

using namespace platform;

namespace {

std::vector<HWND> ChildrenTopFirst(HWND parent) {
  std::vector<HWND> order;
  // GW_CHILD gives the topmost child, and GW_HWNDNEXT gives each one below it until null.
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
  return order;
}

// Makes a visible 100 by 100 child at x along the top; the control id travels in the HMENU
// argument.
HWND Child(HWND parent, int id, int x) {
  return CreateWindowEx(0, "AfxWnd", "", WS_CHILD | WS_VISIBLE, x, 0, 100, 100, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
}

TEST(Stacking, HitTestingFollowsThePerParentStackingOrder) {
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0));
  // Three overlapping children made in order: the first stays on top, as a dialog's controls do.
  HWND a = Child(top.m_hWnd, 1, 0), b = Child(top.m_hWnd, 2, 50), c = Child(top.m_hWnd, 3, 80);
  EXPECT_EQ(ChildrenTopFirst(top.m_hWnd), (std::vector<HWND>{a, b, c}));
  // Screen x 190 lies 90 past the parent's left edge at 100, inside a (0..100), b (50..150) and c
  // (80..180).
  const POINT overAll{100 + 90, 150};  // inside a, b and c
  EXPECT_EQ(WindowFromPoint(overAll), a);
  BringWindowToTop(c);
  EXPECT_EQ(ChildrenTopFirst(top.m_hWnd), (std::vector<HWND>{c, a, b}));
  EXPECT_EQ(WindowFromPoint(overAll), c);
  // Inserting after b places c directly below it, restoring a, b, c.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // just below b
  EXPECT_EQ(ChildrenTopFirst(top.m_hWnd), (std::vector<HWND>{a, b, c}));
  // With a at the bottom, b is topmost at the point, and GW_HWNDLAST gives a.
  SetWindowPos(a, HWND_BOTTOM(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(WindowFromPoint(overAll), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
  // SWP_NOZORDER and an insert-after that is no sibling leave the order alone.
  SetWindowPos(a, HWND_TOP(), 1, 0, 100, 100, SWP_NOZORDER);
  // top.m_hWnd is the parent, not a sibling, so the order stays b, c, a.
  SetWindowPos(a, top.m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(ChildrenTopFirst(top.m_hWnd), (std::vector<HWND>{b, c, a}));
  // Hidden and disabled children are looked through.
  ShowWindow(b, SW_HIDE);
  EnableWindow(c, FALSE);
  EXPECT_EQ(WindowFromPoint(overAll), a);
  // x 110 lies only inside a, so a is found even at the bottom.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 10, 150}), a);
  // x 350 lies beyond every child, so the parent itself is hit.
  EXPECT_EQ(WindowFromPoint(POINT{100 + 250, 150}), top.m_hWnd);
}

TEST(Stacking, AnOwnedPaletteStaysAboveItsFrame) {
  CWnd frame, palette, other;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  // Passing the frame as parent of a WS_POPUP makes it the owner, as GW_OWNER confirms.
  ASSERT_TRUE(palette.CreateEx(0, nullptr, "palette", WS_POPUP | WS_VISIBLE, 50, 50, 60, 60, frame.m_hWnd, 0));
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  // other was made last and covers the palette's point until the frame is activated.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), other.m_hWnd);
  EXPECT_EQ(GetWindow(palette.m_hWnd, GW_OWNER), frame.m_hWnd);
  frame.SetActiveWindow();
  // Activating the frame lifts its owned palette above other.
  EXPECT_EQ(WindowFromPoint(POINT{60, 60}), palette.m_hWnd);
  EXPECT_EQ(WindowFromPoint(POINT{200, 200}), frame.m_hWnd);
}

}  // namespace

namespace {

TEST(Placement, TheNormalRectangleAndShowStateRoundTrip) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200, nullptr, 0));
  WINDOWPLACEMENT wp;
  ASSERT_TRUE(GetWindowPlacement(frame.m_hWnd, &wp));
  // length holds the record's size, 44 bytes; a record of another length is refused at the end.
  EXPECT_EQ(wp.length, 44u);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(wp.rcNormalPosition, (RECT{30, 40, 330, 240}));
  frame.ShowWindow(SW_MAXIMIZE);
  ASSERT_TRUE(GetWindowPlacement(frame.m_hWnd, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition, (RECT{30, 40, 330, 240}));  // the rectangle restoring gives back
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{10, 20, 110, 70};
  // SW_SHOWNORMAL with a new rectangle leaves the maximised state and moves the window to that
  // rectangle.
  ASSERT_TRUE(SetWindowPlacement(frame.m_hWnd, &wp));
  EXPECT_FALSE(IsZoomed(frame.m_hWnd));
  RECT r;
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, (RECT{10, 20, 110, 70}));
  wp.length = 40;  // a record of another size is refused
  EXPECT_FALSE(SetWindowPlacement(frame.m_hWnd, &wp));
}

}  // namespace
