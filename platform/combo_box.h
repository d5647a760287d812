#pragma once
// The window class "COMBOBOX", drawn by the layer: a drop-down list
// (CBS_DROPDOWNLIST: the face shows the selection), a drop-down (CBS_DROPDOWN:
// an edit field in the face) or a simple combo box (CBS_SIMPLE: the field
// over a list that always shows). A drop-down's button drops a list of the
// layer's "LISTBOX" class under it, as a popup window that holds the items
// (sorted with CBS_SORT, owner-drawn with CBS_OWNERDRAWFIXED: the combo box's
// parent draws the items and the face through WM_DRAWITEM with ODT_COMBOBOX).
// The height given at creation is the face and the list together; a
// drop-down keeps the face's height. The combo box keeps the focus and the
// mouse while the list shows: a click on the button or F4 drops and closes
// it, the arrows move the selection (CBN_SELCHANGE), releasing the button on
// an item or Return chooses it (CBN_SELENDOK, CBN_CLOSEUP, then
// CBN_SELCHANGE when it changed), Escape or a click elsewhere cancels
// (CBN_SELENDCANCEL, CBN_CLOSEUP). In a field the arrows and pages, F4 and
// Alt+arrows are the combo box's keys. A simple combo box's list is a child
// window (id 1000) that keeps its height: a click or the field's arrows
// select (CBN_SELCHANGE, the item's text in the field), a double click sends
// CBN_DBLCLK, typed text selects the first item it begins without a
// notification, the focus stays in the field and nothing drops.
// CB_SETCURSEL selects without notifying. The window text is the face's
// text. CComboBox wraps it (its items as CItemList).
#include <string>

#include "control_messages.h"
#include "item_list.h"

namespace platform {

class CComboBox : public CItemList {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox();
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetLBText(int index, LPSTR buffer) const { return ItemText(index, buffer); }
  void GetLBText(int index, std::string& text) const { ItemText(index, text); }
  int GetLBTextLen(int index) const { return ItemTextLen(index); }
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(RECT* rect) const;
  BOOL LimitText(int count);
};

}  // namespace platform
