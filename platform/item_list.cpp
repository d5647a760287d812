/*
 * Implements CItemList's calls by sending each one to the window as a message whose number comes
 * from the ItemListMessages table the derived class gave the constructor, so one body serves any
 * control that fills such a table. Pointer arguments are cast into LPARAM, and each result is cast
 * back from LRESULT. The table is held by reference, so it must outlive the object; CListBox
 * passes a constant at namespace scope.
 */
#include "item_list.h"

#include <algorithm>

namespace platform {

IMPLEMENT_DYNAMIC(CItemList, CWnd)

int CItemList::AddString(LPCSTR text) {
  // The result is whatever the control answers; the list box returns the index where the item
  // went, which in a sorted list is its sorted place.
  return static_cast<int>(SendMessage(m_messages.addString, 0, reinterpret_cast<LPARAM>(text)));
}
int CItemList::InsertString(int index, LPCSTR text) {
  return static_cast<int>(
      SendMessage(m_messages.insertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}
int CItemList::DeleteString(UINT index) { return static_cast<int>(SendMessage(m_messages.deleteString, index)); }
void CItemList::ResetContent() { SendMessage(m_messages.resetContent); }
int CItemList::GetCount() const { return static_cast<int>(SendMessage(m_messages.getCount)); }
int CItemList::GetCurSel() const { return static_cast<int>(SendMessage(m_messages.getCurSel)); }
int CItemList::SetCurSel(int index) {
  return static_cast<int>(SendMessage(m_messages.setCurSel, static_cast<WPARAM>(index)));
}
// The buffer must hold ItemTextLen(index) + 1 characters so the control can write the terminator.
int CItemList::ItemText(int index, LPSTR buffer) const {
  return static_cast<int>(SendMessage(m_messages.getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}
// Sizes the string one past the length so the control has room for its terminator, then trims it
// to the length. For a 5-character item: assign 6 zeros, the control copies 5 characters and the
// terminator, and resize leaves 5.
void CItemList::ItemText(int index, std::string& text) const {
  int len = ItemTextLen(index);
  text.assign(static_cast<size_t>(std::max(0, len)) + 1, '\0');
  // A negative length (an error such as a bad index) or a failed copy leaves an empty string.
  if (len < 0 || ItemText(index, text.data()) < 0) len = 0;
  text.resize(static_cast<size_t>(len));
}
int CItemList::ItemTextLen(int index) const {
  return static_cast<int>(SendMessage(m_messages.getTextLen, static_cast<WPARAM>(index)));
}
uintptr_t CItemList::GetItemData(int index) const {
  return static_cast<uintptr_t>(SendMessage(m_messages.getItemData, static_cast<WPARAM>(index)));
}
int CItemList::SetItemData(int index, uintptr_t data) {
  return static_cast<int>(SendMessage(m_messages.setItemData, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}
// For the list box, startAfter is the index after which the search begins and -1 searches from the
// first item; the search wraps round the end.
int CItemList::FindString(int startAfter, LPCSTR prefix) const {
  return static_cast<int>(
      SendMessage(m_messages.findString, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CItemList::FindStringExact(int startAfter, LPCSTR text) const {
  return static_cast<int>(
      SendMessage(m_messages.findStringExact, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CItemList::SelectString(int startAfter, LPCSTR prefix) {
  return static_cast<int>(
      SendMessage(m_messages.selectString, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CItemList::GetItemHeight(int index) const {
  return static_cast<int>(SendMessage(m_messages.getItemHeight, static_cast<WPARAM>(index)));
}
int CItemList::SetItemHeight(int index, UINT height) {
  // The height goes in the low word of LPARAM with zero in the high word; the list box reads only
  // LOWORD(lParam) and rejects 0 or anything above 255.
  return static_cast<int>(SendMessage(m_messages.setItemHeight, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
}

}  // namespace platform
