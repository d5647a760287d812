/*
 * Implements the STATIC control: Paint chooses by the SS_ type value between solid or framed
 * rectangles, an icon, a bitmap or text, and StaticProc keeps each window's icon and bitmap
 * handles in a map keyed by the window, erased at WM_NCDESTROY. CStatic wraps the STM_ messages.
 */
#include "static_control.h"

#include <map>

#include "control_paint.h"
#include "window_internal.h"

namespace platform {
namespace {

// The control only stores the handles; the caller must keep them alive while shown and destroy
// them.
struct StaticImages {
  HICON icon = nullptr;      // not owned
  HBITMAP bitmap = nullptr;  // not owned
};

std::map<HWND, StaticImages>& Images() {
  static std::map<HWND, StaticImages> images;
  return images;
}

void Paint(HWND w, HDC dc) {
  RECT rc;
  GetClientRect(w, &rc);
  // The type is a single value under SS_TYPEMASK, not a set of flags, so each kind is tested with
  // equality.
  DWORD kind = w->style & SS_TYPEMASK;
  HBRUSH back = internal::PrepareControlDC(w, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  switch (kind) {
    // These kinds use a system colour brush rather than the control's brush and return before any
    // text; a black frame leaves the inside unpainted.
    case SS_BLACKRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    default: break;
  }
  FillRect(dc, &rc, back);
  const StaticImages& images = Images()[w];
  if (kind == SS_ICON) {
    // The icon is drawn at the top-left corner; with no icon only the background shows.
    if (images.icon) DrawIcon(dc, 0, 0, images.icon);
    return;
  }
  if (kind == SS_BITMAP) {
    BITMAP bm;
    // The bitmap is copied at its own size from the top-left corner, and skipped when no bitmap is
    // set or its size cannot be read.
    if (!images.bitmap || !GetObject(images.bitmap, sizeof bm, &bm)) return;
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP old = SelectObject(mem, images.bitmap);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    return;
  }
  if (!IsWindowEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  UINT format = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  // Without DT_WORDBREAK, SS_SIMPLE and SS_LEFTNOWORDWRAP text is not wrapped at the right edge.
  if (kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) format |= DT_WORDBREAK;
  if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
  DrawText(dc, w->text.c_str(), -1, &rc, format | DT_EXPANDTABS);
}

LRESULT StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (internal::HandleFontMessage(w, message, wParam, lParam, &result)) return result;
  StaticImages& images = Images()[w];
  switch (message) {
    case WM_NCDESTROY: Images().erase(w); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Clicks reach the parent only with SS_NOTIFY.
      if (w->style & SS_NOTIFY) internal::NotifyParent(w, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
      return 0;
    case WM_SETTEXT:
    case WM_ENABLE:
      // The default handler stores the new text or enabled state before the repaint.
      result = DefWindowProc(w, message, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return result;
    case STM_SETICON: {
      HICON old = images.icon;
      images.icon = reinterpret_cast<HICON>(wParam);
      InvalidateRect(w, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(images.icon);
    case STM_SETIMAGE: {
      // Answers the handle previously held for the named image type.
      LRESULT old = wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(images.icon) : reinterpret_cast<LRESULT>(images.bitmap);
      if (wParam == IMAGE_ICON) images.icon = reinterpret_cast<HICON>(lParam);
      if (wParam == IMAGE_BITMAP) images.bitmap = reinterpret_cast<HBITMAP>(lParam);
      InvalidateRect(w, nullptr, TRUE);
      return old;
    }
    case STM_GETIMAGE:
      return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(images.icon) : reinterpret_cast<LRESULT>(images.bitmap);
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
void RegisterStaticClass() { RegisterControlClass("STATIC", StaticProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("STATIC", text, style, rect, parent, id);
}
HICON CStatic::SetIcon(HICON icon) {
  return reinterpret_cast<HICON>(platform::SendMessage(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
}
HICON CStatic::GetIcon() const { return reinterpret_cast<HICON>(platform::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(
      platform::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(platform::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
}

}  // namespace platform
