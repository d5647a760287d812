/*
 * Implements a toolbar control and the CToolBar wrapper around it. ToolBarProc keeps, for each
 * window handle, a button array, the button and picture sizes, a picture strip bitmap and the
 * mouse press in progress. Button rectangles are recomputed by LayOutButtons whenever painting,
 * hit testing or sizing needs them. A left press captures the mouse, and a release over the same
 * enabled button toggles any check state and sends WM_COMMAND to the parent. CToolBar loads a
 * toolbar resource and its bitmap, pushes the sizes, strip and buttons to the control, and packs
 * button style and state into one UINT that CToolCmdUI edits during command-UI updates.
 */
#include "tool_bar.h"

#include <algorithm>
#include <climits>
#include <map>

#include "cmd_ui.h"
#include "control_messages.h"
#include "control_paint.h"
#include "frame_bars.h"
#include "frame_wnd.h"
#include "resource.h"
#include "win_app.h"
#include "window_internal.h"

namespace platform {
namespace {

constexpr int kToolBarBorder = 2, kSeparatorWidth = 8;
// This is the layer's own message number. NeededSize answers it, and CToolBar::CalcFixedLayout
// uses it to ask for the bar's size.
constexpr UINT TB_GETMAXSIZE = WM_USER + 83;

struct ToolBarState {
  std::vector<TBBUTTON> buttons;
  // Default button size 23x22 and picture size 16x15. CToolBar::SetSizes replaces them.
  SIZE button{23, 22}, image{16, 15};
  HBITMAP strip = nullptr;  // not owned
  // pressed is -1 when no press is in progress. pressedInside tracks whether the pointer is still
  // over the pressed button, and the button draws sunken only while it is.
  int pressed = -1;         // the button held down by the mouse
  bool pressedInside = false;
};

// Entries are created by operator[] on the first message a window gets and erased at WM_NCDESTROY.
std::map<HWND, ToolBarState>& ToolBars() {
  static std::map<HWND, ToolBarState> bars;
  return bars;
}

bool IsSeparator(const TBBUTTON& b) { return b.fsStyle & TBSTYLE_SEP; }

// Each button's rectangle: along a row, a new row after a wrapping button; one
// column with CCS_VERT. Hidden buttons take no room.
std::vector<RECT> LayOutButtons(HWND w, const ToolBarState& s) {
  // Every button gets exactly one rectangle at its own index, so the result can be indexed like
  // s.buttons. Hidden buttons get an empty rectangle at the current position. Example in a row
  // with 23-wide buttons: button, separator, button give x ranges 2-25, 25-33 and 33-56. In a
  // column, separators are 8 pixels tall and TBSTATE_WRAP is ignored.
  const bool column = w->style & CCS_VERT;
  std::vector<RECT> rects;
  int x = kToolBarBorder, y = kToolBarBorder;
  for (const TBBUTTON& b : s.buttons) {
    if (b.fsState & TBSTATE_HIDDEN) {
      rects.push_back(RECT{x, y, x, y});
      continue;
    }
    if (column) {
      int height = IsSeparator(b) ? kSeparatorWidth : s.button.cy;
      rects.push_back(RECT{x, y, x + s.button.cx, y + height});
      y += height;
      continue;
    }
    int width = IsSeparator(b) ? kSeparatorWidth : s.button.cx;
    rects.push_back(RECT{x, y, x + width, y + s.button.cy});
    x += width;
    if (b.fsState & TBSTATE_WRAP) {
      x = kToolBarBorder;
      y += s.button.cy;
    }
  }
  return rects;
}

// The bar's size is the furthest right and bottom edges plus the border on the far side. For the
// three-button row above that is 58 by 26. With no buttons it is 2 by 2.
SIZE NeededSize(HWND w, const ToolBarState& s) {
  SIZE size{0, 0};
  for (const RECT& r : LayOutButtons(w, s)) {
    size.cx = std::max<LONG>(size.cx, r.right);
    size.cy = std::max<LONG>(size.cy, r.bottom);
  }
  return SIZE{size.cx + kToolBarBorder, size.cy + kToolBarBorder};
}

// Separators are never hit. Hidden buttons cannot be hit either, because their rectangles have no
// area under the half-open test.
int HitButton(HWND w, const ToolBarState& s, POINT p) {
  std::vector<RECT> rects = LayOutButtons(w, s);
  for (size_t i = 0; i < rects.size(); ++i)
    if (!IsSeparator(s.buttons[i]) && p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top && p.y < rects[i].bottom) return static_cast<int>(i);
  return -1;
}

// Draws picture `index` of the strip at (x, y): as it is, or greyed (its dark
// parts embossed in highlight and shadow, its face and white parts left out).
void DrawPicture(HDC dc, const ToolBarState& s, int index, int x, int y, bool enabled) {
  if (!s.strip || index < 0) return;
  HDC source = CreateCompatibleDC(dc);
  HBITMAP oldSource = SelectObject(source, s.strip);
  // The strip holds the pictures side by side, so picture k starts at k times the picture width.
  const int sx = index * s.image.cx;
  if (enabled) {
    BitBlt(dc, x, y, s.image.cx, s.image.cy, source, sx, 0, SRCCOPY);
  } else {
    HDC mask = CreateCompatibleDC(dc);
    HBITMAP maskBits = CreateBitmap(s.image.cx, s.image.cy, 1, 1, nullptr);
    HBITMAP oldMask = SelectObject(mask, maskBits);
    // In a colour-to-monochrome blit, pixels matching the source background colour become white.
    // The first pass marks the face colour white, and the OR pass with white as background adds
    // the white pixels. Only the picture's other pixels stay black in the mask.
    SetBkColor(source, GetSysColor(COLOR_BTNFACE));
    BitBlt(mask, 0, 0, s.image.cx, s.image.cy, source, sx, 0, SRCCOPY);
    SetBkColor(source, RGB(255, 255, 255));
    BitBlt(mask, 0, 0, s.image.cx, s.image.cy, source, sx, 0, SRCPAINT);
    constexpr DWORD kPaintWhereMaskIsBlack = 0x00B8074A;
    // With white background and black text colour, the monochrome mask maps cleanly onto the
    // destination for the brush blits that follow.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    HBRUSH oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    // Highlight is drawn one pixel down and right, then shadow at the picture's own place, giving
    // the embossed look.
    BitBlt(dc, x + 1, y + 1, s.image.cx, s.image.cy, mask, 0, 0, kPaintWhereMaskIsBlack);
    SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    BitBlt(dc, x, y, s.image.cx, s.image.cy, mask, 0, 0, kPaintWhereMaskIsBlack);
    SelectObject(dc, oldBrush);
    SelectObject(mask, oldMask);
    DeleteObject(maskBits);
    DeleteDC(mask);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
}

void PaintToolBar(HWND w, HDC dc) {
  const ToolBarState& s = ToolBars()[w];
  RECT rc;
  GetClientRect(w, &rc);
  FillRect(dc, &rc, internal::PrepareControlDC(w, dc, WM_CTLCOLORBTN, COLOR_BTNFACE));
  std::vector<RECT> rects = LayOutButtons(w, s);
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const TBBUTTON& b = s.buttons[i];
    if (IsSeparator(b)) continue;
    const RECT& r = rects[i];
    if (!(b.fsState & TBSTATE_HIDDEN)) {
      // A button draws sunken when it is checked, has TBSTATE_PRESSED, or is being held with the
      // pointer still over it.
      bool down = (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) ||
                  (s.pressed == static_cast<int>(i) && s.pressedInside);
      internal::DrawButtonFace(dc, r, down);
      // The picture is centred and moves one pixel down and right when sunken, since the bool adds
      // 0 or 1. Example: a 23-wide button with a 16-wide picture places it 3 pixels in, or 4 when
      // down.
      int x = r.left + (r.right - r.left - s.image.cx) / 2 + down, y = r.top + (r.bottom - r.top - s.image.cy) / 2 + down;
      DrawPicture(dc, s, b.iBitmap, x, y, b.fsState & TBSTATE_ENABLED);
    }
  }
}

// A release over the held button: a check button toggles (one of a group stays
// checked), then the parent hears the command.
void ClickButton(HWND w, ToolBarState& s, int index) {
  TBBUTTON& b = s.buttons[index];
  if (b.fsStyle & TBSTYLE_CHECK) {
    // Group neighbours are found by walking both ways while buttons carry TBSTYLE_GROUP, and each
    // is unchecked. The clicked button is then checked, so clicking an already checked group
    // button leaves it checked.
    if (b.fsStyle & TBSTYLE_GROUP) {
      for (int i = index - 1; i >= 0 && (s.buttons[i].fsStyle & TBSTYLE_GROUP); --i)
        s.buttons[i].fsState &= ~TBSTATE_CHECKED;
      for (size_t i = index + 1; i < s.buttons.size() && (s.buttons[i].fsStyle & TBSTYLE_GROUP); ++i)
        s.buttons[i].fsState &= ~TBSTATE_CHECKED;
      b.fsState |= TBSTATE_CHECKED;
    } else {
      b.fsState ^= TBSTATE_CHECKED;
    }
  }
  // The command id is read into a local before the parent is told. WM_COMMAND carries BN_CLICKED
  // in the high word and the toolbar window in lParam.
  const int id = b.idCommand;
  InvalidateRect(w, nullptr, TRUE);
  if (w->parent) SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(id), BN_CLICKED)), reinterpret_cast<LPARAM>(w));
}

LRESULT Mouse(HWND w, ToolBarState& s, UINT message, POINT p) {
  // A press starts only on an enabled, non-separator button. The mouse is captured so the release
  // arrives even when it happens outside the bar.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    int hit = HitButton(w, s, p);
    if (hit < 0 || !(s.buttons[hit].fsState & TBSTATE_ENABLED)) return 0;
    s.pressed = hit;
    s.pressedInside = true;
    SetCapture(w);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
  }
  // Moves and releases do nothing unless a press is in progress.
  if (s.pressed < 0) return 0;
  bool inside = HitButton(w, s, p) == s.pressed;
  if (message == WM_MOUSEMOVE) {
    // Repaints only when the pointer crosses the pressed button's edge, not on every move.
    if (inside != s.pressedInside) InvalidateRect(w, nullptr, TRUE);
    s.pressedInside = inside;
    return 0;
  }
  // Any message that reaches this point is WM_LBUTTONUP. The press ends before the click so
  // ClickButton and the parent see no press in progress. The click fires only if the release is
  // over the same button, the index is still in range and the button is still enabled.
  int held = s.pressed;
  s.pressed = -1;
  s.pressedInside = false;
  if (GetCapture() == w) ReleaseCapture();
  InvalidateRect(w, nullptr, TRUE);
  if (inside && held < static_cast<int>(s.buttons.size()) && (s.buttons[held].fsState & TBSTATE_ENABLED))
    ClickButton(w, s, held);
  return 0;
}

int IndexOfCommand(const ToolBarState& s, int id) {
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].idCommand == id) return static_cast<int>(i);
  return -1;
}

void Changed(HWND w) { InvalidateRect(w, nullptr, TRUE); }

// TBIF_BYINDEX makes which an index; otherwise which is a command id. A get returns the index, or
// -1 if nothing matches. A set returns TRUE, or FALSE for an unknown button, and repaints only
// when state, style or picture changed, since the command id does not affect drawing.
LRESULT ButtonInfo(HWND w, ToolBarState& s, WPARAM which, TBBUTTONINFO* info, bool set) {
  if (!info) return -1;
  int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(which) : IndexOfCommand(s, static_cast<int>(which));
  if (index < 0 || index >= static_cast<int>(s.buttons.size())) return set ? FALSE : -1;
  TBBUTTON& b = s.buttons[index];
  if (!set) {
    info->idCommand = b.idCommand;
    info->iImage = b.iBitmap;
    info->fsState = b.fsState;
    info->fsStyle = b.fsStyle;
    return index;
  }
  TBBUTTON before = b;
  if (info->dwMask & TBIF_COMMAND) b.idCommand = info->idCommand;
  if (info->dwMask & TBIF_IMAGE) b.iBitmap = info->iImage;
  if (info->dwMask & TBIF_STATE) b.fsState = info->fsState;
  if (info->dwMask & TBIF_STYLE) b.fsStyle = info->fsStyle;
  if (before.fsState != b.fsState || before.fsStyle != b.fsStyle || before.iBitmap != b.iBitmap) Changed(w);
  return TRUE;
}

LRESULT ToolBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  ToolBarState& s = ToolBars()[w];
  switch (message) {
    case WM_NCDESTROY: ToolBars().erase(w); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, PaintToolBar);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return Mouse(w, s, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s.buttons.size());
    case TB_ADDBUTTONS: {
      auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!added) return FALSE;
      // Copies wParam buttons from the caller's array onto the end of the list.
      s.buttons.insert(s.buttons.end(), added, added + wParam);
      Changed(w);
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= s.buttons.size()) return FALSE;
      s.buttons.erase(s.buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting shifts the indices after the deleted button, so any press in progress is dropped
      // rather than left pointing at another button.
      s.pressed = -1;
      Changed(w);
      return TRUE;
    case TB_GETBUTTON:
      if (wParam >= s.buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lParam) = s.buttons[wParam];
      return TRUE;
    case TB_COMMANDTOINDEX: return IndexOfCommand(s, static_cast<int>(wParam));
    case TB_GETSTATE: {
      int i = IndexOfCommand(s, static_cast<int>(wParam));
      return i < 0 ? -1 : s.buttons[i].fsState;
    }
    case TB_SETSTATE: {
      int i = IndexOfCommand(s, static_cast<int>(wParam));
      if (i < 0) return FALSE;
      // The new value is compared before it is narrowed to BYTE for storing.
      if (s.buttons[i].fsState != LOWORD(lParam)) Changed(w);
      s.buttons[i].fsState = static_cast<BYTE>(LOWORD(lParam));
      return TRUE;
    }
    case TB_GETBUTTONINFO: return ButtonInfo(w, s, wParam, reinterpret_cast<TBBUTTONINFO*>(lParam), false);
    case TB_SETBUTTONINFO: return ButtonInfo(w, s, wParam, reinterpret_cast<TBBUTTONINFO*>(lParam), true);
    case TB_GETITEMRECT: {
      std::vector<RECT> rects = LayOutButtons(w, s);
      if (wParam >= rects.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = rects[wParam];
      return TRUE;
    }
    case TB_HITTEST: return lParam ? HitButton(w, s, *reinterpret_cast<const POINT*>(lParam)) : -1;
    case TB_SETBUTTONSIZE:
      s.button = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Changed(w);
      return TRUE;
    case TB_SETBITMAPSIZE:
      s.image = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Changed(w);
      return TRUE;
    case TB_ADDBITMAP: {
      auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
      // Only a strip given by handle, with a null hInst, is accepted. nID carries the HBITMAP. The
      // strip replaces any earlier one rather than adding to it, and 0 is returned as the first
      // picture's index.
      if (!add || add->hInst) return -1;
      s.strip = reinterpret_cast<HBITMAP>(add->nID);
      Changed(w);
      return 0;
    }
    case TB_GETMAXSIZE:
      if (lParam) *reinterpret_cast<SIZE*>(lParam) = NeededSize(w, s);
      return TRUE;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

// A button of a tool bar while it is set up: enabling and checking change its style bits.
class CToolCmdUI : public CCmdUI {
 public:
  // Disabling also clears TBBS_PRESSED so a disabled button does not stay drawn down.
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_bEnabled = on;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
    if (!on) style = (style & ~TBBS_PRESSED) | TBBS_DISABLED;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), style);
  }
  // check 1 sets TBBS_CHECKED and 2 sets TBBS_INDETERMINATE; any other value clears both. Every
  // button updated this way becomes a TBBS_CHECKBOX.
  void SetCheck(int check) override {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1) style |= TBBS_CHECKED;
    if (check == 2) style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
  }
  void SetText(LPCSTR) override {}
};

// The first byte is the high one. Bytes 00 01 read as 1.
uint16_t BigEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

namespace internal {
void RegisterToolBarClass() { RegisterControlClass(TOOLBARCLASSNAME, ToolBarProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

CToolBar::~CToolBar() {
  // The bar owns strip_ and deletes it here. The control's state only borrows it.
  if (IsWindow(m_hWnd)) platform::DestroyWindow(m_hWnd);
  DeleteObject(strip_);
}

BOOL CToolBar::Create(CWnd* parentFrame, DWORD style, UINT id) {
  if (!CreateBar(TOOLBARCLASSNAME, style, parentFrame, id)) return FALSE;
  // Resends the stored sizes so the new control does not keep its defaults when SetSizes was
  // called before Create.
  SetSizes(buttonSize_, imageSize_);
  // A new bar takes a row of its own at the side its style names.
  const UINT side = (style & CBRS_ALIGN_BOTTOM)  ? AFX_IDW_DOCKBAR_BOTTOM
                    : (style & CBRS_ALIGN_LEFT)  ? AFX_IDW_DOCKBAR_LEFT
                    : (style & CBRS_ALIGN_RIGHT) ? AFX_IDW_DOCKBAR_RIGHT
                                                 : AFX_IDW_DOCKBAR_TOP;
  // Top and bottom bars are laid out as rows. Left and right bars are laid out as a column, unless
  // the bar has a fixed size.
  SIZE size = CalcFixedLayout(FALSE, side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM);
  platform::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  // Docking happens only when the parent frame is a top-level window.
  if (!(parentFrame->GetStyle() & WS_CHILD)) DockFrameBar(parentFrame->m_hWnd, m_hWnd, side, INT_MAX, 0, TRUE);
  return TRUE;
}

// The sizes are stored so Create can resend them when SetSizes was called before the window
// existed.
void CToolBar::SetSizes(SIZE button, SIZE image) {
  buttonSize_ = button;
  imageSize_ = image;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

BOOL CToolBar::SetBitmap(HBITMAP strip) {
  if (!strip) return FALSE;
  // The previous strip is deleted unless the same handle is being set again, which would otherwise
  // delete the bitmap about to be used.
  if (strip_ != strip) DeleteObject(strip_);
  strip_ = strip;
  TBADDBITMAP add{nullptr, reinterpret_cast<uintptr_t>(strip)};
  SendMessage(TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&add));
  return TRUE;
}

// All existing buttons are removed from index 0 first. Pictures are numbered only across
// non-separators. Example: ids {10, 0, 11} give picture 0, a separator, then picture 1.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  while (GetCount() > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons;
  int picture = 0;
  for (int i = 0; i < count; ++i) {
    TBBUTTON b;
    b.idCommand = static_cast<int>(ids[i]);
    if (ids[i] == 0) {
      b.fsStyle = TBSTYLE_SEP;
      b.iBitmap = kSeparatorWidth;
    } else {
      b.iBitmap = picture++;
    }
    buttons.push_back(b);
  }
  if (!buttons.empty()) SendMessage(TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
  // The frame recomputes its layout because the bar's size may have changed with its buttons.
  if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
  return TRUE;
}

// Expected layout: four big-endian 16-bit words (version 1, width, height, count), followed by
// count command ids. The size must match exactly; count 3 needs 8 + 6 = 14 bytes. Width and height
// must both be between 1 and 255.
BOOL ParseToolBarResource(const uint8_t* bytes, size_t size, SIZE* picture, std::vector<UINT>* commands) {
  if (!bytes || size < 8 || BigEndian16(bytes) != 1) return FALSE;
  const int width = BigEndian16(bytes + 2), height = BigEndian16(bytes + 4), count = BigEndian16(bytes + 6);
  if (width == 0 || height == 0 || width > 255 || height > 255 || size != 8u + 2u * static_cast<size_t>(count))
    return FALSE;
  *picture = SIZE{width, height};
  commands->clear();
  for (int i = 0; i < count; ++i) commands->push_back(BigEndian16(bytes + 8 + 2 * i));
  return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCSTR name) {
  HMODULE module = AfxGetResourceHandle();
  HRSRC found = FindResource(module, name, RT_TOOLBAR);
  if (!found) return FALSE;
  SIZE picture{};
  std::vector<UINT> ids;
  if (!ParseToolBarResource(static_cast<const uint8_t*>(LockResource(LoadResource(module, found))),
                            SizeofResource(module, found), &picture, &ids))
    return FALSE;
  // The bitmap, loaded under the same name, must be at least as wide as all the non-separator
  // pictures laid side by side, and as tall as one picture.
  const auto pictures = std::count_if(ids.begin(), ids.end(), [](UINT id) { return id != 0; });
  HBITMAP strip = LoadBitmap(module, name);
  BITMAP info{};
  if (!strip || !GetObject(strip, sizeof info, &info) || info.bmWidth < pictures * picture.cx ||
      info.bmHeight < picture.cy) {
    DeleteObject(strip);
    return FALSE;
  }
  // Each button is the picture plus 7 in each direction, so 16x15 pictures give the default 23x22
  // buttons. The sizes are set before the buttons are added, so the layout uses them.
  SetSizes(SIZE{picture.cx + 7, picture.cy + 7}, picture);
  SetBitmap(strip);
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

int CToolBar::CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }

// TB_GETBUTTON writes nothing for an index out of range.
TBBUTTON CToolBar::Button(int index) const {
  TBBUTTON b;
  SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
  return b;
}

UINT CToolBar::GetItemID(int index) const {
  TBBUTTON b = Button(index);
  return (b.fsStyle & TBSTYLE_SEP) ? 0 : static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
  *rect = RECT{};
  SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// The low byte is fsStyle and bits 16 to 23 are fsState with TBSTATE_ENABLED flipped, so a set bit
// there means not enabled. An enabled button with no other state bits reads 0 in the upper half.
UINT CToolBar::GetButtonStyle(int index) const {
  TBBUTTON b = Button(index);
  return b.fsStyle | (static_cast<UINT>(b.fsState ^ TBSTATE_ENABLED) << 16);
}

void CToolBar::SetButtonStyle(int index, UINT style) {
  TBBUTTONINFO info;
  info.dwMask = TBIF_BYINDEX | TBIF_STATE | TBIF_STYLE;
  info.fsStyle = static_cast<BYTE>(style);
  // This reverses GetButtonStyle's packing, turning the flipped enabled bit back before storing
  // the state.
  info.fsState = static_cast<BYTE>((style >> 16) ^ TBSTATE_ENABLED);
  SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
  TBBUTTON b = Button(index);
  id = static_cast<UINT>(b.idCommand);
  style = GetButtonStyle(index);
  image = b.iBitmap;
}

// Command and picture are set by one message, then style and state by a second one through
// SetButtonStyle.
void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
  TBBUTTONINFO info;
  info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE;
  info.idCommand = static_cast<int>(id);
  info.iImage = image;
  SendMessage(TB_SETBUTTONINFO, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
  SetButtonStyle(index, style);
}

SIZE CToolBar::CalcFixedLayout(BOOL, BOOL horizontal) {
  // A bar of fixed size keeps its rows; any other shows one column at a side.
  DWORD style = GetStyle() & ~CCS_VERT;
  if (!horizontal && !(m_dwStyle & CBRS_SIZE_FIXED)) style |= CCS_VERT;
  // The style must be written before TB_GETMAXSIZE, because LayOutButtons reads CCS_VERT from the
  // window to choose between rows and a column. The stretch argument has no effect here.
  SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<intptr_t>(style));
  SIZE size{};
  SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CToolCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    TBBUTTON b = Button(static_cast<int>(state.m_nIndex));
    if (b.fsStyle & TBSTYLE_SEP) continue;
    state.m_nID = static_cast<UINT>(b.idCommand);
    state.DoUpdate(target, disableIfNoHandler);
  }
}

// Returns the command id of the button under the point, 0 for a separator, or -1 when nothing is
// hit. The tool info receives the button's rectangle and LPSTR_TEXTCALLBACK, so the tip's text is
// requested only when it is needed.
int CToolBar::OnToolHitTest(POINT point, TOOLINFO* info) const {
  int index = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&point)));
  if (index < 0) return -1;
  UINT id = GetItemID(index);
  if (info) {
    info->hwnd = m_hWnd;
    info->uId = id;
    GetItemRect(index, &info->rect);
    info->lpszText = LPSTR_TEXTCALLBACK;
  }
  return static_cast<int>(id);
}

}  // namespace platform
