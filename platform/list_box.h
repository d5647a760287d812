#pragma once
// The window class "LISTBOX", drawn by the layer: one selection or several
// (LBS_MULTIPLESEL: a click or Space toggles an item, the arrows move the
// focus; LBS_EXTENDEDSEL: a click or an arrow selects one item, with Shift
// the run from the anchor, a Ctrl+click toggles), sorted or in insertion order, strings with item data, owner-drawn items of one height
// (LBS_OWNERDRAWFIXED: WM_MEASUREITEM when made, WM_DRAWITEM per item). A
// click selects the item under it and, with LBS_NOTIFY, sends LBN_SELCHANGE
// when released (LBN_DBLCLK for a double click); the arrow, page, Home and
// End keys move the selection and notify at once. LB_SETCURSEL selects
// without notifying. The layer draws no scroll bar: the items scroll to keep
// the selection in view. CListBox wraps it (its items as CItemList).
#include <string>

#include "control_messages.h"
#include "item_list.h"

namespace platform {

class CListBox : public CItemList {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox();
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetText(int index, LPSTR buffer) const { return ItemText(index, buffer); }
  void GetText(int index, std::string& text) const { ItemText(index, text); }
  int GetTextLen(int index) const { return ItemTextLen(index); }
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetItemRect(int index, RECT* rect) const;
  // Lists of several selections (LBS_MULTIPLESEL, LBS_EXTENDEDSEL); index -1 is every item.
  int SetSel(int index, BOOL select = TRUE);
  int GetSel(int index) const;
  int GetSelCount() const;
  int GetSelItems(int maxItems, int* items) const;
  int SelItemRange(BOOL select, int first, int last);
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  int GetCaretIndex() const;
  void SetAnchorIndex(int index);
  int GetAnchorIndex() const;
};

}  // namespace platform
