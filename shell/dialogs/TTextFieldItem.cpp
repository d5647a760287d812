/*
 * Builds dialog items backed by an edit control or a static control. A text field adds an optional
 * label static, created from or attached to a format 2 record. Values are merged across the edited
 * objects: the first loaded text is kept and becomes blank when a later object differs. A change
 * is reported only when the entered text differs from that merged text. Integer fields parse whole
 * numbers, validate them against a minimum and maximum read from the item data, and clamp the
 * numbers they display.
 */
#include "TTextFieldItem.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "DialogFlags.h"
#include "ItemControl.h"
#include "TFourCC.h"
#include "TMacEdit.h"

void TEditTextItem::IEditTextItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // Cleared before Init because CreateControl sets it for non-editable records.
  fStatic = 0;
  Init(dialog, identifier, cursor);
  fPropertyKind = 6;
}

void TEditTextItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    // A record without the editable style becomes a static control, and fStatic makes SelectAll
    // and AfterResize skip it.
    if ((record.style & kEditableStyle) != 0) {
      MakeSimpleControl<TMacEdit>(*this, dialog, record, pixels);
    } else {
      MakeSimpleControl<TMacStatic>(*this, dialog, record, pixels);
      fStatic = 1;
    }
  });
}

void TEditTextItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  AttachSimpleControl<TMacEdit>(*this, dialog, cursor, false);
}

void TEditTextItem::SelectAll() {
  if (fStatic || fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // The end offset is one past the text length, so the selection covers the whole text.
  fControl->SendMessage(platform::EM_SETSEL, 0, static_cast<platform::LPARAM>(fControl->GetWindowText().size() + 1));
}

void TEditTextItem::SetText(const Str255& text, bool show) {
  TDialogBusy busy;
  // The text is always stored; the control is updated only when show is set, and a focused field
  // has all its text selected again.
  if (!(text == fText)) fText = text;
  if (!show) return;
  SetControlText(fText);
  if (IsFocused()) SelectAll();
}

void TEditTextItem::Redisplay() {
  TDialogBusy busy;
  SetText(fText, true);
  ReapplyEnabled();
}

void TEditTextItem::AfterResize() {
  if (fStatic || fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  TDialogBusy busy;
  const bool focused = IsFocused();
  platform::DWORD start = 0, end = 0;
  // Setting the window text resets an edit control's selection, so a focused field saves it first
  // and restores it afterwards.
  if (focused)
    fControl->SendMessage(platform::EM_GETSEL, reinterpret_cast<platform::WPARAM>(&start),
                          reinterpret_cast<platform::LPARAM>(&end));
  fControl->SetWindowText(fControl->GetWindowText().c_str());
  if (focused) fControl->SendMessage(platform::EM_SETSEL, start, static_cast<platform::LPARAM>(end));
}

uint32_t TTextFieldItem::FourCCBlank() { return FourCC("    "); }

TTextFieldItem::~TTextFieldItem() {
  // fLabel is cleared before the delete, so ForgetControl reached during the deletion finds no
  // label left to forget.
  if (TLabelStatic* label = fLabel) {
    fLabel = nullptr;
    delete label;
  }
}

void TTextFieldItem::ITextFieldItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fLabel = nullptr;
  fLabelControlId = -1;
  fLabelTitlePending = 1;
  IEditTextItem(dialog, identifier, cursor);
  // fFieldEditable captures fEditable after initialization; SetEnabled later enables the control
  // only when both are set.
  fFieldEditable = fEditable;
  fPropertyKind = 1003;
  fFirstLoad = 0;
}

void TTextFieldItem::SetBuddy() {
  // A label gets a buddy only when the field is an edit control.
  if (fLabel != nullptr && dynamic_cast<TMacEdit*>(fControl) != nullptr) fLabel->SetBuddy(fControlId);
}

void TTextFieldItem::CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  // Format 1 is a plain field and format 2 puts a label record before the field's record; any
  // other format fails. Because the label record is consumed first, the field itself is then
  // created as format 1.
  if (format != 1 && format != 2) Failure(0, 0);
  if (format == 2) {
    const TItemRecord label = ReadItemRecord(cursor);
    fLabelControlId = static_cast<int16_t>(label.controlId);
    fLabelTitle = label.title;
    ZN_CRect pixels = label.bounds;
    DialogUnitsToPixels(dialog, pixels);
    fLabel = new TLabelStatic(dialog, this, 0, "", pixels.left, pixels.top,
                              static_cast<int16_t>(pixels.right - pixels.left),
                              static_cast<int16_t>(pixels.bottom - pixels.top));
    fLabel->SetStyle(label.style | platform::SS_NOTIFY);
    fLabel->Create();
  }
  TEditTextItem::CreateControl(dialog, 1, cursor);
  SetBuddy();
}

void TTextFieldItem::AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  if (format != 1 && format != 2) Failure(0, 0);
  if (format == 2) {
    fLabelControlId = static_cast<int16_t>(ReadItemRecord(cursor).controlId);
    // An attached label keeps its own text, so no title is pending.
    fLabelTitle = Str255();
    fLabelTitlePending = 0;
    fLabel = new TLabelStatic(dialog, 0, static_cast<uint16_t>(fLabelControlId), this);
  }
  TEditTextItem::AttachControl(dialog, 1, cursor);
  SetBuddy();
}

void TTextFieldItem::CreateWindow() {
  TEditTextItem::CreateWindow();
  // A label made while the window did not exist is created here.
  if (fLabel != nullptr && fLabel->GetSafeHwnd() == nullptr) fLabel->Create();
}

void TTextFieldItem::ForgetControl(platform::CWnd* window) {
  if (window == fLabel) fLabel = nullptr;
}

void TTextFieldItem::Show(int16_t shown) {
  // The label follows only the states 0 and 1; other values reach only the base.
  if (shown != fShown && fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr) {
    if (shown == 0) fLabel->ShowWindow(platform::SW_HIDE);
    else if (shown == 1) fLabel->ShowWindow(platform::SW_SHOW);
  }
  TEditTextItem::Show(shown);
}

void TTextFieldItem::SetEnabled(int16_t enabled, int16_t) {
  TDialogBusy busy;
  // The label tracks enabled alone. For example, enabled 1 with fFieldEditable 0 enables the label
  // and leaves the control disabled.
  if (fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr) fLabel->EnableWindow(enabled != 0);
  fEnabled = enabled;
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr)
    fControl->EnableWindow(enabled != 0 && fFieldEditable != 0);
}

int16_t TTextFieldItem::Validate() {
  Str255 text;
  GetText(text);
  return text.IsEmpty() ? EmptyEntryError() : kEntryOK;
}

void TTextFieldItem::Clear() {
  // The next MergeText takes its text as the loaded value.
  fFirstLoad = 1;
  fLoadedText = Str255();
  fText = Str255();
}

void TTextFieldItem::MergeText(const Str255& text) {
  // Example: merging "5" and then "5" keeps "5"; merging "5" and then "7" leaves the loaded text
  // blank.
  if (fFirstLoad) {
    fLoadedText = text;
    fFirstLoad = 0;
  } else if (!(text == fLoadedText)) {
    fLoadedText = Str255();
  }
}

void TTextFieldItem::ShowEnabledState(int16_t enabled, bool redraw) {
  if (enabled != fEnabled) SetEnabled(enabled, 0);
  // A label title read before its window existed is shown on the first call after the window is
  // created.
  if (fLabelTitlePending && fLabel != nullptr && fLabel->GetSafeHwnd() != nullptr) {
    fLabel->SetWindowText(fLabelTitle.Text());
    fLabelTitlePending = 0;
  }
  SetInactive(enabled == 0, redraw);
}

void TTextFieldItem::ShowState(int16_t enabled, bool redraw) {
  ShowEnabledState(enabled, redraw);
  SetText(fLoadedText, redraw);
}

int16_t TTextFieldItem::GetChangedText(Str255& out) {
  Str255 text;
  GetText(text);
  // For a plain text field an emptied text is a change. Subclasses ignore empty text, so a blank
  // integer field commits nothing.
  const bool counts = GetClassId() == kClassId || !text.IsEmpty();
  if (!counts || text == fLoadedText) return 0;
  out = text;
  return 1;
}

bool ParseWholeNumber(const char* text, int32_t* value) {
  while (*text == ' ') ++text;
  const char* digits = text + (*text == '-' || *text == '+');
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  while (*end == ' ') ++end;
  if (*end != '\0' || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

void TIntegerFieldItem::IIntegerFieldItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The default range is symmetric and excludes INT32_MIN until ReadData replaces it.
  fMinimum = -2147483647;
  fMaximum = 2147483647;
  ITextFieldItem(dialog, identifier, cursor);
  fPropertyKind = 1004;
}

void TIntegerFieldItem::ReadData(TItemCursor& cursor) {
  TTextFieldItem::ReadData(cursor);
  // Both bounds come as two longs after the base data, and only when the cursor holds data.
  if (cursor.IsNull()) return;
  fMinimum = cursor.ReadLong();
  fMaximum = cursor.ReadLong();
}

bool TIntegerFieldItem::ParseEntry(int32_t* value) {
  Str255 text;
  GetText(text);
  return ParseWholeNumber(text.Text(), value);
}

int16_t TIntegerFieldItem::Validate() {
  if (AcceptsAnyEntry()) return kEntryOK;
  Str255 text;
  GetText(text);
  // Empty text is valid. The checks run in order: not a number, then below the minimum, then above
  // the maximum.
  if (text.IsEmpty()) return kEntryOK;
  int32_t value = 0;
  if (!ParseWholeNumber(text.Text(), &value)) return kEntryNotNumber;
  if (value < fMinimum) return kEntryBelowMinimum;
  if (value > fMaximum) return kEntryAboveMaximum;
  return kEntryOK;
}

int32_t TIntegerFieldItem::GetInteger() {
  int32_t value = 0;
  // Text that does not parse reads as 0.
  return ParseEntry(&value) ? value : 0;
}

// The value is merged as text, so differing integers blank the field.
void TIntegerFieldItem::SetInteger(int32_t value) { MergeText(NumToString(value)); }

int16_t TIntegerFieldItem::GetChangedInteger(int32_t* out) {
  Str255 text;
  if (GetChangedText(text) != 1) return 0;
  int32_t value = 0;
  // Changed text that does not parse reports no change.
  if (!ParseWholeNumber(text.Text(), &value)) return 0;
  *out = value;
  return 1;
}

void TIntegerFieldItem::ShowInteger(int32_t value, bool redraw) {
  // Example: with a range of 0 to 100, the value 250 shows as "100"; std::clamp needs fMinimum <=
  // fMaximum.
  SetText(NumToString(std::clamp(value, fMinimum, fMaximum)), redraw);
}
