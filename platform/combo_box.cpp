/*
 * Implements the COMBOBOX window class. ComboProc keeps a ComboState for each combo window in a
 * global map and, on WM_CREATE, makes a LISTBOX (a popup for drop-downs, a child for simple ones)
 * and, except for drop-down lists, an EDIT field whose procedure FieldProc replaces. Item messages
 * (CB_*) become LB_* and go to the list, while the field's and list's WM_COMMAND notifications
 * return through FieldNotification and ListNotification and reach the parent as CBN_* codes.
 * Dropping takes the mouse capture so every move and click reaches the combo box, and Close keeps
 * or restores the selection and notifies in a fixed order. CComboBox only sends these messages.
 */
#include "combo_box.h"

#include <algorithm>
#include <map>
#include <utility>

#include "control_paint.h"
#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

constexpr int kListId = 1000, kEditId = 1001;  // the ids of a combo box's list and field, as Windows gives them

// The state of one combo window: created by Combos()[w] on the first message that reaches
// ComboProc and erased on WM_NCDESTROY.
struct ComboState {
  HWND list = nullptr;  // the list that holds the items: a popup when it drops, a child under the field if simple
  HWND edit = nullptr;  // the field of a drop-down or a simple combo box
  WNDPROC fieldProc = nullptr;  // the field's own procedure, under the combo box's keys
  int fieldHeight = 0;  // the face less its edges
  int listHeight = 0;
  bool dropped = false;
  // Put back by Close when a drop is cancelled.
  int selectionAtDrop = -1;
  // TellSelection compares with this so CBN_SELCHANGE goes out only on a real change; paths that
  // must stay silent set it to the current selection instead.
  int notified = -1;         // the selection the parent was last told of
  bool settingEdit = false;  // the field's text is being set by the combo box, not typed
  bool focusInList = false;  // a simple combo box's list took the focus, which goes back to the field
};

// Keyed by window handle; ComboProc's operator[] inserts a default state, so one exists even
// before WM_CREATE.
std::map<HWND, ComboState>& Combos() {
  static std::map<HWND, ComboState> combos;
  return combos;
}

// The low two style bits pick the kind, compared against CBS_DROPDOWNLIST and CBS_SIMPLE.
DWORD Kind(HWND w) { return w->style & 0x3; }
bool DropList(HWND w) { return Kind(w) == CBS_DROPDOWNLIST; }
bool Simple(HWND w) { return Kind(w) == CBS_SIMPLE; }
bool OwnerDrawn(HWND w) { return w->style & CBS_OWNERDRAWFIXED; }
// The field sits 3 pixels in from each edge (see Layout), hence the 6; a 13-pixel font gives
// fieldHeight 15 and a face of 21.
int FaceHeight(const ComboState& s) { return s.fieldHeight + 6; }
// The button is never narrower than 12 pixels, whatever the system metric says.
int ButtonWidth() { return std::max(12, GetSystemMetrics(SM_CXVSCROLL)); }

LRESULT ToList(const ComboState& s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return SendMessage(s.list, message, wParam, lParam);
}
int Selection(const ComboState& s) { return static_cast<int>(ToList(s, LB_GETCURSEL)); }

// Asks for the length first and makes room for the terminator LB_GETTEXT writes, then trims back
// to the length; a negative length (no such item) gives an empty string.
std::string ItemText(const ComboState& s, int index) {
  LRESULT len = ToList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (len < 0) return {};
  std::string text(static_cast<size_t>(len) + 1, '\0');
  ToList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(len));
  return text;
}

// Measures the control's font in a borrowed DC; callers add 2 to get the field height.
int TextHeight(HWND w) {
  HDC dc = GetDC(w);
  SelectObject(dc, internal::ControlFont(w));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(w, dc);
  return tm.tmHeight;
}

// The face shows the selection (in a drop-down: its field holds the selection's text).
void ShowSelection(HWND w, ComboState& s) {
  // With no selection (negative index) both the face and the field are cleared.
  int sel = Selection(s);
  std::string text = sel >= 0 ? ItemText(s, sel) : std::string();
  if (s.edit) {
    // While the flag is set, FieldNotification does not pass the field's change notifications on
    // as typed edits.
    s.settingEdit = true;
    SetWindowText(s.edit, text.c_str());
    // Selects the whole field text, as Windows does when a pick fills the field.
    SendMessage(s.edit, EM_SETSEL, 0, -1);
    s.settingEdit = false;
  }
  // Keeping w->text in step lets Paint draw it and makes the window text the face's text.
  w->text = text;
  InvalidateRect(w, nullptr, TRUE);
}

void Notify(HWND w, UINT code) { internal::NotifyParent(w, code); }

void TellSelection(HWND w, ComboState& s) {
  int sel = Selection(s);
  if (sel == s.notified) return;
  s.notified = sel;
  Notify(w, CBN_SELCHANGE);
}

// A simple combo box keeps its height, its list filling it under the face;
// the others keep the face's height.
void Layout(HWND w, ComboState& s) {
  // A simple combo box keeps its own height and the list gets the rest, at least 1 pixel; the
  // others shrink to the face, dropping the creation height Create already used for listHeight.
  const int width = w->rect.width();
  if (Simple(w))
    MoveWindow(s.list, 0, FaceHeight(s), width, std::max(1, w->rect.height() - FaceHeight(s)), TRUE);
  else
    SetWindowPos(w, nullptr, 0, 0, width, FaceHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int button = Simple(w) ? 0 : ButtonWidth();
  // The field fills the face less the button and both 3-pixel edges: width 120 with a 16-pixel
  // button gives 98 pixels.
  if (s.edit) MoveWindow(s.edit, 3, 3, std::max(1, width - button - 6), s.fieldHeight, TRUE);
}

// A simple combo box's list always shows: nothing drops.
void Drop(HWND w, ComboState& s) {
  if (s.dropped || Simple(w)) return;
  // The parent hears first, so it can fill the list before it shows.
  Notify(w, CBN_DROPDOWN);
  // The parent may have destroyed the combo box while handling the notification; nothing more is
  // done then.
  if (!IsWindow(w)) return;
  RECT r;
  GetWindowRect(w, &r);
  // Screen coordinates: the popup goes right under the combo's window rect, as wide as it and
  // listHeight tall.
  SetWindowPos(s.list, HWND_TOP(), r.left, r.bottom, r.right - r.left, s.listHeight, SWP_NOACTIVATE);
  // SW_SHOWNA, with the list's WS_EX_NOACTIVATE, keeps the activation and the focus where they
  // are.
  ShowWindow(s.list, SW_SHOWNA);
  s.selectionAtDrop = Selection(s);
  s.dropped = true;
  // The capture routes all mouse input to the combo box, so ItemAt can follow the list and a click
  // elsewhere can close it.
  SetCapture(w);
  InvalidateRect(w, nullptr, TRUE);
}

// The order is fixed: the selection is kept or put back, the face shows it, then CBN_SELENDOK or
// CBN_SELENDCANCEL, CBN_CLOSEUP and, only if the selection differs from the last told,
// CBN_SELCHANGE.
void Close(HWND w, ComboState& s, bool chosen) {
  if (!s.dropped) return;
  // Cleared before the capture goes: should ReleaseCapture lead to WM_CAPTURECHANGED, that handler
  // sees the list closed and does not close it again.
  s.dropped = false;
  if (GetCapture() == w) ReleaseCapture();
  ShowWindow(s.list, SW_HIDE);
  if (!chosen) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(s.selectionAtDrop));
  ShowSelection(w, s);
  Notify(w, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(w, CBN_CLOSEUP);
  TellSelection(w, s);
}

// The list's item under a point of the combo box's client area (-1: none; *inList: the point is over the list).
int ItemAt(HWND w, const ComboState& s, int x, int y, bool* inList) {
  POINT p{x, y};
  // The point is moved into the list's client coordinates, so the list's own rect test applies.
  MapWindowPoints(w, s.list, &p, 1);
  RECT rc;
  GetClientRect(s.list, &rc);
  *inList = s.dropped && p.x >= 0 && p.y >= 0 && p.x < rc.right && p.y < rc.bottom;
  if (!*inList) return -1;
  int count = static_cast<int>(ToList(s, LB_GETCOUNT));
  // The scan starts at the top index, because items above it are scrolled out of view; the first
  // item rect holding y wins.
  for (int i = static_cast<int>(ToList(s, LB_GETTOPINDEX)); i < count; ++i) {
    RECT item;
    ToList(s, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (p.y >= item.top && p.y < item.bottom) return i;
  }
  return -1;
}

// Pages move by 8 and the result is clamped into the list: with 5 items and item 3 selected,
// VK_NEXT gives 11, clamped to 4. With no selection (-1), VK_DOWN selects item 0.
void MoveByKey(HWND w, ComboState& s, WPARAM key) {
  int n = static_cast<int>(ToList(s, LB_GETCOUNT)), cur = Selection(s), next = cur;
  switch (key) {
    case VK_UP: case VK_LEFT: next = cur - 1; break;
    case VK_DOWN: case VK_RIGHT: next = cur + 1; break;
    case VK_PRIOR: next = cur - 8; break;
    case VK_NEXT: next = cur + 8; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    default: return;
  }
  next = std::clamp(next, 0, n - 1);
  // Nothing happens on an empty list or when the key would not move the selection, so no
  // notification goes out.
  if (n == 0 || next == cur) return;
  ToList(s, LB_SETCURSEL, static_cast<WPARAM>(next));
  ShowSelection(w, s);
  TellSelection(w, s);
}

// Only drop-down lists draw the selection in the face; the highlight and focus rectangle show only
// while focused and closed.
void DrawSelection(HWND w, HDC dc, const ComboState& s, RECT area) {
  int sel = Selection(s);
  bool focused = GetFocus() == w && !s.dropped;
  if (OwnerDrawn(w)) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(w->id);
    // With no selection, -1 becomes the UINT itemID the parent receives.
    dis.itemID = static_cast<UINT>(sel);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (focused ? ODS_SELECTED | ODS_FOCUS : 0) | (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
    dis.hwndItem = w;
    dis.hDC = dc;
    dis.rcItem = area;
    dis.itemData = sel >= 0 ? static_cast<uintptr_t>(ToList(s, LB_GETITEMDATA, static_cast<WPARAM>(sel))) : 0;
    // Owner-drawn faces are drawn wholly by the parent, flagged with ODS_COMBOBOXEDIT to tell the
    // face apart from list items.
    SendMessage(GetParent(w), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
    return;
  }
  if (focused) FillRect(dc, &area, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(!IsWindowEnabled(w) ? COLOR_GRAYTEXT : focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  RECT text{area.left + 2, area.top, area.right, area.bottom};
  DrawText(dc, w->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (focused) DrawFocusRect(dc, &area);
}

void Paint(HWND w, HDC dc) {
  const ComboState& s = Combos()[w];
  RECT rc;
  GetClientRect(w, &rc);
  // Painting stops at the face, so a simple combo box's list child below it is left alone.
  rc.bottom = std::min(rc.bottom, static_cast<LONG>(FaceHeight(s)));
  HBRUSH back = internal::PrepareControlDC(w, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  FillRect(dc, &rc, back);
  internal::DrawEdge(dc, rc, false);
  // A simple combo box has no button or drawn selection, only the framed face under its field.
  if (Simple(w)) return;
  RECT button{rc.right - 2 - ButtonWidth(), rc.top + 2, rc.right - 2, rc.bottom - 2};
  internal::DrawButtonFace(dc, button, s.dropped);
  internal::DrawArrowGlyph(dc, button, internal::ArrowWay::kDown);
  // Drop-downs show the text in their field, so only drop-down lists draw it.
  if (DropList(w)) DrawSelection(w, dc, s, RECT{rc.left + 3, rc.top + 3, button.left - 1, rc.bottom - 3});
}

// The list's owner-drawing requests, passed to the parent as the combo box's.
LRESULT ForwardOwnerDraw(HWND w, UINT message, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    mis->CtlType = ODT_COMBOBOX;
    mis->CtlID = static_cast<UINT>(w->id);
  } else {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    dis->CtlType = ODT_COMBOBOX;
    dis->CtlID = static_cast<UINT>(w->id);
    dis->hwndItem = w;
  }
  return SendMessage(GetParent(w), message, static_cast<WPARAM>(w->id), lParam);
}

// Declared ahead because Create installs it on the field.
LRESULT FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);

void Create(HWND w, ComboState& s, const CREATESTRUCT* cs) {
  s.fieldHeight = TextHeight(w) + 2;
  // The creation height less the face is the list's height, at least one field high: cy 150 with
  // fieldHeight 15 leaves 150 - 21 = 129.
  s.listHeight = std::max(s.fieldHeight, (cs ? cs->cy : 0) - FaceHeight(s));
  DWORD listStyle = WS_BORDER | (OwnerDrawn(w) ? LBS_OWNERDRAWFIXED : 0) | ((w->style & CBS_SORT) ? LBS_SORT : 0);
  // Only the simple combo's child list has an id and LBS_NOTIFY, so its changes come back as
  // WM_COMMAND; the popup has none.
  if (Simple(w))
    s.list = CreateWindowEx(0, "LISTBOX", "", listStyle | WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 1, 1, w,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), nullptr, nullptr);
  else
    s.list = CreateWindowEx(WS_EX_NOACTIVATE, "LISTBOX", "", listStyle | WS_POPUP, 0, 0, std::max(1, w->rect.width()),
                            s.listHeight, w, nullptr, nullptr, nullptr);
  // Drop-down lists have no field: the face draws the selection.
  if (!DropList(w)) {
    s.edit = CreateWindowEx(0, "EDIT", w->text.c_str(),
                            WS_CHILD | WS_VISIBLE | ((w->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0), 0, 0, 1, 1, w,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
    // The field's procedure is saved so FieldProc can hand every other message to it.
    s.fieldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(s.edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&FieldProc)));
  }
  // Layout comes last, once fieldHeight and both parts exist.
  Layout(w, s);
}

// The keys of the field that are the combo box's: the arrows and pages move
// the selection, F4 and Alt+arrows drop the list, Return and Escape close it.
bool ComboKey(const ComboState& s, UINT message, WPARAM key) {
  // With Alt only the up and down arrows belong to the combo box; the rest stays with the field.
  if (message == WM_SYSKEYDOWN) return key == VK_UP || key == VK_DOWN;
  if (message != WM_KEYDOWN) return false;
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_F4: return true;
    // Return and Escape are taken only while the list is dropped; otherwise they reach the field.
    case VK_RETURN: case VK_ESCAPE: return s.dropped;
    default: return false;
  }
}

// The field's procedure: the edit field's own, but for the combo box's keys.
LRESULT FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(field);
  auto it = Combos().find(combo);
  // A field whose combo box has no state goes to DefWindowProc, since the saved procedure is no
  // longer known.
  if (it == Combos().end()) return DefWindowProc(field, message, wParam, lParam);
  const ComboState& s = it->second;
  // The combo box's keys go to ComboProc instead of the field.
  if (ComboKey(s, message, wParam)) return SendMessage(combo, message, wParam, lParam);
  LRESULT result = CallWindowProc(s.fieldProc, field, message, wParam, lParam);
  // The field asks for arrows, and for all keys while dropped so Return and Escape reach it.
  if (message == WM_GETDLGCODE) result |= DLGC_WANTARROWS | (s.dropped ? DLGC_WANTALLKEYS : 0);
  return result;
}

// A simple combo box's list follows the typed text: the first item it begins, else none.
void FollowTypedText(HWND w, ComboState& s) {
  // LB_FINDSTRING from -1 searches the whole list; empty text clears the selection.
  int match = w->text.empty() ? -1
                              : static_cast<int>(ToList(s, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                        reinterpret_cast<LPARAM>(w->text.c_str())));
  ToList(s, LB_SETCURSEL, static_cast<WPARAM>(match));
  // Recording the match as already told keeps typing from sending CBN_SELCHANGE.
  s.notified = Selection(s);
}

// What a simple combo box's list tells: a pick shows in the field, a double
// click is passed on, and the focus stays in the field.
void ListNotification(HWND w, ComboState& s, UINT code) {
  switch (code) {
    case LBN_SELCHANGE:
      ShowSelection(w, s);
      TellSelection(w, s);
      break;
    case LBN_DBLCLK: Notify(w, CBN_DBLCLK); break;
    // When the list takes the focus, EN_KILLFOCUS sets focusInList; sending the focus back then
    // raises EN_SETFOCUS, which that flag swallows, so the parent sees no focus change.
    case LBN_SETFOCUS: SetFocus(s.edit); break;
    default: break;
  }
}

// What the field tells: its changes and focus, passed on as the combo box's.
void FieldNotification(HWND w, ComboState& s, UINT code) {
  switch (code) {
    case EN_CHANGE:
      // Updated even for the combo box's own sets, so the window text always matches the field.
      w->text = GetWindowTextString(s.edit);
      if (s.settingEdit) break;
      if (Simple(w)) FollowTypedText(w, s);
      Notify(w, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!s.settingEdit) Notify(w, CBN_EDITUPDATE);
      break;
    case EN_SETFOCUS:
      // std::exchange tests the flag and clears it in one step.
      if (std::exchange(s.focusInList, false)) break;
      Notify(w, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS:
      if (s.list && GetFocus() == s.list) {  // within the combo box: the focus comes back
        s.focusInList = true;
        break;
      }
      // Focus leaving for another window cancels an open list before CBN_KILLFOCUS.
      Close(w, s, false);
      Notify(w, CBN_KILLFOCUS);
      break;
    default: break;
  }
}

// The messages that are the list's: the items, their data and the selection.
bool ListMessage(UINT message, UINT* listMessage) {
  // Built once; these 14 messages map one to one, while the item-height messages need the face
  // case and are handled below.
  static const std::map<UINT, UINT> table = {
      {CB_ADDSTRING, LB_ADDSTRING},       {CB_DELETESTRING, LB_DELETESTRING},   {CB_GETCOUNT, LB_GETCOUNT},
      {CB_GETCURSEL, LB_GETCURSEL},       {CB_GETLBTEXT, LB_GETTEXT},           {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
      {CB_INSERTSTRING, LB_INSERTSTRING}, {CB_RESETCONTENT, LB_RESETCONTENT},   {CB_FINDSTRING, LB_FINDSTRING},
      {CB_SELECTSTRING, LB_SELECTSTRING}, {CB_SETCURSEL, LB_SETCURSEL},         {CB_GETITEMDATA, LB_GETITEMDATA},
      {CB_SETITEMDATA, LB_SETITEMDATA},   {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT}};
  auto it = table.find(message);
  if (it == table.end()) return false;
  *listMessage = it->second;
  return true;
}

LRESULT ComboProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages come first: on WM_SETFONT the parts get the same font, and the field height and
  // layout follow it.
  if (internal::HandleFontMessage(w, message, wParam, lParam, &result)) {
    ComboState& s = Combos()[w];
    if (message == WM_SETFONT) {
      for (HWND part : {s.list, s.edit})
        if (part) SendMessage(part, WM_SETFONT, wParam, lParam);
      s.fieldHeight = TextHeight(w) + 2;
      Layout(w, s);
    }
    return result;
  }
  ComboState& s = Combos()[w];
  UINT listMessage = 0;
  if (ListMessage(message, &listMessage)) {
    // Before WM_CREATE has made the list, item messages fail with CB_ERR.
    if (!s.list) return CB_ERR;
    result = ToList(s, listMessage, wParam, lParam);
    // Each of these may change the selection, so the face is refreshed and the new selection
    // counts as already told, which keeps them from sending CBN_SELCHANGE.
    if (message == CB_SETCURSEL || message == CB_SELECTSTRING || message == CB_RESETCONTENT ||
        message == CB_DELETESTRING) {
      ShowSelection(w, s);
      s.notified = Selection(s);
    }
    return result;
  }
  switch (message) {
    case WM_CREATE: Create(w, s, reinterpret_cast<const CREATESTRUCT*>(lParam)); return 0;
    case WM_NCDESTROY: Combos().erase(w); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    // Paint fills the face itself, so background erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_MEASUREITEM:
    case WM_DRAWITEM: return ForwardOwnerDraw(w, message, lParam);
    case WM_COMMAND:
      if (s.edit && reinterpret_cast<HWND>(lParam) == s.edit) FieldNotification(w, s, HIWORD(wParam));
      else if (Simple(w) && reinterpret_cast<HWND>(lParam) == s.list) ListNotification(w, s, HIWORD(wParam));
      return 0;
    case WM_SIZE:
      if (Simple(w)) Layout(w, s);
      return DefWindowProc(w, message, wParam, lParam);
    case WM_SETFOCUS:
      // A combo box with a field passes the focus straight to it; the field's EN_SETFOCUS then
      // reports CBN_SETFOCUS.
      if (s.edit) {
        SetFocus(s.edit);
        return 0;
      }
      InvalidateRect(w, nullptr, TRUE);
      Notify(w, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // The focus moving into its own field is not a loss.
      if (s.edit && reinterpret_cast<HWND>(wParam) == s.edit) return 0;
      Close(w, s, false);
      InvalidateRect(w, nullptr, TRUE);
      // With a field, CBN_KILLFOCUS comes from the field's EN_KILLFOCUS instead.
      if (!s.edit) Notify(w, CBN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      // The drop-down popup is left enabled; only the field and a simple combo's list follow the
      // combo box.
      for (HWND part : {s.edit, Simple(w) ? s.list : nullptr})
        if (part) EnableWindow(part, static_cast<BOOL>(wParam));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != w && GetFocus() != s.edit) SetFocus(w);
      bool inList = false;
      int item = ItemAt(w, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &inList);
      // A click in the dropped list only moves the selection; releasing the button chooses.
      if (inList) {
        if (item >= 0) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(item));
        return 0;
      }
      if (s.dropped) {
        Close(w, s, false);
        return 0;
      }
      // The button is the rightmost ButtonWidth plus 2 pixels: width 120 with a 16-pixel button
      // takes x from 102 up.
      bool onButton = GET_X_LPARAM(lParam) >= w->rect.width() - 2 - ButtonWidth();
      // A drop-down list drops on any click on the face, a drop-down only on its button.
      if (DropList(w) || onButton) Drop(w, s);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.dropped) {
        bool inList = false;
        int item = ItemAt(w, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &inList);
        if (item >= 0 && item != Selection(s)) ToList(s, LB_SETCURSEL, static_cast<WPARAM>(item));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s.dropped) {
        bool inList = false;
        // Releasing over an item chooses it; releasing elsewhere leaves the list open.
        if (ItemAt(w, s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &inList) >= 0) Close(w, s, true);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Another window taking the capture cancels the drop.
      if (s.dropped && reinterpret_cast<HWND>(lParam) != w) Close(w, s, false);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt with any other key gets the default handling.
      if (wParam != VK_DOWN && wParam != VK_UP) return DefWindowProc(w, message, wParam, lParam);
      [[fallthrough]];
    case WM_KEYDOWN:
      // F4 or Alt+arrow toggles the list; closing this way keeps the selection.
      if (wParam == VK_F4 || message == WM_SYSKEYDOWN) {
        if (s.dropped) Close(w, s, true);
        else Drop(w, s);
      } else if (s.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        Close(w, s, wParam == VK_RETURN);
      } else {
        MoveByKey(w, s, wParam);
      }
      return 0;
    case WM_CHAR:
      // Only drop-down lists search by typed character, and characters below space are ignored;
      // the search is given the current selection as its start index.
      if (DropList(w) && wParam >= 0x20) {
        char prefix[2] = {static_cast<char>(wParam), '\0'};
        LRESULT found = ToList(s, LB_FINDSTRING, static_cast<WPARAM>(Selection(s)), reinterpret_cast<LPARAM>(prefix));
        if (found >= 0) {
          ToList(s, LB_SETCURSEL, static_cast<WPARAM>(found));
          ShowSelection(w, s);
          TellSelection(w, s);
        }
      }
      return 0;
    case WM_SETTEXT:
      // A drop-down list's text only follows the selection.
      if (DropList(w)) return CB_ERR;
      if (s.edit) {
        // The flag keeps this set from being reported as typing.
        s.settingEdit = true;
        SetWindowText(s.edit, reinterpret_cast<LPCSTR>(lParam));
        s.settingEdit = false;
      }
      return DefWindowProc(w, message, wParam, lParam);
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(w, s);
      else Close(w, s, true);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(w, &r);
      // For drop-downs the rect covers the face and the list's height below it.
      if (!Simple(w)) r.bottom += s.listHeight;
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      // -1 addresses the face's height, any other value an item's.
      return static_cast<intptr_t>(wParam) == -1 ? s.fieldHeight : ToList(s, LB_GETITEMHEIGHT, wParam);
    case CB_SETITEMHEIGHT:
      if (static_cast<intptr_t>(wParam) != -1) return ToList(s, LB_SETITEMHEIGHT, wParam, lParam);
      // The face height must be from 1 to 255.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return CB_ERR;
      s.fieldHeight = LOWORD(lParam);
      Layout(w, s);
      return CB_OKAY;
    case CB_LIMITTEXT:
      if (!s.edit) return CB_ERR;
      SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL: return s.edit ? SendMessage(s.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!s.edit) return CB_ERR;
      // Each word is read as signed 16 bits, so 0xFFFF passes on as -1.
      SendMessage(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                  static_cast<int16_t>(HIWORD(lParam)));
      return TRUE;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
void RegisterComboBoxClass() { RegisterControlClass("COMBOBOX", ComboProc); }
}  // namespace internal

namespace {
// The item messages handed to CItemList, so its shared item methods send CB_* messages.
const ItemListMessages kComboBoxItemMessages{CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                           CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL, CB_GETLBTEXT, CB_GETLBTEXTLEN,
                                           CB_GETITEMDATA, CB_SETITEMDATA, CB_FINDSTRING, CB_FINDSTRINGEXACT,
                                           CB_SELECTSTRING, CB_GETITEMHEIGHT, CB_SETITEMHEIGHT};
}  // namespace

IMPLEMENT_DYNAMIC(CComboBox, CItemList)

CComboBox::CComboBox() : CItemList(kComboBoxItemMessages) {}
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", "", style, rect, parent, id);
}
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
void CComboBox::GetDroppedControlRect(RECT* rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect)); }
BOOL CComboBox::LimitText(int count) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(count))); }

}  // namespace platform
