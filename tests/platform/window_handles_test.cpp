/*
 * Checks that a window handle kept after its window is destroyed is not handed out again to any of
 * 200 later windows, and that messages sent or posted to it reach no window procedure.
 * CountingProc counts one user message in a shared counter, so the test can tell a stale delivery
 * from a real one.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cwnd.h"

using namespace platform;

namespace {

int gStaleMessages = 0;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) ++gStaleMessages;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowHandles, AHandleKeptAfterItsWindowWentNeverReachesANewWindow) {
  WNDCLASS wc;
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "HandleCounting";
  RegisterClass(&wc);
  HWND gone = CreateWindowEx(0, "HandleCounting", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(gone));
  DestroyWindow(gone);
  std::set<HWND> later;
  // Each of the 200 windows is destroyed at once, so the test can only pass if handles stay unique
  // rather than being reused.
  for (int i = 0; i < 200; ++i) {
    HWND w = CreateWindowEx(0, "HandleCounting", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    later.insert(w);
    DestroyWindow(w);
  }
  EXPECT_EQ(later.count(gone), 0u);
  EXPECT_EQ(later.size(), 200u);  // no address was given twice
  HWND fresh = CreateWindowEx(0, "HandleCounting", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsWindow(gone));
  // Sending to the dead handle returns 0 and posting fails, and neither reaches CountingProc.
  EXPECT_EQ(SendMessage(gone, WM_USER + 7, 0, 0), 0);
  EXPECT_FALSE(PostMessage(gone, WM_USER + 7, 0, 0));
  EXPECT_EQ(gStaleMessages, 0);
  SendMessage(fresh, WM_USER + 7, 0, 0);
  EXPECT_EQ(gStaleMessages, 1);
  DestroyWindow(fresh);
}

}  // namespace
