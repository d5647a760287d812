// The number fields of the property dialogs: a TFormulaValue edited as a
// constant or a formula of the formula language, in a physical dimension,
// shown in the document's units (TFieldUnitHandler) with the unit's name in a
// static after the field, bounded by the intersection of the edited objects'
// bounds, blank while the objects disagree and modified once the entry
// differs from what was loaded. A companion slider (control id + 49) follows
// the value.
//
// TNumberField accepts formulas, TOptionalNumberField also an empty entry,
// TPlainNumberField only numbers, and TLinkedNumberField copies its value
// into the first enabled field whose code it lists when it is clicked.
#pragma once

#include "TTextFieldItem.h"
#include "TFormulaValue.h"

class TFieldUnitHandler;
class TSliderItem;
class TDummyStatic;

// The dimension code of a field that knows none (every exponent -8).
inline constexpr FormulaDimension kUnknownDimension = 0x88888888u;

class TNumberField : public TTextFieldItem {
  ZN_CLASS_ID(TTextFieldItem, 617)

public:
  // The control id of a field's slider is the field's plus this.
  static constexpr uint16_t kSliderIdOffset = 49;
  static constexpr int16_t kDefaultDigits = 0x7FFF;

  ~TNumberField() override;
  void INumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);

  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override;
  void ForgetControl(platform::CWnd* window) override;
  void GrowBy(ZN_CPoint growth) override;
  void Show(int16_t shown) override;
  void Resize(int16_t dx, int16_t dy) override;
  int16_t Validate() override;
  void Clear() override;
  void ShowState(int16_t enabled, bool redraw) override;
  int16_t EmptyEntryError() override { return fBlank ? kEntryOK : kEntryEmpty; }
  const Str255& LastAcceptedText() const override { return fShownText; }

  virtual void MergeValue(TFormulaValue& value, double minimum, double maximum, FormulaDimension dimension);
  // True for a value that is not blank and was modified; *value is set in every case.
  virtual bool GetChangedValue(TFormulaValue** value);
  virtual void ShowBlank(bool redraw);
  virtual void ShowValue(TFormulaValue& value, bool redraw);
  virtual void SetShowUnits(int16_t show, bool redraw);
  virtual void SetCaption(const Str255& text, bool redraw);
  // The entry error of a parsed value (0, or 2/3 for a constant out of bounds, 4 for a refused formula).
  virtual int16_t CheckValue(TFormulaValue& value);
  virtual void UpdateUnitsText();
  virtual void SetUnitHandler(TFieldUnitHandler* handler);
  virtual void SetDimension(FormulaDimension dimension, bool force);
  virtual void NarrowBounds(double minimum, double maximum);
  TFieldUnitHandler* GetUnitHandler() const { return fUnitHandler; }

  // The value set from outside the entry (slider, preset, linked field): shown, modified and not blank.
  void TakeValue(TFormulaValue& value);
  TFormulaValue* Value() const { return fNumber; }
  TFormulaValue* Committed() const { return fCommitted; }
  TSliderItem* Slider() const { return fSlider; }
  TDummyStatic* UnitsText() const { return fUnitsText; }
  double Minimum() const { return fMinimum; }
  double Maximum() const { return fMaximum; }
  FormulaDimension Dimension() const { return fDimension; }
  bool IsBlank() const { return fBlank != 0; }
  bool IsModified() const { return fModified != 0; }
  bool ShowsUnits() const { return fShowUnits != 0; }
  const Str255& ShownText() const { return fShownText; }

protected:
  // The constant in the field's units and digits (7 significant digits without a unit handler).
  Str255 FormatConstant(double value) const;
  // The range check shared by every kind.
  int16_t CheckBounds(TFormulaValue& value) const;

  TFormulaValue* fNumber = nullptr;
  TFieldUnitHandler* fUnitHandler = nullptr;
  int16_t fUnitsDirty = 1;
  FormulaDimension fDimension = kUnknownDimension;
  FormulaDimension fPendingDimension = kUnknownDimension;
  int16_t fShowUnits = 1;
  int16_t fUnitsWidth = 0;
  int16_t fModified = 0;
  int16_t fBlank = 0;
  TFormulaValue* fCommitted = nullptr;
  TSliderItem* fSlider = nullptr;
  TDummyStatic* fUnitsText = nullptr;
  int16_t fDigits = kDefaultDigits;
  int16_t fUnitsTextId = 0;
  double fMinimum = -2.0;
  double fMaximum = 2.0;
  Str255 fShownText;
  int16_t fUnitsUnknown = 0;

private:
  void MakeUnitsText(platform::CWnd* dialog, TItemCursor& cursor, bool attached);
  void FindSlider(platform::CWnd* dialog);
  void LayoutUnitsText();
};

class TOptionalNumberField : public TNumberField {
  ZN_CLASS_ID(TNumberField, 620)

public:
  void IOptionalNumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor) {
    INumberField(dialog, identifier, cursor);
  }
  int16_t EmptyEntryError() override;
};

class TPlainNumberField : public TNumberField {
  ZN_CLASS_ID(TNumberField, 618)

public:
  void IPlainNumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  int16_t CheckValue(TFormulaValue& value) override;
  virtual void MergeNumber(double number, double minimum, double maximum, FormulaDimension dimension);
  // False for a formula, a blank or an unmodified field; else the value.
  virtual bool GetChangedNumber(double* number);
};

class TLinkedNumberField : public TPlainNumberField {
  ZN_CLASS_ID(TPlainNumberField, 619)

public:
  void ILinkedNumberField(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);
  void ReadData(TItemCursor& cursor) override;
  void Click(uint32_t flags, int32_t x, int32_t y) override;

  uint32_t fTarget1 = 0;
  uint32_t fTarget2 = 0;
};

// The two target codes every linked field shares ("    " at start).
uint32_t& SharedLinkTarget(int index);
