#include "TColumnToolBar.h"

#include "platform/frame_wnd.h"

using namespace platform;

void TColumnToolBar::SetColumnCount(int32_t n) {
  fColumnCount = n;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const UINT style = GetButtonStyle(i);
    const bool wraps = n > 0 && (i + 1) % n == 0;
    SetButtonStyle(i, wraps ? style | TBBS_WRAPPED : style & ~TBBS_WRAPPED);
  }
  Invalidate(TRUE);
  if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}
