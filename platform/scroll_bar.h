#pragma once
// The window class "SCROLLBAR" (SBS_HORZ or SBS_VERT), drawn by the layer: two
// arrow buttons and a thumb as long as the page is of the range. It does not
// move itself: a press on an arrow tells the parent SB_LINEUP or SB_LINEDOWN
// (repeated while held), in the track SB_PAGEUP or SB_PAGEDOWN, dragging the
// thumb SB_THUMBTRACK at each move and SB_THUMBPOSITION when released, each
// press ending with SB_ENDSCROLL; with the focus the arrows, page keys, Home
// and End do the same. Messages go to the parent as WM_HSCROLL or WM_VSCROLL
// with the control in lParam. The scroll calls below work on the control
// (SB_CTL) and keep a window's own bars' values (SB_HORZ, SB_VERT), which the
// layer does not draw. CScrollBar wraps the control.
#include "control_messages.h"
#include "cwnd.h"

namespace platform {

// The position is kept inside the range, less the page but one.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);  // answers the position before
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetScrollPos() const { return platform::GetScrollPos(m_hWnd, SB_CTL); }
  int SetScrollPos(int position, BOOL redraw = TRUE) { return platform::SetScrollPos(m_hWnd, SB_CTL, position, redraw); }
  void GetScrollRange(int* minimum, int* maximum) const { platform::GetScrollRange(m_hWnd, SB_CTL, minimum, maximum); }
  void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE) {
    platform::SetScrollRange(m_hWnd, SB_CTL, minimum, maximum, redraw);
  }
  BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE) {
    platform::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return info != nullptr;
  }
  BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
  int GetScrollLimit() const;  // the largest position the page allows
};

}  // namespace platform
