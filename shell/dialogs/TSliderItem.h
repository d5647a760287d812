// The slider item: the trackbar beside a number field (the field's control id
// + 49), with up to eight preset buttons of the dialog template. The value
// range is laid onto the trackbar's positions inverted: the lowest position
// (top of a vertical trackbar) stands for the high end of the values. Moving
// the thumb writes the value into the field; the field moves the thumb when
// it shows a value.
#pragma once

#include "TDialogItem.h"
#include "TMacControl.h"
#include "platform/button.h"

class TNumberField;
class TSliderItem;

// A preset button: a bitmap button of the template that jumps the slider to its value.
class TSliderButton : public platform::CBitmapButton {
  DECLARE_DYNAMIC(TSliderButton)

public:
  // Bitmap resources of the faces: the button's id plus these.
  static constexpr uint16_t kNormalFaceOffset = 1000, kPressedFaceOffset = 3000;
  TSliderButton() = default;
  // Takes over the template's button with the id; without one it keeps no window.
  TSliderButton(platform::CWnd* parent, uint16_t id, double value, TSliderItem* slider);
  ~TSliderButton() override;
  double Value() const { return fValue; }
  void ForgetSlider() { fSlider = nullptr; }

protected:
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;

private:
  double fValue = 0;
  TSliderItem* fSlider = nullptr;
};

class TSliderItem : public TDialogItem, public TSliderTarget {
  ZN_CLASS_ID(TDialogItem, 623)

public:
  static constexpr int16_t kMaxPresets = 8;
  // The trackbar's positions for a value range that ends at 1 or below, and their tick spacing.
  static constexpr int32_t kUnitRangePositions = 20, kUnitRangeTicks = 2;

  struct TPreset {
    double value = 0;
    Str255 text;
    TSliderButton* button = nullptr;
  };

  ~TSliderItem() override;
  void ISliderItem(platform::CWnd* dialog, uint32_t identifier, TItemCursor& cursor);

  void CreateControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void AttachControl(platform::CWnd* dialog, uint16_t format, TItemCursor& cursor) override;
  void CreateWindow() override { CreateControlWindow(); }
  void ReadData(TItemCursor& cursor) override;
  void ControlCreated() override;
  void Redisplay() override;
  void ForgetControl(platform::CWnd* window) override;
  void GrowBy(ZN_CPoint growth) override;
  void Resize(int16_t, int16_t) override {}
  void Show(int16_t shown) override;

  virtual double PositionToValue(int32_t position);
  virtual int16_t ValueToPosition(double value);
  virtual void RememberBounds();
  virtual void UpdatePosition();
  void TrackPosition(int32_t position) override { SetValueFromPosition(position); }
  void CommitValue() override;
  void SetValueFromPosition(int32_t position) override;
  virtual void AttachField(TNumberField* field, bool notify);
  // The thumb stays where it is while the field shows no value.
  virtual void Refresh(bool /*notify*/) {}
  using TDialogItem::SetValue;
  virtual void SetValue(double value, bool notify);

  // A preset button was pressed: the value and the field's text jump to it, the thumb follows.
  void PresetPressed(double value);

  TNumberField* Field() const { return fField; }
  double Number() const { return fNumber; }
  double PositionLow() const { return fPositionLow; }
  double PositionHigh() const { return fPositionHigh; }
  double ValueLow() const { return fValueLow; }
  double ValueHigh() const { return fValueHigh; }
  int16_t PresetCount() const { return fPresetCount; }
  const TPreset& Preset(int16_t i) const { return fPresets[i]; }

private:
  void PutValueInField(double value);
  void RangeOf(int32_t* low, int32_t* high);

  TNumberField* fField = nullptr;
  int16_t fNoValue = 0;
  double fNumber = 0;
  double fPositionLow = 0;
  double fPositionHigh = 0;
  double fValueLow = 0;
  double fValueHigh = 0;
  int16_t fBoundsTop = 0, fBoundsLeft = 0, fBoundsBottom = 0, fBoundsRight = 0;
  int16_t fPresetCount = 0;
  TPreset fPresets[kMaxPresets];
  platform::CWnd* fDialog = nullptr;
};
