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
// the selection in view. CListBox wraps it.
#include <string>

#include "control_messages.h"
#include "cwnd.h"

namespace platform {

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetText(int index, LPSTR buffer) const;
  void GetText(int index, std::string& text) const;
  int GetTextLen(int index) const;
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);
  int FindString(int startAfter, LPCSTR prefix) const;
  int FindStringExact(int startAfter, LPCSTR text) const;
  int SelectString(int startAfter, LPCSTR prefix);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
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

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return platform::SendMessage(m_hWnd, message, wParam, lParam);
  }
};

}  // namespace platform
