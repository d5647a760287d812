#pragma once
// CItemList: what a list box and a combo box share as wrappers (strings, item
// data, the selection, finding and item heights), each call sent as the
// control's own message from a table of its numbers. CListBox and CComboBox
// derive from it and add their own.
#include <string>

#include "cwnd.h"

namespace platform {

// One control's numbers for the shared item messages.
struct ItemListMessages {
  UINT addString, insertString, deleteString, resetContent, getCount, getCurSel, setCurSel, getText, getTextLen,
      getItemData, setItemData, findString, findStringExact, selectString, getItemHeight, setItemHeight;
};

class CItemList : public CWnd {
  DECLARE_DYNAMIC(CItemList)

 public:
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);
  int FindString(int startAfter, LPCSTR prefix) const;
  int FindStringExact(int startAfter, LPCSTR text) const;
  int SelectString(int startAfter, LPCSTR prefix);
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);

 protected:
  explicit CItemList(const ItemListMessages& messages) : m_messages(messages) {}
  // An item's text (the wrappers name these GetText or GetLBText).
  int ItemText(int index, LPSTR buffer) const;
  void ItemText(int index, std::string& text) const;
  int ItemTextLen(int index) const;

 private:
  const ItemListMessages& m_messages;
};

}  // namespace platform
