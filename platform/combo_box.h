#pragma once
// The window class "COMBOBOX", drawn by the layer: a drop-down list
// (CBS_DROPDOWNLIST: the face shows the selection) or a drop-down
// (CBS_DROPDOWN: an edit field in the face), with a button that drops a list
// of the layer's "LISTBOX" class under it, as a popup window that holds the
// items (sorted with CBS_SORT, owner-drawn with CBS_OWNERDRAWFIXED: the
// combo box's parent draws the items and the face through WM_DRAWITEM with
// ODT_COMBOBOX). The height given at creation is the face and the dropped
// list together; the window keeps the face's height. The combo box keeps the
// focus and the mouse while the list shows: a click on the button or F4
// drops and closes it, the arrows move the selection (CBN_SELCHANGE),
// releasing the button on an item or Return chooses it (CBN_SELENDOK,
// CBN_CLOSEUP, then CBN_SELCHANGE when it changed), Escape or a click
// elsewhere cancels (CBN_SELENDCANCEL, CBN_CLOSEUP). CB_SETCURSEL selects
// without notifying. The window text is the face's text. CComboBox wraps it (its items as
// CItemList).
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
