/*
 * Implements popup items backed by combo boxes. TListPopupItem keeps entry texts read from the
 * item data and loads them into the combo once its window exists. TMenuPopupItem adds an optional
 * label static, a value per entry, a title entry inserted at index 0 when the targets disagree,
 * and mixed marks on the entries involved. Loading notes each target's value or command through
 * NoteValue or SelectCommand, and then FinishLoad selects the entry. GetValue and GetCommand read
 * the selection back. Every combo operation does nothing when the combo has no window.
 */
#include "TMenuPopupItem.h"

#include <algorithm>

#include "DialogFlags.h"
#include "Menus.h"
#include "TMacControl.h"
#include "ZNException.h"

namespace {

// The title entry keeps at most 31 characters of the item's title.
constexpr int kTitleCapacity = 31;

// Guards every combo message: without a window, the calls below return early or report -1.
bool HasComboWindow(const TDialogItem& item) {
  return item.GetControl() != nullptr && item.GetControl()->GetSafeHwnd() != nullptr;
}

}  // namespace

void TListPopupItem::IListPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The texts are cleared before the base initialiser runs, because it reads the item data that
  // fills them.
  fEntryTexts.clear();
  IPopupItem(dialog, identifier, cursor);
  fHasValues = 1;
  // The rectangle form made its window before the entries were read.
  if (!fAttached) ControlCreated();
}

void TListPopupItem::ReadEntryTexts(TItemCursor& cursor) {
  const int16_t count = cursor.ReadShort();
  if (count < 0) Failure(0, 0);
  for (int16_t i = 0; i < count; ++i) {
    const Str255 text = cursor.ReadTitle();
    // Each entry text is cut to kMaxEntryText characters.
    fEntryTexts.emplace_back(text.Text(), static_cast<size_t>(std::min(text.Length(), kMaxEntryText)));
  }
}

void TListPopupItem::ReadData(TItemCursor& cursor) {
  TPopupItem::ReadData(cursor);
  if (!cursor.IsNull()) ReadEntryTexts(cursor);
}

void TListPopupItem::ControlCreated() {
  if (!HasComboWindow(*this)) return;
  for (const std::string& text : fEntryTexts)
    fControl->SendMessage(platform::CB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>(text.c_str()));
}

int16_t TListPopupItem::GetEntryCount() {
  if (!HasComboWindow(*this)) return -1;
  // The count includes the title entry while it is shown.
  return static_cast<int16_t>(fControl->SendMessage(platform::CB_GETCOUNT));
}

void TListPopupItem::GetItemText(int16_t n, Str255& text) {
  text = Str255();
  // An index out of range, or no window (a count of -1 rejects every index), leaves the text
  // empty.
  if (n < 0 || n >= GetEntryCount()) return;
  const auto length = fControl->SendMessage(platform::CB_GETLBTEXTLEN, static_cast<platform::WPARAM>(n));
  if (length < 0) return;
  // One extra byte holds the terminating null after the text's length.
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  fControl->SendMessage(platform::CB_GETLBTEXT, static_cast<platform::WPARAM>(n),
                        reinterpret_cast<platform::LPARAM>(buffer.data()));
  text.AssignCString(buffer.c_str());
}

void TListPopupItem::AddEntry(const Str255& text, int16_t mark) {
  if (!HasComboWindow(*this)) return;
  Str255 entry = text;
  // Mark 1 replaces a leading blank mark with the tick mark in place; otherwise it inserts "*" at
  // position 1. Any other mark adds the text unchanged.
  if (mark == 1) {
    if (entry.Text()[0] == TMenuPopupItem::kBlankMark) *entry.CharPtr(1) = TMenuPopupItem::kTickMark;
    else entry.InsertC("*", 1);
  }
  fControl->SendMessage(platform::CB_ADDSTRING, 0, reinterpret_cast<platform::LPARAM>(entry.Text()));
}

void TListPopupItem::ResetEntries() {
  if (HasComboWindow(*this)) fControl->SendMessage(platform::CB_RESETCONTENT);
}

void TListPopupItem::InsertEntry(const Str255& text, int16_t n) {
  // Empty texts are never inserted.
  if (text.IsEmpty() || !HasComboWindow(*this)) return;
  fControl->SendMessage(platform::CB_INSERTSTRING, static_cast<platform::WPARAM>(n),
                        reinterpret_cast<platform::LPARAM>(text.Text()));
}

void TListPopupItem::ReplaceEntry(int16_t index, const Str255& text) {
  if (!HasComboWindow(*this)) return;
  // Replacing deletes the entry and inserts the new text at the same index, so the count stays the
  // same.
  fControl->SendMessage(platform::CB_DELETESTRING, static_cast<platform::WPARAM>(index));
  fControl->SendMessage(platform::CB_INSERTSTRING, static_cast<platform::WPARAM>(index),
                        reinterpret_cast<platform::LPARAM>(text.Text()));
}

TMenuPopupItem::~TMenuPopupItem() {
  // A title entry that is still shown is removed from the combo, and the owned label is deleted
  // after its pointer is cleared.
  if (fTitleShown && HasComboWindow(*this)) fControl->SendMessage(platform::CB_DELETESTRING, 0);
  if (TDummyStatic* label = fLabel) {
    fLabel = nullptr;
    delete label;
  }
}

void TMenuPopupItem::IMenuPopupItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The state is reset before IListPopupItem, which reads the item data and entry values. The
  // title is copied only after the base initialiser has run.
  fCurrentChoice = kNoValue;
  fHasTitle = fTitleShown = 0;
  fForeColour = 0;
  fBackColour = 0xFFFFFFFF;
  fLabelTextPending = 1;
  fSelector = 0;
  fEntryValues.clear();
  IListPopupItem(dialog, identifier, cursor);
  fTitleText = fTitle.Copy(1, kTitleCapacity);
  fHasTitle = fTitleText.IsEmpty() ? 0 : 1;
}

void TMenuPopupItem::ReadLabelRecord(platform::CWnd* dialog, TItemCursor& cursor, bool attached) {
  // In format 2, a label record precedes the popup's own record.
  const TItemRecord record = ReadItemRecord(cursor);
  fLabelControlId = static_cast<int16_t>(record.controlId);
  // An attached label wraps the existing control by id and keeps its text. Otherwise the label is
  // made from the record's bounds, converted from dialog units, and FinishLoad sets its text
  // later.
  if (attached) {
    fLabelTextPending = 0;
    fLabel = new TDummyStatic(dialog, record.controlId, this);
    return;
  }
  fLabelText = record.title;
  ZN_CRect pixels = record.bounds;
  DialogUnitsToPixels(dialog, pixels);
  fLabel = new TDummyStatic(dialog, this, "", pixels.left, pixels.top, static_cast<int16_t>(pixels.right - pixels.left),
                            static_cast<int16_t>(pixels.bottom - pixels.top));
  fLabel->SetStyle(record.style);
  fLabel->Create();
}

void TMenuPopupItem::CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  // Only formats 1 and 2 are accepted. The base always gets format 1 because the label record has
  // already been consumed.
  if (format != 1 && format != 2) Failure(0, 0);
  if (format == 2) ReadLabelRecord(dialog, cursor, false);
  TListPopupItem::CreateControl(dialog, 1, cursor);
}

void TMenuPopupItem::AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  if (format != 1 && format != 2) Failure(0, 0);
  if (format == 2) ReadLabelRecord(dialog, cursor, true);
  TListPopupItem::AttachControl(dialog, 1, cursor);
}

void TMenuPopupItem::CreateWindow() {
  // The label's window is made before the popup's own window if it does not exist yet.
  if (fLabel != nullptr && fLabel->GetSafeHwnd() == nullptr) fLabel->Create();
  TListPopupItem::CreateWindow();
}

void TMenuPopupItem::ReadData(TItemCursor& cursor) {
  TListPopupItem::ReadData(cursor);
  if (cursor.IsNull()) return;
  // One value is read per entry text, so values and texts share indexes.
  for (size_t i = 0; i < fEntryTexts.size(); ++i) fEntryValues.push_back(cursor.ReadShort());
}

void TMenuPopupItem::Show(int16_t shown) {
  // The label follows only changes of the shown state to 0 or 1.
  if (shown != fShown && (shown == 0 || shown == 1) && fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr)
    fLabel->ShowWindow(shown == 1 ? platform::SW_SHOW : platform::SW_HIDE);
  TListPopupItem::Show(shown);
}

void TMenuPopupItem::ForgetControl(platform::CWnd* window) {
  // The label pointer is dropped when its window is handed back, so the destructor will not delete
  // it.
  if (window == fLabel) fLabel = nullptr;
}

void TMenuPopupItem::ShowTitleEntry(int16_t show) {
  // Does nothing without a title, when the title is already in the requested state, or without a
  // window. Showing the title shifts every entry down by one, which is why callers add
  // TitleOffset() to entry indexes.
  if (!fHasTitle || show == fTitleShown || !HasComboWindow(*this)) return;
  if (show) fControl->SendMessage(platform::CB_INSERTSTRING, 0, reinterpret_cast<platform::LPARAM>(fTitleText.Text()));
  else fControl->SendMessage(platform::CB_DELETESTRING, 0);
  fTitleShown = show;
}

void TMenuPopupItem::MarkComboEntry(int16_t index) {
  Str255 text;
  GetItemText(index, text);
  if (text.IsEmpty()) return;
  const auto first = static_cast<unsigned char>(text.Text()[0]);
  // Only entries that begin with the blank, tick or special mark have their first character
  // replaced by the mixed mark.
  if (first != kBlankMark && first != kTickMark && first != kSpecialMark) return;
  *text.CharPtr(1) = kMixedMark;
  ReplaceEntry(index, text);
}

void TMenuPopupItem::MarkEntries(int16_t n) {
  // Both the choice noted earlier and the new one are marked.
  if (fCurrentChoice >= 0) MarkComboEntry(static_cast<int16_t>(fCurrentChoice + TitleOffset()));
  MarkComboEntry(static_cast<int16_t>(n + TitleOffset()));
}

// Only a leading mark is removed: a hyphen inside an entry's own text stays.
void TMenuPopupItem::ClearMarks() {
  // The title is removed first, so that loop indexes are entry indexes again.
  ShowTitleEntry(0);
  const int16_t count = GetEntryCount();
  for (int16_t i = 0; i < count; ++i) {
    Str255 text;
    GetItemText(i, text);
    if (text.IsEmpty() || text.Text()[0] != kMixedMark) continue;
    text.Delete(1, 1);
    ReplaceEntry(i, text);
  }
  fCurrentChoice = kNoValue;
}

// The first noted index becomes the choice, and the same index noted again changes nothing. A
// different index shows the title (only on the first disagreement), marks both entries and makes
// the choice kMixedValues. For example, notes 2, 2, 5 leave entries 2 and 5 marked and the title
// shown.
void TMenuPopupItem::NoteValueIndex(int16_t n) {
  if (fCurrentChoice == kNoValue) {
    fCurrentChoice = n;
    return;
  }
  if (n == fCurrentChoice) return;
  if (fCurrentChoice != kMixedValues) ShowTitleEntry(1);
  MarkEntries(n);
  fCurrentChoice = kMixedValues;
}

void TMenuPopupItem::SelectEntry(int16_t n) {
  if (!HasComboWindow(*this)) return;
  // With a title, any index below 1 selects index 0, which is the title entry.
  if (fHasTitle && n < 1) n = 0;
  fControl->SendMessage(platform::CB_SETCURSEL, static_cast<platform::WPARAM>(n));
}

void TMenuPopupItem::FinishLoad(int16_t enabled, bool redraw) {
  TDialogBusy busy;
  // With nothing noted, the first combo entry is selected.
  SelectEntry(fCurrentChoice == kNoValue ? 0 : fCurrentChoice);
  // The label's text is applied once, only for a label that was made from its record.
  if (fLabelTextPending && fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr) {
    fLabel->SetWindowText(fLabelText.Text());
    fLabelTextPending = 0;
  }
  if (enabled != fEnabled) {
    SetEnabled(enabled, 0);
    if (fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr) fLabel->EnableWindow(enabled != 0);
  }
  // The inactive state is set to the opposite of enabled, and only when it does not already match.
  if (fInactive == enabled) SetInactive(enabled == 0, redraw);
}

bool TMenuPopupItem::GetChoice(int16_t* n) {
  const int16_t selected =
      HasComboWindow(*this) ? static_cast<int16_t>(fControl->SendMessage(platform::CB_GETCURSEL)) : -1;
  *n = static_cast<int16_t>(selected - TitleOffset());
  // With the title shown, only a selection other than the title counts. Otherwise any selection
  // that differs from the noted choice counts.
  if (fTitleShown) return selected > 0;
  return selected >= 0 && selected != fCurrentChoice;
}

void TMenuPopupItem::SelectCommand(int16_t command) {
  int16_t menu = 0, item = 0;
  // Only commands of this item's menu are noted. Menu items count from 1 and entries from 0, and
  // GetCommand adds the 1 back.
  CommandToMenuItem(command, menu, item);
  if (menu == fMenuId) NoteValueIndex(static_cast<int16_t>(item - 1));
}

bool TMenuPopupItem::GetCommand(int16_t* command) {
  int16_t n = 0;
  if (!GetChoice(&n)) return false;
  *command = CommandFromMenuItem(fMenuId, static_cast<int16_t>(n + 1));
  return true;
}

void TMenuPopupItem::NoteValue(int16_t value) { NoteValueIndex(IndexOfValue(value)); }

bool TMenuPopupItem::GetValue(int16_t* value) {
  int16_t n = 0;
  if (!GetChoice(&n)) return false;
  *value = ValueOfIndex(n);
  return true;
}

int16_t TMenuPopupItem::ValueOfIndex(int16_t n) {
  // Returns 0 when the item has no values or the index has no value.
  if (!fHasValues || n < 0 || static_cast<size_t>(n) >= fEntryValues.size()) return 0;
  return fEntryValues[static_cast<size_t>(n)];
}

int16_t TMenuPopupItem::IndexOfValue(int16_t value) {
  const auto it = std::find(fEntryValues.begin(), fEntryValues.end(), value);
  // A value not in the list maps to index 0.
  return it == fEntryValues.end() ? 0 : static_cast<int16_t>(it - fEntryValues.begin());
}

void TPopupPropertyItem::IPopupPropertyItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IMenuPopupItem(dialog, identifier, cursor);
  // The three subclasses differ here only in the property kind they set after the common
  // initialiser.
  fPropertyKind = 1011;
}

void TPopupSettingItem::IPopupSettingItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IMenuPopupItem(dialog, identifier, cursor);
  fPropertyKind = 1015;
}

void TPopupCommandItem::IPopupCommandItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  IMenuPopupItem(dialog, identifier, cursor);
  fPropertyKind = 1010;
}

// The menu whose commands the entries stand for follows the entry values.
void TPopupCommandItem::ReadData(TItemCursor& cursor) {
  TMenuPopupItem::ReadData(cursor);
  // The menu id is read only when the item has data.
  if (!cursor.IsNull()) fMenuId = cursor.ReadShort();
}
