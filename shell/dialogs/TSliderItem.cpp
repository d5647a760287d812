/*
 * Implements the slider item and its preset buttons. ReadData reads the position range and up to
 * eight presets, each getting a bitmap button. ControlCreated hands the range to the trackbar, and
 * AttachField narrows the value range to the field's limits. Thumb moves turn positions into
 * values written into the field, while SetValue and preset presses move the thumb back. Slider and
 * buttons point at each other, and each side clears the other's pointer when destroyed.
 */
#include "TSliderItem.h"

#include <algorithm>
#include <cmath>

#include "GetResource.h"
#include "Numerics.h"
#include "TNumberField.h"
#include "TTemplateDialog.h"
#include "TWindowsDialog.h"
#include "ZNException.h"

using platform::CBitmapButton;
IMPLEMENT_DYNAMIC(TSliderButton, CBitmapButton)

TSliderButton::TSliderButton(platform::CWnd* parent, uint16_t id, double value, TSliderItem* slider)
    : fValue(value), fSlider(slider) {
  // Bitmaps load only when the template's button was subclassed; a parent without a window leaves
  // the button with none.
  if (parent != nullptr && parent->GetSafeHwnd() != nullptr && SubclassDlgItem(id, parent))
    LoadBitmaps(GetResourceLibrary1(), id + kNormalFaceOffset, id + kPressedFaceOffset);
}

TSliderButton::~TSliderButton() {
  // The slider drops its pointer to this button so its own destructor will not delete the button
  // again.
  if (TSliderItem* slider = fSlider) {
    fSlider = nullptr;
    slider->ForgetControl(this);
  }
}

void TSliderButton::OnLButtonDown(platform::UINT flags, platform::POINT point) {
  if (fSlider != nullptr) fSlider->PresetPressed(fValue);
  platform::CBitmapButton::OnLButtonDown(flags, point);
}

TSliderItem::~TSliderItem() {
  for (TPreset& preset : fPresets) {
    // The button forgets the slider before it is deleted, so its destructor does not call back
    // into this item.
    if (TSliderButton* button = preset.button) {
      preset.button = nullptr;
      button->ForgetSlider();
      delete button;
    }
  }
}

void TSliderItem::ISliderItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
  fDialog = dialog;
  Init(dialog, identifier, cursor);
  // The rectangle form made its window before the range was read.
  if (!fAttached) ControlCreated();
}

void TSliderItem::CreateControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  MakeControlFromRecord(dialog, cursor, [&](const TItemRecord& record, const ZN_CRect& pixels) {
    auto* slider = new TMacSlider(dialog, this, record.controlId, pixels.left, pixels.top,
                                  static_cast<int16_t>(pixels.right - pixels.left),
                                  static_cast<int16_t>(pixels.bottom - pixels.top), false);
    slider->SetStyle(record.style);
    SetControl(slider);
    slider->Create();
  });
}

void TSliderItem::AttachControl(platform::CWnd* dialog, uint16_t, TItemCursor& cursor) {
  // The template already holds the trackbar; only its control id is kept, which Show later uses to
  // find the neighbouring controls.
  fControlId = ReadItemRecord(cursor).controlId;
  SetControl(new TMacSlider(dialog, fControlId, this));
}

// Slider data: present flag, preset count, position low and high as texts,
// then per preset a button id and its value as text. Presets beyond eight are
// read past and make no button.
void TSliderItem::ReadData(TItemCursor& cursor) {
  TDialogItem::ReadData(cursor);
  // A null cursor or a zero present flag leaves the range and the presets at their defaults.
  if (cursor.IsNull() || cursor.ReadShort() == 0) return;
  const int16_t count = cursor.ReadShort();
  // A negative preset count fails the read.
  if (count < 0) Failure(0, 0);
  const auto readNumber = [&cursor](Str255* text) {
    const Str255 read = cursor.ReadTitle();
    double value = 0;
    StringToDouble(read.AsStringPtr(), &value);
    if (text != nullptr) *text = read;
    return value;
  };
  fPositionLow = readNumber(nullptr);
  fPositionHigh = readNumber(nullptr);
  for (int16_t i = 0; i < count; ++i) {
    const uint16_t id = cursor.ReadUShort();
    Str255 text;
    const double value = readNumber(&text);
    // fPresetCount therefore never exceeds kMaxPresets.
    if (i >= kMaxPresets) continue;
    TPreset& preset = fPresets[fPresetCount++];
    preset.value = value;
    preset.text = text;
    // The button needs fDialog, which ISliderItem sets before Init, and subclasses the template
    // control with this id.
    preset.button = new TSliderButton(fDialog, id, value, this);
  }
}

void TSliderItem::ControlCreated() {
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // Truncating a small range would leave almost no positions: low 0 and high 0.5 would give the
  // range 0 to 0. Such ranges get 20 positions with ticks every 2 instead.
  const bool unitRange = fPositionHigh <= 1;
  const auto low = static_cast<platform::LPARAM>(std::trunc(fPositionLow));
  const auto high = unitRange ? kUnitRangePositions : static_cast<platform::LPARAM>(std::trunc(fPositionHigh));
  fControl->SendMessage(platform::TBM_SETRANGEMIN, platform::FALSE, low);
  fControl->SendMessage(platform::TBM_SETRANGEMAX, platform::FALSE, high);
  if (unitRange) fControl->SendMessage(platform::TBM_SETTICFREQ, kUnitRangeTicks, 0);
}

void TSliderItem::Redisplay() {
  if (fControl != nullptr && fControl->GetSafeHwnd() != nullptr) fControl->ShowWindow(platform::SW_RESTORE);
}

void TSliderItem::ForgetControl(platform::CWnd* window) {
  for (TPreset& preset : fPresets)
    if (preset.button == window) preset.button = nullptr;
}

void TSliderItem::GrowBy(ZN_CPoint growth) {
  // Only a shown slider with positive horizontal growth grows; the vertical growth is applied only
  // in that case.
  if (fControl == nullptr || fShown != 1 || growth.h <= 0) return;
  fControl->Bounds().right += growth.h;
  fControl->Bounds().bottom += growth.v;
}

void TSliderItem::Show(int16_t shown) {
  const auto visible = [](int16_t state) { return state == 1; };
  // States other than 0 and 1, or a state with the same visibility, are only stored without
  // touching any window.
  if ((shown == 0 || shown == 1) && visible(shown) != visible(fShown) && fControl != nullptr &&
      fControl->GetSafeHwnd() != nullptr) {
    const int command = shown == 1 ? platform::SW_SHOW : platform::SW_HIDE;
    fControl->ShowWindow(command);
    if (platform::CWnd* parent = fControl->GetParent(); parent != nullptr) {
      // The controls with ids one below and one above the trackbar follow its visibility.
      for (const int id : {fControlId - 1, fControlId + 1})
        if (platform::HWND neighbour = platform::GetDlgItem(parent->GetSafeHwnd(), id)) platform::ShowWindow(neighbour, command);
    }
    for (TPreset& preset : fPresets)
      if (preset.button != nullptr && preset.button->GetSafeHwnd() != nullptr) preset.button->ShowWindow(command);
  }
  fShown = shown;
}

void TSliderItem::RangeOf(int32_t* low, int32_t* high) {
  *low = *high = 0;
  // Both ends stay 0 when the trackbar has no window.
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  *low = static_cast<int32_t>(fControl->SendMessage(platform::TBM_GETRANGEMIN));
  *high = static_cast<int32_t>(fControl->SendMessage(platform::TBM_GETRANGEMAX));
}

double TSliderItem::PositionToValue(int32_t position) {
  int32_t low, high;
  RangeOf(&low, &high);
  // Positions at or past the ends clamp, and the lowest position maps to the high value because
  // the track is inverted.
  if (position <= low) return fValueHigh;
  if (position >= high) return fValueLow;
  // With positions 0 to 20 and values 0 to 10, position 5 gives fraction 15/20 = 0.75 and value
  // 7.5.
  const double fraction = static_cast<double>(high - position) / (high - low);
  const double value = fValueLow + (fValueHigh - fValueLow) * fraction;
  Str255 text;
  // The value goes through FormatNumber and back through StringToDouble, so it carries only what
  // the text holds; if parsing fails, the unformatted value is returned.
  FormatNumber(value, 2, text);
  double rounded = 0;
  return StringToDouble(text.AsStringPtr(), &rounded) ? rounded : value;
}

// A range of one value answers the bottom of the track, where value low lies.
int16_t TSliderItem::ValueToPosition(double value) {
  int32_t low, high;
  RangeOf(&low, &high);
  if (value < fValueLow || fValueHigh == fValueLow) return static_cast<int16_t>(high);
  if (value > fValueHigh) return static_cast<int16_t>(low);
  // With values 0 to 10 and positions 0 to 20, value 7.5 gives fraction 0.25 and position 5, the
  // inverse of PositionToValue.
  const double fraction = (fValueHigh - value) / (fValueHigh - fValueLow);
  // The scaled offset passes through ClampToShort8191 before low is added.
  return static_cast<int16_t>(ClampToShort8191(fraction * (high - low)) + low);
}

void TSliderItem::RememberBounds() {
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  platform::RECT r{0, 0, 0, 0};
  platform::GetWindowRect(fControl->GetSafeHwnd(), &r);
  fBoundsTop = static_cast<int16_t>(r.top);
  fBoundsLeft = static_cast<int16_t>(r.left);
  fBoundsBottom = static_cast<int16_t>(r.bottom);
  fBoundsRight = static_cast<int16_t>(r.right);
}

void TSliderItem::UpdatePosition() {
  if (fControl == nullptr || fControl->GetSafeHwnd() == nullptr) return;
  // The max keeps clamp's upper bound from falling below its lower bound when AttachField has
  // narrowed the value range to nothing.
  const double value = std::clamp(fNumber, fValueLow, std::max(fValueLow, fValueHigh));
  fControl->SendMessage(platform::TBM_SETPOS, platform::TRUE, ValueToPosition(value));
}

void TSliderItem::PutValueInField(double value) {
  if (fField == nullptr) return;
  // The field's value object is set to the constant and then handed back to the field so that it
  // takes the new number.
  fField->Value()->SetConstant(value);
  fField->TakeValue(*fField->Value());
}

void TSliderItem::SetValueFromPosition(int32_t position) {
  const double value = PositionToValue(position);
  PutValueInField(value);
  SetValue(value, true);
}

void TSliderItem::SetValue(double value, bool notify) {
  // Any call marks the item as having a value, even when the number is unchanged.
  fNoValue = 0;
  // An equal value returns before the thumb is touched.
  if (value == fNumber) return;
  fNumber = value;
  // Without notify only fNumber changes, and the thumb stays put until UpdatePosition runs.
  if (notify) UpdatePosition();
}

void TSliderItem::PresetPressed(double value) {
  // Unlike SetValue, a preset always writes the field and moves the thumb, even when the value is
  // unchanged.
  fNumber = value;
  PutValueInField(value);
  UpdatePosition();
}

void TSliderItem::CommitValue() {
  if (fField == nullptr) return;
  // The whole field text is selected (0 to 32767) before the commit.
  if (TMacControl* edit = fField->GetControl(); edit != nullptr && edit->GetSafeHwnd() != nullptr)
    edit->SendMessage(platform::EM_SETSEL, 0, 32767);
  TWindowsDialog* window = AsDialogWindow(GetDialogWindow());
  if (window == nullptr) return;
  // Only a template-dialog owner commits the field. CommitItem runs with ask 0, so an invalid
  // entry is reported without a question.
  if (TMacDialog* owner = window->Owner(); IsMemberOfClass(owner, TTemplateDialog::kClassId))
    static_cast<TTemplateDialog*>(owner)->CommitItem(fField, 0);
}

void TSliderItem::AttachField(TNumberField* field, bool notify) {
  fField = field;
  // The value range is the overlap of the slider's position range and the field's limits: a slider
  // of 0 to 100 with a field of 10 to 50 gives 10 to 50.
  fValueLow = std::max(fPositionLow, field->Minimum());
  fValueHigh = std::min(fPositionHigh, field->Maximum());
  // A blank field, or one holding a formula, goes to Refresh instead of supplying a number.
  if (field->IsBlank() || field->Value()->IsFormula()) Refresh(notify);
  else SetValue(field->Value()->GetValue(), notify);
}
