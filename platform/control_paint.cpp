/*
 * Shared drawing and notification helpers for the layer's own controls. Fonts given by WM_SETFONT
 * live in one process-wide map keyed by window: HandleFontMessage fills and reads it and drops an
 * entry at WM_NCDESTROY, and ControlFont and PrepareControlDC read it when painting. PaintControl
 * wraps a control's paint function in BeginPaint and EndPaint, while NotifyScroll and NotifyParent
 * pack codes into WM_HSCROLL, WM_VSCROLL and WM_COMMAND for the parent.
 */
#include "control_paint.h"

#include "control_messages.h"
#include "message.h"
#include "window_internal.h"

namespace platform::internal {

std::map<HWND, HFONT>& ControlFonts() {
  // Built on first use, so it exists before any control's first message.
  static std::map<HWND, HFONT> fonts;
  return fonts;
}

bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SETFONT) {
    ControlFonts()[hwnd] = reinterpret_cast<HFONT>(wParam);
    // A non-zero lParam asks for an immediate redraw, with the background erased.
    if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
    *result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    auto it = ControlFonts().find(hwnd);
    *result = it == ControlFonts().end() ? 0 : reinterpret_cast<LRESULT>(it->second);
    return true;
  }
  // Answers false even here, so the control's own WM_NCDESTROY handling still runs; without the
  // erase the map keeps entries for destroyed windows.
  if (message == WM_NCDESTROY) ControlFonts().erase(hwnd);
  return false;
}

HFONT ControlFont(HWND hwnd) {
  auto it = ControlFonts().find(hwnd);
  // A font stored as null (WM_SETFONT with wParam 0) falls back to the default GUI font as well.
  return it != ControlFonts().end() && it->second ? it->second : GetStockFont(DEFAULT_GUI_FONT);
}

HBRUSH PrepareControlDC(HWND hwnd, HDC dc, UINT ctlColorMessage, int defaultColor) {
  SelectObject(dc, ControlFont(hwnd));
  // Text colour and mode are set before the parent is asked, so a WM_CTLCOLOR* handler can change
  // them through the dc it gets in wParam.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc, TRANSPARENT);
  HWND parent = GetParent(hwnd);
  auto brush = reinterpret_cast<HBRUSH>(
      parent ? SendMessage(parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)) : 0);
  // A zero answer, either because there is no parent or because the parent gave no brush, falls
  // back to the system brush for defaultColor.
  return brush ? brush : GetSysColorBrush(defaultColor);
}

void DrawEdge(HDC dc, const RECT& r, bool raised) {
  auto line = [dc](int color, int x0, int y0, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
    HPEN old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  // Right and bottom are exclusive, so rt and b are the last pixels inside. LineTo leaves out its
  // end point, which is why lines run to t - 1: for r = {0,0,10,10} the outer dark line goes (0,9)
  // to (9,9) to (9,-1), covering column 9 from row 9 up to row 0.
  int l = r.left, t = r.top, rt = r.right - 1, b = r.bottom - 1;
  // A sunken edge swaps the roles: shadow on the outer top left, highlight on the outer bottom
  // right.
  int outerLight = raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW, outerDark = raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT;
  int innerLight = raised ? COLOR_3DLIGHT : COLOR_3DDKSHADOW, innerDark = raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
  line(outerLight, l, b - 1, l, t, rt, t);
  line(outerDark, l, b, rt, b, rt, t - 1);
  line(innerLight, l + 1, b - 2, l + 1, t + 1, rt - 1, t + 1);
  line(innerDark, l + 1, b - 1, rt - 1, b - 1, rt - 1, t);
}

void DrawArrowGlyph(HDC dc, const RECT& r, ArrowWay way) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HPEN old = SelectObject(dc, pen);
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int row = 0; row < 4; ++row) {  // rows of 7, 5, 3 and 1 pixels from the base to the tip
    // Half widths 3, 2, 1, 0; the + 1 makes up for LineTo leaving out its end, so row 0 runs from
    // cx - 3 to cx + 3, seven pixels.
    int across = 3 - row;
    switch (way) {
      // Pointing down, the rows sit at cy - 2 to cy + 1 with the widest on top; the other cases
      // mirror or turn this.
      case ArrowWay::kDown: MoveToEx(dc, cx - across, cy - 2 + row, nullptr); LineTo(dc, cx + across + 1, cy - 2 + row); break;
      case ArrowWay::kUp: MoveToEx(dc, cx - across, cy + 1 - row, nullptr); LineTo(dc, cx + across + 1, cy + 1 - row); break;
      case ArrowWay::kRight: MoveToEx(dc, cx - 2 + row, cy - across, nullptr); LineTo(dc, cx - 2 + row, cy + across + 1); break;
      case ArrowWay::kLeft: MoveToEx(dc, cx + 1 - row, cy - across, nullptr); LineTo(dc, cx + 1 - row, cy + across + 1); break;
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawButtonFace(HDC dc, const RECT& r, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, r, !pressed);
}

int ControlBorder(HWND hwnd) {
  // A client edge wins over WS_BORDER when both are set, matching DrawControlBorder.
  if (hwnd->exStyle & WS_EX_CLIENTEDGE) return 2;
  return (hwnd->style & WS_BORDER) ? 1 : 0;
}

void DrawControlBorder(HWND hwnd, HDC dc, const RECT& client) {
  if (hwnd->exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, client, false);
  else if (hwnd->style & WS_BORDER) FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
}

void NotifyScroll(HWND hwnd, bool vertical, UINT code, int position) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                static_cast<WPARAM>(MAKELONG(static_cast<WORD>(code), static_cast<WORD>(position))),
                reinterpret_cast<LPARAM>(hwnd));
}

void NotifyParent(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code))),
                reinterpret_cast<LPARAM>(hwnd));
}

LRESULT PaintControl(HWND hwnd, void (*paint)(HWND, HDC)) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  paint(hwnd, dc);
  EndPaint(hwnd, &ps);
  return 0;
}

void RegisterControlClass(const char* name, WNDPROC procedure) {
  WNDCLASS wc;
  // Lets these controls receive double-click messages.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace platform::internal
