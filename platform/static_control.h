#pragma once
// The window class "STATIC", drawn by the layer: text (left, centred, right;
// wrapped unless SS_LEFTNOWORDWRAP or SS_SIMPLE), an icon (SS_ICON,
// STM_SETICON) or a bitmap (SS_BITMAP, STM_SETIMAGE), filled and framed
// rectangles. With SS_NOTIFY a click sends STN_CLICKED and a double click
// STN_DBLCLK. CStatic wraps it.
#include "control_messages.h"
#include "cwnd.h"

namespace platform {

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};

}  // namespace platform
