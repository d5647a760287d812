/*
 * Implements the LISTBOX control class as a window procedure whose per-window data is a ListState
 * kept in a map keyed by the HWND, made on first lookup and erased at WM_NCDESTROY. ListProc turns
 * mouse, key, focus and LB_ messages into edits of that state through small helpers and then asks
 * for a redraw; Paint reads the state back, drawing items itself or asking the parent with
 * WM_DRAWITEM. A single-selection list keeps its choice in selection, while a list of several
 * selections keeps a flag per item plus a caret and an anchor. CListBox sends the LB_ messages,
 * using kListBoxItemMessages for the calls it shares with other item controls.
 */
#include "list_box.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "control_paint.h"
#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

// The selected flag is read only in lists of several selections; a single-selection list uses
// ListState::selection instead.
struct Item {
  std::string text;
  uintptr_t data = 0;
  bool selected = false;  // in a list of several selections
};

// selection, caret and anchor are item indexes, or -1 for none; top is the first item shown.
// changedByPress records whether a press or drag in a list of several selections altered anything,
// so that WM_LBUTTONUP knows whether to notify.
struct ListState {
  std::vector<Item> items;
  int selection = -1;
  int top = 0;
  int itemHeight = 0;
  int horizontalExtent = 0;  // the width the items may scroll sideways over (kept; no scroll bar is drawn)
  int pressedAt = -1;  // the selection when the button went down
  int caret = -1;      // the item with the focus, in a list of several selections
  int anchor = -1;     // where an extended selection is made from
  bool changedByPress = false;
};

// operator[] on this map makes a default ListState for a window seen for the first time, so every
// message finds state.
std::map<HWND, ListState>& Lists() {
  static std::map<HWND, ListState> lists;
  return lists;
}

bool Notifies(HWND w) { return w->style & LBS_NOTIFY; }
bool Multi(HWND w) { return w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL); }
bool Extended(HWND w) { return w->style & LBS_EXTENDEDSEL; }
// In a list of several selections, i must be a valid index because the item vector is read
// directly.
bool IsSelected(HWND w, const ListState& s, int i) { return Multi(w) ? s.items[static_cast<size_t>(i)].selected : i == s.selection; }
int FocusItem(HWND w, const ListState& s) { return Multi(w) ? s.caret : s.selection; }
bool OwnerDrawn(HWND w) { return w->style & LBS_OWNERDRAWFIXED; }
int Border(HWND w) { return internal::ControlBorder(w); }
// How many whole items fit in the client height inside the borders, never less than 1. Height 100,
// border 2 and item height 16 give (100 - 4) / 16 = 6.
int Visible(HWND w, const ListState& s) {
  return std::max(1, (w->rect.height() - 2 * Border(w)) / std::max(1, s.itemHeight));
}
// WPARAM is unsigned, so an index of -1 becomes a huge value and fails this test too.
bool Valid(const ListState& s, WPARAM index) { return index < s.items.size(); }

// The height of a text line in the font the control paints with, measured on a DC prepared the
// same way Paint prepares it.
int TextHeight(HWND w) {
  HDC dc = GetDC(w);
  internal::PrepareControlDC(w, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(w, dc);
  return tm.tmHeight;
}

void Redraw(HWND w) { InvalidateRect(w, nullptr, TRUE); }

// Scrolls so that the item shows.
void Reveal(HWND w, ListState& s, int index) {
  if (index < 0) return;
  if (index < s.top) s.top = index;
  // With top 0, 6 visible rows and index 8, top becomes 3 so that rows 3 to 8 show.
  if (index >= s.top + Visible(w, s)) s.top = index - Visible(w, s) + 1;
}

// An index past the end is pulled back to the last item, so in an empty list any index becomes -1
// and clears the selection; Reveal ignores negative indexes.
void Select(HWND w, ListState& s, int index) {
  if (index >= static_cast<int>(s.items.size())) index = static_cast<int>(s.items.size()) - 1;
  s.selection = index;
  Reveal(w, s, index);
  Redraw(w);
}

// A null text is stored as empty, and an out-of-range index appends. In an LBS_SORT list only
// appends are placed in order: upper_bound with a case-insensitive compare puts the item after any
// equal ones, so adding "beta" to {"Alpha", "Beta", "gamma"} gives index 2. An explicit index
// inside the list is kept even when the list is sorted.
int Insert(HWND w, ListState& s, int index, LPCSTR text) {
  std::string t = text ? text : "";
  if (index < 0 || index > static_cast<int>(s.items.size())) index = static_cast<int>(s.items.size());
  if ((w->style & LBS_SORT) && index == static_cast<int>(s.items.size()))
    index = static_cast<int>(std::upper_bound(s.items.begin(), s.items.end(), t,
                                              [](const std::string& a, const Item& b) {
                                                return strcasecmp(a.c_str(), b.text.c_str()) < 0;
                                              }) -
                             s.items.begin());
  s.items.insert(s.items.begin() + index, Item{t, 0, false});
  // The selection and caret at or after the insertion point move down one so they stay on the same
  // item.
  if (s.selection >= index) ++s.selection;
  if (s.caret >= index) ++s.caret;
  Redraw(w);
  return index;
}

// The first item after startAfter (wrapping round) whose text starts with, or is, the text.
LRESULT Find(const ListState& s, WPARAM startAfter, LPCSTR text, bool exact) {
  int n = static_cast<int>(s.items.size());
  if (!text || n == 0) return LB_ERR;
  // startAfter arrives as WPARAM and is read back as signed, so -1 begins at item 0; any value
  // outside -1..n-1 also starts from the beginning.
  int start = static_cast<int>(static_cast<intptr_t>(startAfter));
  if (start < -1 || start >= n) start = -1;
  size_t len = std::strlen(text);
  // Each item is visited once: with n 4 and start 2 the loop checks 3, 0, 1, 2.
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const std::string& t = s.items[static_cast<size_t>(i)].text;
    // Both comparisons ignore case; the prefix match compares only strlen(text) characters, so an
    // empty text matches the first item checked.
    if (exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, len) == 0) return i;
  }
  return LB_ERR;
}

RECT ItemRect(HWND w, const ListState& s, int index) {
  // Rows are placed relative to top, so items above top get a negative y.
  int b = Border(w), y = b + (index - s.top) * s.itemHeight;
  return RECT{b, y, w->rect.width() - b, y + s.itemHeight};
}

void Paint(HWND w, HDC dc) {
  ListState& s = Lists()[w];
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH back = internal::PrepareControlDC(w, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  FillRect(dc, &rc, back);
  // Draws from top through one partly shown row past the visible count, stopping at the last item.
  int last = std::min(static_cast<int>(s.items.size()), s.top + Visible(w, s) + 1);
  for (int i = s.top; i < last; ++i) {
    RECT r = ItemRect(w, s, i);
    // The focus rectangle shows only while the control itself has the keyboard focus.
    bool selected = IsSelected(w, s, i), focused = i == FocusItem(w, s) && GetFocus() == w;
    // An owner-drawn list hands each row to the parent in full: its rectangle, its selected and
    // focus state and its item data, but not its text.
    if (OwnerDrawn(w)) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_LISTBOX;
      dis.CtlID = static_cast<UINT>(w->id);
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0);
      dis.hwndItem = w;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = s.items[static_cast<size_t>(i)].data;
      SendMessage(GetParent(w), WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT text{r.left + 2, r.top, r.right, r.bottom};
    DrawText(dc, s.items[static_cast<size_t>(i)].text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    if (focused) DrawFocusRect(dc, &r);
  }
  internal::DrawControlBorder(w, dc, rc);
}

int IndexAt(HWND w, const ListState& s, int y) {
  int i = s.top + (y - Border(w)) / std::max(1, s.itemHeight);
  // Returns -1 for a y above the inner area or for a row past the last item.
  return y < Border(w) || i >= static_cast<int>(s.items.size()) ? -1 : i;
}

// The item a key moves to from `from` (-1: not a moving key).
int KeyTarget(HWND w, const ListState& s, WPARAM key, int from) {
  int n = static_cast<int>(s.items.size()), page = Visible(w, s), next = from;
  switch (key) {
    case VK_UP: next = from - 1; break;
    case VK_DOWN: next = from + 1; break;
    case VK_PRIOR: next = from - page + 1; break;
    case VK_NEXT: next = from + page - 1; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    default: return -1;
  }
  return n == 0 ? -1 : std::clamp(next, 0, n - 1);
}

// Selects the items from a to b (either way round) and no others; true when that changed something.
bool SelectOnly(ListState& s, int a, int b) {
  bool changed = false;
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    bool on = i >= std::min(a, b) && i <= std::max(a, b);
    // The changed flag lets a drag notify only when the set of selected items actually differs.
    changed |= s.items[static_cast<size_t>(i)].selected != on;
    s.items[static_cast<size_t>(i)].selected = on;
  }
  return changed;
}

// A first index outside the list fails. A last index past the end is cut to the last item, and a
// last below first changes nothing but still succeeds.
bool SetRange(ListState& s, int first, int last, bool on) {
  int n = static_cast<int>(s.items.size());
  if (first < 0 || first >= n) return false;
  for (int i = first; i <= std::min(last, n - 1); ++i) s.items[static_cast<size_t>(i)].selected = on;
  return true;
}

void Toggle(ListState& s, int i) { s.items[static_cast<size_t>(i)].selected = !s.items[static_cast<size_t>(i)].selected; }

// Moves from the focus item. A single-selection list moves its selection; a list of several
// selections moves its caret.
void MoveByKey(HWND w, ListState& s, WPARAM key) {
  int next = KeyTarget(w, s, key, FocusItem(w, s));
  if (next < 0 || next == FocusItem(w, s)) return;
  if (!Multi(w)) {
    Select(w, s, next);
  } else {
    s.caret = next;
    if (Extended(w)) {
      // The sign bit of GetKeyState is the down flag, so >= 0 means Shift is up; the anchor then
      // moves to the new item, and it also does when no anchor exists yet.
      if (GetKeyState(VK_SHIFT) >= 0 || s.anchor < 0) s.anchor = next;
      SelectOnly(s, s.anchor, next);
    }
    Reveal(w, s, next);
    Redraw(w);
    if (!Extended(w)) return;  // a plain list of several selections moves only its focus
  }
  // Key moves notify at once, not when the key is released.
  if (Notifies(w)) internal::NotifyParent(w, LBN_SELCHANGE);
}

// A press on an item of a list of several selections: toggles it, or (extended)
// selects it alone, with Shift the run from the anchor, with Ctrl toggles it.
void PressMulti(HWND w, ListState& s, int i, WPARAM keys) {
  if (!Extended(w) || (keys & MK_CONTROL)) {
    Toggle(s, i);
    s.anchor = i;
  } else {
    if (!(keys & MK_SHIFT) || s.anchor < 0) s.anchor = i;
    SelectOnly(s, s.anchor, i);
  }
  s.caret = i;
  // Any press is counted as a change, which makes the release send LBN_SELCHANGE.
  s.changedByPress = true;
  Reveal(w, s, i);
  Redraw(w);
}

LRESULT ListProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages go to the shared handler first; a new font re-measures the item height unless
  // the list is owner-drawn, where the parent set the height.
  if (internal::HandleFontMessage(w, message, wParam, lParam, &result)) {
    if (message == WM_SETFONT && !OwnerDrawn(w)) Lists()[w].itemHeight = TextHeight(w);
    return result;
  }
  ListState& s = Lists()[w];
  switch (message) {
    case WM_CREATE:
      // The parent may replace the suggested height in WM_MEASUREITEM; anything below 1 becomes 1.
      s.itemHeight = TextHeight(w);
      if (OwnerDrawn(w)) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(w->id);
        mis.itemHeight = static_cast<UINT>(s.itemHeight);
        SendMessage(GetParent(w), WM_MEASUREITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&mis));
        s.itemHeight = std::max(1, static_cast<int>(mis.itemHeight));
      }
      return 0;
    // Erasing here releases the state; a later message for the same handle would get a fresh,
    // empty one through Lists()[w].
    case WM_NCDESTROY: Lists().erase(w); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Reports the background as erased; Paint fills it itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_LBUTTONDOWN: {
      SetFocus(w);
      SetCapture(w);
      // Remembers the selection before the press so the release can tell whether it changed.
      s.pressedAt = s.selection;
      s.changedByPress = false;
      int i = IndexAt(w, s, GET_Y_LPARAM(lParam));
      if (i >= 0 && Multi(w)) PressMulti(w, s, i, wParam);
      else if (i >= 0) Select(w, s, i);
      return 0;
    }
    case WM_MOUSEMOVE:
      // While the button is held, an extended list extends the run from the anchor to the row
      // under the pointer and a single-selection list follows the pointer; a plain list of several
      // selections ignores the drag.
      if (GetCapture() == w) {
        int i = IndexAt(w, s, GET_Y_LPARAM(lParam));
        if (i >= 0 && Extended(w) && i != s.caret) {
          s.changedByPress |= SelectOnly(s, s.anchor, i);
          s.caret = i;
          Reveal(w, s, i);
          Redraw(w);
        } else if (i >= 0 && !Multi(w) && i != s.selection) {
          Select(w, s, i);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() != w) return 0;
      ReleaseCapture();
      // A list of several selections notifies if the press or drag changed anything, and a
      // single-selection list if its selection differs from before the press.
      if (Notifies(w) && (Multi(w) ? s.changedByPress : s.selection != s.pressedAt))
        internal::NotifyParent(w, LBN_SELCHANGE);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Notifies(w) && IndexAt(w, s, GET_Y_LPARAM(lParam)) >= 0) internal::NotifyParent(w, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN:
      // Space toggles the caret item only in a plain list of several selections; other keys go to
      // MoveByKey, which ignores keys that do not move.
      if (wParam == VK_SPACE && Multi(w) && !Extended(w) && s.caret >= 0) {
        Toggle(s, s.caret);
        Redraw(w);
        if (Notifies(w)) internal::NotifyParent(w, LBN_SELCHANGE);
        return 0;
      }
      MoveByKey(w, s, wParam);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Redraw(w);
      if (Notifies(w)) internal::NotifyParent(w, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case LB_ADDSTRING: return Insert(w, s, -1, reinterpret_cast<LPCSTR>(lParam));
    case LB_INSERTSTRING:
      return Insert(w, s, static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<LPCSTR>(lParam));
    case LB_DELETESTRING: {
      if (!Valid(s, wParam)) return LB_ERR;
      int i = static_cast<int>(wParam);
      s.items.erase(s.items.begin() + i);
      // Deleting the selected item leaves no selection, while a selection below the deleted item
      // moves up one so it stays on the same item.
      if (s.selection == i) s.selection = -1;
      else if (s.selection > i) --s.selection;
      // The caret is clamped to the new last item and an anchor past the end is cleared; the
      // result is the new count.
      if (s.caret >= static_cast<int>(s.items.size())) s.caret = static_cast<int>(s.items.size()) - 1;
      if (s.anchor >= static_cast<int>(s.items.size())) s.anchor = -1;
      s.top = std::clamp(s.top, 0, std::max(0, static_cast<int>(s.items.size()) - 1));
      Redraw(w);
      return static_cast<LRESULT>(s.items.size());
    }
    case LB_RESETCONTENT:
      s.items.clear();
      s.selection = s.caret = s.anchor = -1;
      s.top = 0;
      Redraw(w);
      return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(s.items.size());
    // In a list of several selections this is the caret, which need not be selected.
    case LB_GETCURSEL: return FocusItem(w, s);
    case LB_SETCURSEL: {
      int i = static_cast<int>(static_cast<intptr_t>(wParam));
      // Lists of several selections refuse LB_SETCURSEL; in a single-selection list, -1 clears the
      // selection.
      if (Multi(w) || (i != -1 && !Valid(s, wParam))) return LB_ERR;
      Select(w, s, i);
      return i;
    }
    case LB_GETSEL: return Valid(s, wParam) ? static_cast<LRESULT>(IsSelected(w, s, static_cast<int>(wParam))) : LB_ERR;
    case LB_SETSEL: {
      // The index comes in LPARAM and the on/off flag in WPARAM; index -1 sets every item.
      int i = static_cast<int>(lParam);
      if (!Multi(w) || (i != -1 && !Valid(s, static_cast<WPARAM>(lParam)))) return LB_ERR;
      if (i == -1) SetRange(s, 0, static_cast<int>(s.items.size()) - 1, wParam != 0);
      else s.items[static_cast<size_t>(i)].selected = wParam != 0;
      Redraw(w);
      return LB_OKAY;
    }
    case LB_SELITEMRANGE:
      // first and last come in the low and high words of LPARAM, so only indexes 0..65535 fit.
      if (!Multi(w) || !SetRange(s, LOWORD(lParam), HIWORD(lParam), wParam != 0)) return LB_ERR;
      Redraw(w);
      return LB_OKAY;
    case LB_SELITEMRANGEEX: {  // first after last: the range is taken off
      int first = static_cast<int>(static_cast<intptr_t>(wParam)), last = static_cast<int>(lParam);
      // wParam 5 with lParam 2 clears items 2 to 5, while wParam 2 with lParam 5 selects them.
      if (!Multi(w) || !SetRange(s, std::min(first, last), std::max(first, last), first <= last)) return LB_ERR;
      Redraw(w);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT:
      if (!Multi(w)) return LB_ERR;
      return std::count_if(s.items.begin(), s.items.end(), [](const Item& item) { return item.selected; });
    case LB_GETSELITEMS: {
      // Writes at most wParam indexes, in ascending order, into the caller's int array and returns
      // how many it wrote.
      if (!Multi(w) || !lParam) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int filled = 0;
      for (int i = 0; i < static_cast<int>(s.items.size()) && filled < static_cast<int>(wParam); ++i)
        if (s.items[static_cast<size_t>(i)].selected) out[filled++] = i;
      return filled;
    }
    case LB_SETCARETINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      // A single-selection list accepts a valid index but keeps no separate caret.
      if (!Multi(w)) return LB_OKAY;
      s.caret = static_cast<int>(wParam);
      Reveal(w, s, s.caret);
      Redraw(w);
      return LB_OKAY;
    case LB_GETCARETINDEX: return FocusItem(w, s);
    case LB_SETANCHORINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s.anchor = static_cast<int>(wParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return s.anchor;
    case LB_GETTEXTLEN: return Valid(s, wParam) ? static_cast<LRESULT>(s.items[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      const std::string& t = s.items[wParam].text;
      std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);  // the caller's buffer holds LB_GETTEXTLEN + 1
      return static_cast<LRESULT>(t.size());
    }
    case LB_GETITEMDATA: return Valid(s, wParam) ? static_cast<LRESULT>(s.items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(s, wParam)) return LB_ERR;
      s.items[wParam].data = static_cast<uintptr_t>(lParam);
      return LB_OKAY;
    case LB_FINDSTRING: return Find(s, wParam, reinterpret_cast<LPCSTR>(lParam), false);
    case LB_FINDSTRINGEXACT: return Find(s, wParam, reinterpret_cast<LPCSTR>(lParam), true);
    case LB_SELECTSTRING: {
      if (Multi(w)) return LB_ERR;
      LRESULT i = Find(s, wParam, reinterpret_cast<LPCSTR>(lParam), false);
      if (i != LB_ERR) Select(w, s, static_cast<int>(i));
      return i;
    }
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
      if (!Valid(s, wParam)) return LB_ERR;
      s.top = static_cast<int>(wParam);
      Redraw(w);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return s.itemHeight;
    case LB_SETITEMHEIGHT:
      // Only the low word counts, and heights 1..255 are accepted; the index in wParam is not read
      // because all items share one height.
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      s.itemHeight = LOWORD(lParam);
      Redraw(w);
      return LB_OKAY;
    case LB_GETHORIZONTALEXTENT: return s.horizontalExtent;
    // The extent is only stored, and the result is 0.
    case LB_SETHORIZONTALEXTENT: s.horizontalExtent = static_cast<int>(wParam); return 0;
    case LB_GETITEMRECT:
      if (!Valid(s, wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(w, s, static_cast<int>(wParam));
      return LB_OKAY;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
// Makes "LISTBOX" available as a class name for CWnd::Create, with ListProc as its procedure.
void RegisterListBoxClass() { RegisterControlClass("LISTBOX", ListProc); }
}  // namespace internal

namespace {
// The list box's numbers for CItemList's shared calls, kept at namespace scope so the reference
// CItemList holds stays valid.
const ItemListMessages kListBoxItemMessages{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                          LB_GETCOUNT, LB_GETCURSEL, LB_SETCURSEL, LB_GETTEXT, LB_GETTEXTLEN,
                                          LB_GETITEMDATA, LB_SETITEMDATA, LB_FINDSTRING, LB_FINDSTRINGEXACT,
                                          LB_SELECTSTRING, LB_GETITEMHEIGHT, LB_SETITEMHEIGHT};
}  // namespace

IMPLEMENT_DYNAMIC(CListBox, CItemList)

CListBox::CListBox() : CItemList(kListBoxItemMessages) {}
BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", "", style, rect, parent, id);
}
int CListBox::GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
int CListBox::GetItemRect(int index, RECT* rect) const {
  return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListBox::SetSel(int index, BOOL select) {
  // The select flag goes in WPARAM and the index in LPARAM, which is how the LB_SETSEL handler
  // reads them.
  return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index));
}
int CListBox::GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
int CListBox::GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int maxItems, int* items) const {
  return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maxItems), reinterpret_cast<LPARAM>(items)));
}
int CListBox::SelItemRange(BOOL select, int first, int last) {
  // MAKELPARAM packs first into the low word and last into the high word.
  return static_cast<int>(SendMessage(LB_SELITEMRANGE, static_cast<WPARAM>(select), MAKELPARAM(first, last)));
}
int CListBox::SetCaretIndex(int index, BOOL scroll) {
  return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
void CListBox::SetAnchorIndex(int index) { SendMessage(LB_SETANCHORINDEX, static_cast<WPARAM>(index)); }
int CListBox::GetAnchorIndex() const { return static_cast<int>(SendMessage(LB_GETANCHORINDEX)); }

}  // namespace platform

