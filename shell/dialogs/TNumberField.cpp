/*
 * Implements the number fields: building the field and its optional units static, keeping that
 * static in step with the field, merging the values of several edited objects, showing the result
 * and validating what the user types. A load round starts with Clear, which opens the bounds and
 * blanks the field. Each MergeValue then narrows the bounds, keeps the first value in fCommitted
 * and blanks the field when a later value or dimension differs. ShowState shows the committed
 * value or a blank and records the shown text. Validate parses each new entry into fNumber and
 * sets fModified, which GetChangedValue and GetChangedNumber report.
 */
#include "TNumberField.h"

#include <algorithm>
#include <cfloat>

#include "DialogFlags.h"
#include "ItemControl.h"
#include "TFieldUnitHandler.h"
#include "TFourCC.h"
#include "TMacControl.h"
#include "TMacDialog.h"
#include "TSliderItem.h"
#include "TTemplateDialog.h"
#include "TWindowsDialog.h"
#include "ZNException.h"

namespace {

// The value every Validate parses into.
TFormulaValue& NumberFieldScratch() {
  // One scratch value serves every field; Validate clears it before each parse and copies it into
  // fNumber only once every check has passed, so a refused entry leaves fNumber as it was.
  static TFormulaValue scratch;
  return scratch;
}

constexpr int16_t kPlainDigits = 7;
constexpr int16_t kFormulaDigitsWithoutUnits = 5;

}  // namespace

// Index 0 picks the first slot and any other index the second, so SharedLinkTarget(5) is the
// second target; the two slots are shared by every linked field.
uint32_t& SharedLinkTarget(int index) {
  static uint32_t targets[2] = {FourCC("    "), FourCC("    ")};
  return targets[index == 0 ? 0 : 1];
}

// The units static is owned by the field, because MakeUnitsText made it with new; the pointer is
// cleared before the delete.
TNumberField::~TNumberField() {
  DisposeFormulaValue(fCommitted);
  DisposeFormulaValue(fNumber);
  if (TDummyStatic* units = fUnitsText) {
    fUnitsText = nullptr;
    delete units;
  }
}

// The digits and unit flags are set before ITextFieldItem, and fUnitsDirty again after it.
// FindSlider must come after ITextFieldItem, because it matches on fControlId and fIdentifier.
void TNumberField::INumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fUnitsDirty = 1;
  fShowUnits = 1;
  fDigits = kDefaultDigits;
  ITextFieldItem(dialog, identifier, cursor);
  fPropertyKind = 1005;
  fUnitsDirty = 1;
  FindSlider(dialog);
  fMinimum = -2.0;
  fMaximum = 2.0;
  fShownText = Str255();
  fDimension = kUnknownDimension;
  fNumber = NewFormulaValue();
  fCommitted = NewFormulaValue();
}

// Looks for a slider item whose control id is the field's plus kSliderIdOffset and whose
// identifier is the same, e.g. field 100 finds slider 149; fSlider stays null without a dialog
// window or items.
void TNumberField::FindSlider(platform::CWnd* dialog) {
  TWindowsDialog* window = AsDialogWindow(dialog);
  if (window == nullptr || window->Items() == nullptr) return;
  const uint16_t sliderId = static_cast<uint16_t>(fControlId + kSliderIdOffset);
  fSlider = static_cast<TSliderItem*>(window->FirstItemThatDo([&](TDialogItem* item) {
    return IsMemberOfClass(item, TSliderItem::kClassId) && item->fControlId == sliderId &&
           item->fIdentifier == fIdentifier;
  }));
}

// Formats 1 and 2 are plain text fields; 3 and 4 build the text field in format 2 or 1 and then
// read the next item record for the units static; any other format raises Failure.
void TNumberField::CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  if (format == 1 || format == 2) return TTextFieldItem::CreateControl(dialog, format, cursor);
  if (format != 3 && format != 4) Failure(0, 0);
  TTextFieldItem::CreateControl(dialog, format == 3 ? 2 : 1, cursor);
  MakeUnitsText(dialog, cursor, false);
}

void TNumberField::AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) {
  if (format == 1 || format == 2) return TTextFieldItem::AttachControl(dialog, format, cursor);
  if (format != 3 && format != 4) Failure(0, 0);
  TTextFieldItem::AttachControl(dialog, format == 3 ? 2 : 1, cursor);
  MakeUnitsText(dialog, cursor, true);
}

// An attached static wraps the existing control with the record's id; a new one takes the record's
// title, style and bounds, which are converted from dialog units to pixels.
void TNumberField::MakeUnitsText(platform::CWnd* dialog, TItemCursor& cursor, bool attached) {
  const TItemRecord record = ReadItemRecord(cursor);
  fUnitsTextId = static_cast<int16_t>(record.controlId);
  if (attached) {
    fUnitsText = new TDummyStatic(dialog, record.controlId, this);
    return;
  }
  ZN_CRect pixels = record.bounds;
  DialogUnitsToPixels(dialog, pixels);
  fUnitsText = new TDummyStatic(dialog, this, record.title.Text(), pixels.left, pixels.top,
                                static_cast<int16_t>(pixels.right - pixels.left),
                                static_cast<int16_t>(pixels.bottom - pixels.top));
  fUnitsText->SetStyle(record.style);
  fUnitsText->Create();
}

// Creates the units static's window if the base call left it without one.
void TNumberField::CreateWindow() {
  TTextFieldItem::CreateWindow();
  if (fUnitsText != nullptr && fUnitsText->GetSafeHwnd() == nullptr) fUnitsText->Create();
}

// Drops the pointer when the units static is the window forgotten, so later calls skip it.
void TNumberField::ForgetControl(platform::CWnd* window) {
  TTextFieldItem::ForgetControl(window);
  if (window == fUnitsText) fUnitsText = nullptr;
}

// Only the horizontal growth moves the units static, and only while the field is shown (fShown 1).
void TNumberField::GrowBy(ZN_CPoint growth) {
  TTextFieldItem::GrowBy(growth);
  if (fShown != 1 || fUnitsText == nullptr) return;
  fUnitsText->Bounds().left += growth.h;
  fUnitsText->Bounds().right += growth.h;
}

// Runs before the base Show updates fShown, so it compares with the old state; values other than 0
// and 1 leave the static alone.
void TNumberField::Show(int16_t shown) {
  if (shown != fShown && (shown == 0 || shown == 1) && fUnitsText != nullptr && fUnitsText->GetSafeHwnd() != nullptr)
    fUnitsText->ShowWindow(shown == 1 ? platform::SW_SHOW : platform::SW_HIDE);
  TTextFieldItem::Show(shown);
}

void TNumberField::Resize(int16_t dx, int16_t dy) {
  TTextFieldItem::Resize(dx, dy);
  if (fShown == 1 && fUnitsText != nullptr) LayoutUnitsText();
}

// The units text follows the field's right edge, keeping the width it had at the first layout.
void TNumberField::LayoutUnitsText() {
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr || fUnitsText->GetSafeHwnd() == nullptr) return;
  platform::HWND parent = platform::GetParent(fControl->GetSafeHwnd());
  platform::RECT edit, units;  // left, top, width, height
  WindowRectInParent(fControl->GetSafeHwnd(), &edit, parent);
  WindowRectInParent(fUnitsText->GetSafeHwnd(), &units, parent);
  // The width seen at the first layout is kept as the static's minimum width.
  if (fUnitsWidth == 0) fUnitsWidth = static_cast<int16_t>(units.right);
  const int editRight = edit.left + edit.right;
  const int right = units.left + units.right;
  // E.g. edit left 10 width 100 (right 110), units left 105 width 40 (right 145): left = max(105,
  // 111) = 111, which gives 34 < 40, so left = 105; 105 <= 110, so the edit shrinks to width 94
  // and the units span 105 to 145.
  int left = std::max<int>(units.left, editRight + 1);
  if (right - left < fUnitsWidth) left = right - fUnitsWidth;
  if (left <= editRight) {
    fControl->MoveWindow(edit.left, edit.top, std::max(0, left - 1 - edit.left), edit.bottom, platform::TRUE);
  }
  fUnitsText->MoveWindow(left, units.top, right - left, units.bottom, platform::TRUE);
}

void TNumberField::Clear() {
  // Bounds open to the full double range so the following MergeValue calls narrow them to the
  // intersection of every object's bounds.
  fMinimum = -DBL_MAX;
  fMaximum = DBL_MAX;
  TTextFieldItem::Clear();
  fPendingDimension = kUnknownDimension;
  fBlank = 1;
  fModified = 0;
}

void TNumberField::NarrowBounds(double minimum, double maximum) {
  fMinimum = std::max(fMinimum, minimum);
  fMaximum = std::min(fMaximum, maximum);
}

// Forcing adopts the dimension; otherwise a differing dimension blanks the field and forgets the
// dimension, so every later object also counts as differing.
void TNumberField::SetDimension(FormulaDimension dimension, bool force) {
  if (force) {
    fPendingDimension = dimension;
  } else if (dimension != fPendingDimension) {
    fBlank = 1;
    fPendingDimension = kUnknownDimension;
  }
}

// fFirstLoad is cleared here, so only the first object's value becomes committed; each later value
// that differs blanks the field.
void TNumberField::MergeValue(TFormulaValue& value, double minimum, double maximum, FormulaDimension dimension) {
  NarrowBounds(minimum, maximum);
  if (fFirstLoad) {
    fCommitted->Assign(value);
    fFirstLoad = 0;
    fBlank = 0;
    SetDimension(dimension, true);
    return;
  }
  if (!fBlank && !value.Equals(*fCommitted)) fBlank = 1;
  SetDimension(dimension, false);
}

bool TNumberField::GetChangedValue(TFormulaValue** value) {
  *value = fNumber;
  return !fBlank && fModified;
}

void TNumberField::ShowState(int16_t enabled, bool redraw) {
  TDialogBusy busy;
  ShowEnabledState(enabled, redraw);
  if (fUnitsText != nullptr && fUnitsText->GetSafeHwnd() != nullptr) fUnitsText->EnableWindow(enabled != 0);
  // A field that got no value stays blank with an empty loaded text. Otherwise fLoadedText records
  // the text as shown, so Validate can tell when an entry has been returned to it.
  if (!fFirstLoad) {
    const bool dimensionChanged = fDimension != fPendingDimension;
    fDimension = fPendingDimension;
    if (fBlank) ShowBlank(redraw);
    else ShowValue(*fCommitted, redraw);
    GetText(fLoadedText);
    // The units name is refreshed on a dimension change, an unknown unit or a pending handler
    // change.
    if (fUnitsUnknown || dimensionChanged || fUnitsDirty) UpdateUnitsText();
  } else {
    ShowBlank(redraw);
    fLoadedText = Str255();
  }
  // The slider is attached after the field's text and units are final.
  if (fSlider != nullptr) fSlider->AttachField(this, redraw);
}

Str255 TNumberField::FormatConstant(double value) const {
  if (fUnitHandler == nullptr) return DoubleToString(value, kPlainDigits);
  Str255 text;
  fUnitHandler->FormatValue(value, fDimension, fDigits, text);
  return text;
}

// A formula is rewritten in the document's units with the smaller of the handler's and the field's
// digits; when BuildText returns nonzero the unit is unknown and the formula's own text is kept.
// Formulas clear the units flag and constants set it.
void TNumberField::ShowValue(TFormulaValue& value, bool redraw) {
  fNumber->Assign(value);
  if (fNumber->IsFormula()) {
    fUnitsUnknown = 0;
    fNumber->GetText(fShownText);
    if (fUnitHandler != nullptr) {
      const int16_t digits = std::min(fUnitHandler->Digits(), fDigits);
      Str255 built;
      fUnitsUnknown = fUnitHandler->BuildText(*fNumber, fDimension, digits, built) != 0;
      if (!fUnitsUnknown) fShownText = built;
    }
    fNumber->SetFormulaText(fShownText);
    SetShowUnits(0, redraw);
  } else {
    fShownText = FormatConstant(fNumber->GetValue());
    SetShowUnits(1, redraw);
  }
  SetText(fShownText, redraw);
}

// fShownText becomes a blank rather than empty, so an empty entry does not match it and still goes
// through Validate.
void TNumberField::ShowBlank(bool redraw) {
  SetText(Str255(), true);
  SetShowUnits(1, redraw);
  fShownText = Str255::FromCString(" ");
  if (fSlider != nullptr) fSlider->Refresh(redraw);
  fNumber->FreeExpression();
}

void TNumberField::TakeValue(TFormulaValue& value) {
  ShowValue(value, true);
  fModified = 1;
  fBlank = 0;
}

// The units text is redrawn only when the flag changes and redraw is asked.
void TNumberField::SetShowUnits(int16_t show, bool redraw) {
  const bool changed = show != fShowUnits;
  fShowUnits = show;
  if (changed && redraw) UpdateUnitsText();
}

void TNumberField::SetCaption(const Str255& text, bool) {
  if (!(text == fCaption)) fCaption = text;
}

void TNumberField::UpdateUnitsText() {
  fUnitsDirty = 0;
  if (fUnitHandler == nullptr) return;
  Str255 name;
  // An empty unit name leaves the static's old text.
  if (fUnitsUnknown) name = Str255::FromCString("???");
  else fUnitHandler->GetUnitName(fDimension, name);
  if (!name.IsEmpty() && fUnitsText != nullptr && fUnitsText->GetSafeHwnd() != nullptr)
    fUnitsText->SetWindowText(name.Text());
}

void TNumberField::SetUnitHandler(TFieldUnitHandler* handler) {
  fUnitHandler = handler;
  fUnitsDirty = 1;
}

// Both bounds are inclusive.
int16_t TNumberField::CheckBounds(TFormulaValue& value) const {
  const double number = value.GetValue();
  if (number < fMinimum) return kEntryBelowMinimum;
  if (number > fMaximum) return kEntryAboveMaximum;
  return kEntryOK;
}

int16_t TNumberField::CheckValue(TFormulaValue& value) { return value.IsFormula() ? kEntryOK : CheckBounds(value); }

int16_t TNumberField::Validate() {
  Str255 text;
  GetText(text);
  // An entry equal to the last accepted text needs no new parse.
  if (text == fShownText) return kEntryOK;
  if (const int16_t error = TTextFieldItem::Validate(); error != kEntryOK) return error;
  if (text == fLoadedText) {
    fModified = 0;
    return kEntryOK;
  }
  if (text.IsEmpty()) {
    fModified = 1;
    return kEntryOK;
  }
  // Without a unit handler the factor is 1.0 and the parse has no context.
  const double factor = fUnitHandler != nullptr ? fUnitHandler->ToSIFactor(fDimension) : 1.0;
  TFormulaValue& scratch = NumberFieldScratch();
  scratch.Clear();
  scratch.SetFormulaTextFor(text, fUnitHandler != nullptr ? fUnitHandler->Context() : nullptr, fDimension);
  FormulaDimension parsed = 0;
  if (const int16_t error = scratch.CompileScaled(factor, parsed); error != 0) return error;
  if (const int16_t error = CheckValue(scratch); error != kEntryOK) return error;
  if (scratch.IsFormula() && fUnitHandler != nullptr) {
    if (const int16_t error = fUnitHandler->Parse(scratch, fDimension); error != 0) return error;
  }
  fNumber->Assign(scratch);
  fShownText = text;
  // Keeps the units flag set for constants and clear for formulas, flipping it when the parsed
  // kind disagrees.
  if (fNumber->IsFormula() == (fShowUnits != 0)) SetShowUnits(fShowUnits ? 0 : 1, true);
  // An entry equal to the committed value is rewritten in the field's format and counts as
  // unmodified.
  if (fBlank || !fNumber->Equals(*fCommitted)) {
    fModified = 1;
  } else {
    fShownText = FormatConstant(fNumber->GetValue());
    SetText(fShownText, true);
    fModified = 0;
  }
  fBlank = 0;
  return kEntryOK;
}

// An empty entry is accepted as a value whose formula text is a blank, not as a blank field.
int16_t TOptionalNumberField::EmptyEntryError() {
  fBlank = 0;
  fNumber->SetFormulaText(Str255::FromCString(" "));
  return kEntryOK;
}

void TPlainNumberField::IPlainNumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  INumberField(dialog, identifier, cursor);
  fPropertyKind = 1006;
}

int16_t TPlainNumberField::CheckValue(TFormulaValue& value) {
  return value.IsFormula() ? kEntryNotNumber : CheckBounds(value);
}

void TPlainNumberField::MergeNumber(double number, double minimum, double maximum, FormulaDimension dimension) {
  TFormulaValue value(number);
  MergeValue(value, minimum, maximum, dimension);
}

// Checks the formula first, so a formula value never yields a number.
bool TPlainNumberField::GetChangedNumber(double* number) {
  if (fNumber->IsFormula() || fBlank || !fModified) return false;
  *number = fNumber->GetValue();
  return true;
}

void TLinkedNumberField::ILinkedNumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  // The field's own targets and both shared targets start blank before any data is read.
  fTarget1 = fTarget2 = SharedLinkTarget(0) = SharedLinkTarget(1) = FourCCBlank();
  IPlainNumberField(dialog, identifier, cursor);
}

void TLinkedNumberField::ReadData(TItemCursor& cursor) {
  TPlainNumberField::ReadData(cursor);
  // A null cursor leaves every target blank; otherwise four codes are read in the order fTarget1,
  // fTarget2, shared 0, shared 1.
  if (cursor.IsNull()) return;
  fTarget1 = cursor.ReadCode();
  fTarget2 = cursor.ReadCode();
  SharedLinkTarget(0) = cursor.ReadCode();
  SharedLinkTarget(1) = cursor.ReadCode();
}

void TLinkedNumberField::Click(uint32_t, int32_t, int32_t) {
  TWindowsDialog* window = AsDialogWindow(GetDialogWindow());
  if (window == nullptr) return;
  // The codes are tried in that order; blank codes, missing items and disabled fields are skipped,
  // and the first field that takes the value ends the loop after its template owner is told and it
  // gets the focus.
  for (const uint32_t code : {fTarget1, fTarget2, SharedLinkTarget(0), SharedLinkTarget(1)}) {
    if (code == FourCCBlank()) continue;
    auto* target = dynamic_cast<TNumberField*>(window->FindItemById(code));
    if (target == nullptr || !target->IsEnabled()) continue;
    target->TakeValue(*fNumber);
    if (TMacDialog* owner = window->Owner(); owner != nullptr && IsMemberOfClass(owner, TTemplateDialog::kClassId))
      owner->DoItemHit(target);
    if (target->GetControl() != nullptr && target->GetControl()->GetSafeHwnd() != nullptr)
      target->GetControl()->SetFocus();
    return;
  }
}
