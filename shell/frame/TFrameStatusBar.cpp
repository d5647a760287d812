/*
 * Counts the shown meters in a function-local static; while the count is above zero the bar
 * swallows WM_SETTEXT and reports success.
 */
#include "TFrameStatusBar.h"

int& ShownProgressMeters() {
  static int shown = 0;
  return shown;
}

platform::LRESULT TFrameStatusBar::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                              platform::LPARAM lParam) {
  if (message == platform::WM_SETTEXT && ShownProgressMeters() > 0) return platform::TRUE;
  return CStatusBar::WindowProc(message, wParam, lParam);
}
