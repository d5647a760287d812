/*
 * Implements the BUTTON window class for push, default push, check, three-state, radio, group-box
 * and owner-drawn buttons, plus the CButton and CBitmapButton wrappers, which send it messages.
 * State for each window lives in a map keyed by HWND; ButtonProc creates the entry on its first
 * message and erases it on WM_NCDESTROY. A mouse press, or the space key, marks the button pushed;
 * releasing it while still pushed calls Click, which toggles auto styles, unchecks the other auto
 * radio buttons in the group, and notifies the parent with BN_CLICKED. Paint draws according to
 * the button kind and gives group boxes a window region. CBitmapButton swaps its face bitmap after
 * each message that can change the pushed state.
 */
#include "button.h"

#include <map>

#include "control_paint.h"
#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

struct ButtonState {
  // check holds a BST_ value, and pushed is the drawn pressed state, separate from the check.
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focus = false;
  HBITMAP image = nullptr;  // not owned
  RECT shapeFrame{}, shapeLabel{};  // a group box's window region: its frame line and its label
};

std::map<HWND, ButtonState>& Buttons() {
  // operator[] on this map creates a default entry for a window the first time it is used.
  static std::map<HWND, ButtonState> buttons;
  return buttons;
}

DWORD Kind(HWND w) { return w->style & BS_TYPEMASK; }
bool IsPush(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON; }
bool IsCheck(DWORD kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }
bool IsRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD kind) { return kind == BS_3STATE || kind == BS_AUTO3STATE; }

constexpr int kBox = 13;  // the side of a check box's square and a radio button's circle

void SetPushed(HWND w, bool pushed) {
  ButtonState& s = Buttons()[w];
  // The button is repainted only when the state actually changes.
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(w, nullptr, TRUE);
}

void SetCheck(HWND w, UINT check) {
  ButtonState& s = Buttons()[w];
  // Two-state kinds clamp any higher value to checked, so BST_INDETERMINATE (2) becomes
  // BST_CHECKED.
  if (!IsThreeState(Kind(w)) && check > BST_CHECKED) check = BST_CHECKED;
  if (s.check == check) return;
  s.check = check;
  InvalidateRect(w, nullptr, TRUE);
}

// The sibling windows of w's group: from the nearest one at or before w with
// WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> Group(HWND w) {
  const std::vector<HWND>& siblings = w->parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), w);
  auto first = at;
  while (first != siblings.begin() && !((*first)->style & WS_GROUP)) --first;
  auto last = at + 1;
  while (last != siblings.end() && !((*last)->style & WS_GROUP)) ++last;
  return std::vector<HWND>(first, last);
}

void Click(HWND w) {
  DWORD kind = Kind(w);
  UINT check = Buttons()[w].check;
  if (kind == BS_AUTOCHECKBOX) SetCheck(w, check ? BST_UNCHECKED : BST_CHECKED);
  // Three-state buttons cycle unchecked, checked, indeterminate, then back to unchecked.
  if (kind == BS_AUTO3STATE) SetCheck(w, (check + 1) % 3);
  if (kind == BS_AUTORADIOBUTTON) {
    // The other auto radio buttons of the group are cleared before w is checked, so exactly w ends
    // up checked among them.
    for (HWND other : Group(w))
      if (other != w && other->className == "BUTTON" && Kind(other) == BS_AUTORADIOBUTTON) SetCheck(other, BST_UNCHECKED);
    SetCheck(w, BST_CHECKED);
  }
  internal::NotifyParent(w, BN_CLICKED);
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void DrawMark(HDC dc, int x, int y, int color) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
  HPEN old = SelectObject(dc, pen);
  for (int d = 0; d < 3; ++d) {  // a tick three pixels thick
    // The coordinates are offsets from the box's top-left corner.
    Line(dc, x + 3, y + 5 + d, x + 5, y + 7 + d);
    Line(dc, x + 5, y + 7 + d, x + 10, y + 2 + d);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

void DrawBox(HDC dc, const RECT& box, UINT check) {
  internal::DrawEdge(dc, box, false);
  RECT inside{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
  // An indeterminate box gets a face-coloured fill and a shadow-coloured mark; a checked box gets
  // a window fill and a text-coloured mark.
  FillRect(dc, &inside, GetSysColorBrush(check == BST_INDETERMINATE ? COLOR_BTNFACE : COLOR_WINDOW));
  if (check) DrawMark(dc, box.left, box.top, check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
}

void DrawRadio(HDC dc, const RECT& box, bool checked) {
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN oldPen = SelectObject(dc, pen);
  HBRUSH oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
  Ellipse(dc, box.left, box.top, box.right - 1, box.bottom - 1);
  if (checked) {
    SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
    // The filled dot is inset 4 pixels from the circle.
    Ellipse(dc, box.left + 4, box.top + 4, box.right - 5, box.bottom - 5);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawImage(HDC dc, HBITMAP image, const RECT& area) {
  BITMAP bm;
  if (!GetObject(image, sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP old = SelectObject(mem, image);
  // The bitmap is centred: in an area from 0 to 80, a 32-pixel-wide bitmap starts at x = (0 + 80 -
  // 32) / 2 = 24.
  BitBlt(dc, (area.left + area.right - bm.bmWidth) / 2, (area.top + area.bottom - bm.bmHeight) / 2, bm.bmWidth,
         bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

void OwnerDraw(HWND w, HDC dc, const RECT& client, const ButtonState& s) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(w->id);
  dis.itemAction = ODA_DRAWENTIRE;
  // The parent draws the whole client area, and the state bits come from pushed, focus and
  // enabled.
  dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focus ? ODS_FOCUS : 0) | (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
  dis.hwndItem = w;
  dis.hDC = dc;
  dis.rcItem = client;
  SendMessage(GetParent(w), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
}

// A group box shows and is hit only on its frame line and its label, so the
// controls inside it, lower in the stacking order, show and take the mouse.
void ShapeGroupBox(HWND w, ButtonState& s, const RECT& frame, const RECT& label) {
  // Paint calls this on every repaint, so the region is rebuilt only when the frame or label
  // rectangles change.
  if (frame == s.shapeFrame && label == s.shapeLabel) return;
  s.shapeFrame = frame;
  s.shapeLabel = label;
  HRGN shape = CreateRectRgnIndirect(&frame);
  HRGN inside = CreateRectRgn(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
  HRGN text = CreateRectRgnIndirect(&label);
  // The frame minus its interior leaves a one-pixel outline, and the label rectangle is added to
  // it.
  CombineRgn(shape, shape, inside, RGN_DIFF);
  CombineRgn(shape, shape, text, RGN_OR);
  DeleteObject(inside);
  DeleteObject(text);
  SetWindowRgn(w, shape, FALSE);
}

void Paint(HWND w, HDC dc) {
  ButtonState& s = Buttons()[w];
  RECT rc;
  GetClientRect(w, &rc);
  DWORD kind = Kind(w);
  // An owner-drawn button paints nothing itself; it only asks the parent to draw.
  if (kind == BS_OWNERDRAW) return OwnerDraw(w, dc, rc, s);
  // Push buttons take their colours through WM_CTLCOLORBTN, and all other kinds through
  // WM_CTLCOLORSTATIC.
  HBRUSH back = internal::PrepareControlDC(w, dc, IsPush(kind) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  FillRect(dc, &rc, back);
  if (!IsWindowEnabled(w)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  const char* text = w->text.c_str();
  if (kind == BS_GROUPBOX) {
    RECT measure{0, 0, 0, 0};
    DrawText(dc, text, -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    // The frame line starts at half the text height, so the label sits across the top edge.
    int mid = (measure.bottom - measure.top) / 2;
    RECT frame{rc.left, rc.top + mid, rc.right, rc.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT label{rc.left + 8, rc.top, rc.left + 8 + measure.right + 4, rc.top + measure.bottom};
    // The label's background fill breaks the frame line behind the text. With empty text nothing
    // is filled and the region gets an empty label rectangle.
    if (*text) FillRect(dc, &label, back);
    ShapeGroupBox(w, s, frame, *text ? label : RECT{});
    label.left += 2;
    DrawText(dc, text, -1, &label, DT_SINGLELINE | DT_NOCLIP);
    return;
  }
  if (IsPush(kind)) {
    RECT face = rc;
    // The default button gets an extra text-coloured outline, and its face is inset by 1 pixel.
    if (kind == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWTEXT));
      face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    internal::DrawEdge(dc, face, !s.pushed);
    RECT label = face;
    // A pushed button's label shifts 1 pixel right and down.
    if (s.pushed) label = RECT{label.left + 1, label.top + 1, label.right + 1, label.bottom + 1};
    if ((w->style & BS_BITMAP) && s.image)
      DrawImage(dc, s.image, label);
    else
      DrawText(dc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT focus{face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
    if (s.focus) DrawFocusRect(dc, &focus);
    return;
  }
  // The box is centred vertically; a client 20 pixels high gives top = (20 - 13) / 2 = 3.
  int top = (rc.bottom - rc.top - kBox) / 2;
  RECT box{0, top, kBox, top + kBox};
  if (IsRadio(kind)) DrawRadio(dc, box, s.check == BST_CHECKED);
  else DrawBox(dc, box, s.check);
  RECT label{kBox + 4, rc.top, rc.right, rc.bottom};
  DrawText(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (s.focus) {
    RECT measure{0, 0, 0, 0};
    DrawText(dc, text, -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    // The focus rectangle wraps the measured text, starting 3 pixels after the box and extending 1
    // pixel above and below the text.
    int h = measure.bottom, y = (rc.bottom - h) / 2;
    RECT focus{kBox + 3, y - 1, kBox + 5 + measure.right, y + h + 1};
    DrawFocusRect(dc, &focus);
  }
}

LRESULT DialogCode(HWND w) {
  DWORD kind = Kind(w);
  if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
  if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (kind == BS_GROUPBOX) return DLGC_STATIC;
  return DLGC_BUTTON;
}

LRESULT ButtonProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages are answered before anything else.
  if (internal::HandleFontMessage(w, message, wParam, lParam, &result)) return result;
  bool clickable = Kind(w) != BS_GROUPBOX;
  // Creates the window's state entry if it does not exist yet.
  ButtonState& s = Buttons()[w];
  switch (message) {
    case WM_NCDESTROY: Buttons().erase(w); return 0;
    case WM_GETDLGCODE: return DialogCode(w);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Group boxes ignore clicks.
      if (!clickable) return 0;
      SetFocus(w);
      SetCapture(w);
      SetPushed(w, true);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == w) {
        RECT rc;
        GetClientRect(w, &rc);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // While the button has the mouse captured, pushed tracks whether the pointer is inside the
        // client area.
        SetPushed(w, x >= 0 && y >= 0 && x < rc.right && y < rc.bottom);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != w) return 0;
      // A click fires only if the pointer was still inside when the button was released.
      bool released = s.pushed;
      ReleaseCapture();
      SetPushed(w, false);
      if (released) Click(w);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && clickable) SetPushed(w, true);
      return 0;
    case WM_KEYUP:
      // A space release clicks only when no mouse press holds capture, so a key cannot complete a
      // mouse press.
      if (wParam == VK_SPACE && s.pushed && GetCapture() != w) {
        SetPushed(w, false);
        Click(w);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focus = message == WM_SETFOCUS;
      // Losing focus cancels a space-key press, but a mouse press that holds capture stays pushed.
      if (!s.focus && GetCapture() != w) s.pushed = false;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_SETTEXT:
      result = DefWindowProc(w, message, wParam, lParam);
      InvalidateRect(w, nullptr, TRUE);
      return result;
    // Only check boxes and radio buttons report a check state; every other kind answers 0.
    case BM_GETCHECK: return IsCheck(Kind(w)) || IsRadio(Kind(w)) ? s.check : 0;
    case BM_SETCHECK:
      if (IsCheck(Kind(w)) || IsRadio(Kind(w))) SetCheck(w, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE: return s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(w, wParam != 0); return 0;
    case BM_SETSTYLE:
      // Only the type bits are replaced; the other style bits are kept.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      if (clickable) Click(w);
      return 0;
    case BM_SETIMAGE: {
      HBITMAP old = s.image;
      // Only IMAGE_BITMAP changes the image; the previous one is returned either way.
      if (wParam == IMAGE_BITMAP) s.image = reinterpret_cast<HBITMAP>(lParam);
      InvalidateRect(w, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s.image) : 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
void RegisterButtonClass() { RegisterControlClass("BUTTON", ButtonProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("BUTTON", caption, style, rect, parent, id);
}
int CButton::GetCheck() const { return static_cast<int>(platform::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
void CButton::SetCheck(int check) { platform::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
UINT CButton::GetState() const { return static_cast<UINT>(platform::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
void CButton::SetState(BOOL pushed) { platform::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(pushed), 0); }
// Returns the low byte of the window style.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT style, BOOL redraw) {
  platform::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw);
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  return reinterpret_cast<HBITMAP>(
      platform::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}
HBITMAP CButton::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(platform::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

CBitmapButton::~CBitmapButton() { FreeFaces(); }

void CBitmapButton::FreeFaces() {
  // The selected face is deleted only when it is a separate bitmap, because it may share the
  // normal face's handle.
  if (m_selected != nullptr && m_selected != m_normal) DeleteObject(m_selected);
  if (m_normal != nullptr) DeleteObject(m_normal);
  m_normal = m_selected = nullptr;
}

BOOL CBitmapButton::LoadBitmaps(HMODULE module, UINT normal, UINT selected) {
  FreeFaces();
  m_normal = LoadBitmap(module, MAKEINTRESOURCE(normal));
  if (m_normal == nullptr) return FALSE;
  m_selected = LoadBitmap(module, MAKEINTRESOURCE(selected));
  // Without a selected bitmap, the normal face is used for both states.
  if (m_selected == nullptr) m_selected = m_normal;
  if (m_hWnd != nullptr) {
    // On an existing window, BS_BITMAP is added so that Paint draws the image, and the normal face
    // is shown.
    SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<intptr_t>(GetStyle() | BS_BITMAP));
    SetBitmap(m_normal);
  }
  return TRUE;
}

LRESULT CBitmapButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CButton::WindowProc(message, wParam, lParam);
  if (m_normal != nullptr && m_hWnd != nullptr &&
      (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE || message == WM_KILLFOCUS ||
       message == BM_SETSTATE)) {
    // The base handler runs first; the face is then chosen from BST_PUSHED and set only when it
    // differs from the current one.
    const HBITMAP face = (GetState() & BST_PUSHED) != 0 ? m_selected : m_normal;
    if (GetBitmap() != face) SetBitmap(face);
  }
  return result;
}

}  // namespace platform
