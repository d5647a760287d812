#include "TFrameStatusBar.h"

using namespace platform;

int& ShownProgressMeters() {
  static int shown = 0;
  return shown;
}

LRESULT TFrameStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && ShownProgressMeters() > 0) return TRUE;
  return CStatusBar::WindowProc(message, wParam, lParam);
}
