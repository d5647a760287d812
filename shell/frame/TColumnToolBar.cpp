/*
 * Sets or clears each button's wrap flag so that rows hold n buttons, then repaints and has the
 * docking frame redo its layout.
 */
#include "TColumnToolBar.h"

#include "platform/frame_wnd.h"

void TColumnToolBar::SetColumnCount(int32_t n) {
  fColumnCount = n;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    const platform::UINT style = GetButtonStyle(i);
    const bool wraps = n > 0 && (i + 1) % n == 0;
    SetButtonStyle(i, wraps ? style | platform::TBBS_WRAPPED : style & ~platform::TBBS_WRAPPED);
  }
  Invalidate(platform::TRUE);
  if (platform::CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}
