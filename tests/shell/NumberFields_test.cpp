// Number fields (loading from several objects, entries as constants and
// formulas, bounds, units) and their sliders with preset buttons.
#include <gtest/gtest.h>

#include <cfloat>

#include "DialogFixtures.h"
#include "FieldDoubles.h"
#include "TMacControl.h"
#include "TNumberField.h"
#include "TSliderItem.h"
#include "platform/message.h"
#include "platform/window.h"

namespace {

// Two distinct dimension values let merges agree or disagree and serve as keys into FakeUnits.
constexpr FormulaDimension kLength = 0x01000000, kMass = 0x10000000;

// Appends an entry of the given kind and code with one edit control record (id 101 by default) and
// layout 0. It returns the builder so callers can append more data, such as link targets.
FltrBytes& FieldEntry(FltrBytes& f, int16_t kind, const char* code, uint16_t id = 101) {
  return f.Entry(kind, code).Record(id, kEditStyle, 4, 4, 80, 14, "").Layout(0);
}

// One field of the kind, with the evaluator double installed.
struct OneField {
  // Members are built in declaration order: evaluator, then entries, then dialog. So entries is
  // already filled when dialog is built from its bytes.
  explicit OneField(int16_t kind) : dialog(FieldEntry(entries, kind, "valu").Bytes()) {}
  // Item 1 is the dialog's first item. The cast assumes the entry's kind makes a number field.
  TNumberField& Field() { return *static_cast<TNumberField*>(dialog.At(1)); }
  void Type(const char* text) { Field().GetControl()->SetWindowText(text); }
  std::string Shown() { return Field().GetControl()->GetWindowText(); }
  // Loads the numbers as the values of as many objects, each with bounds -100..100 and the dimension.
  void Load(std::initializer_list<double> values, FormulaDimension dimension = kLength) {
    // Clear resets the bounds and the merge state. ShowState(1, true) runs after all the merges,
    // so the field shows their combined result.
    Field().Clear();
    for (double v : values) {
      TFormulaValue value(v);
      Field().MergeValue(value, -100, 100, dimension);
    }
    Field().ShowState(1, true);
  }
  NumberTextEvaluator evaluator;
  FltrBytes entries;
  ItemsDialog dialog;
};

// Kinds 3, 4, 5 and 6 make classes 617, 620, 618 and 619. Kinds 3 and 4 get property kind 1005,
// and kinds 5 and 6 get 1006.
TEST(NumberFields, TheFactoryMakesEachKindWithItsPropertyKind) {
  FltrBytes f;
  FieldEntry(f, 3, "numb", 101);
  FieldEntry(f, 4, "optn", 102);
  FieldEntry(f, 5, "plan", 103);
  // After its record, the link entry carries four target codes, read in order. The first one
  // becomes fTarget1.
  FieldEntry(f, 6, "link", 104).Long(FourCC("numb")).Long(FourCC("    ")).Long(FourCC("    ")).Long(FourCC("    "));
  ItemsDialog dialog(f.Bytes());
  ASSERT_EQ(dialog.Count(), 4);
  const int16_t classes[] = {617, 620, 618, 619}, kinds[] = {1005, 1005, 1006, 1006};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(IsMemberOfClass(dialog.At(i + 1), classes[i]));
    EXPECT_EQ(dialog.At(i + 1)->fPropertyKind, kinds[i]);
  }
  auto* linked = static_cast<TLinkedNumberField*>(dialog.At(4));
  EXPECT_EQ(linked->fTarget1, FourCC("numb"));
  // Before loading, the bounds are -2 and 2; a clear opens them to the largest doubles.
  auto* field = static_cast<TNumberField*>(dialog.At(1));
  // A field that has not been loaded is bounded by -2 and 2.
  EXPECT_EQ(field->Maximum(), 2.0);
  field->Clear();
  EXPECT_EQ(field->Minimum(), -DBL_MAX);
  EXPECT_EQ(field->Maximum(), DBL_MAX);
}

// The values 2 and 3 disagree, so the field is blank. Typing 2.5 validates, marks the field
// modified, and GetChangedValue hands back 2.5.
TEST(NumberFields, ObjectsThatDisagreeBlankTheFieldUntilAValueIsTyped) {
  OneField one(3);
  one.Load({2.0, 3.0});
  EXPECT_TRUE(one.Field().IsBlank());
  EXPECT_EQ(one.Shown(), "");
  one.Type("2.5");
  EXPECT_EQ(one.Field().Validate(), kEntryOK);
  EXPECT_TRUE(one.Field().IsModified());
  EXPECT_FALSE(one.Field().IsBlank());
  TFormulaValue* changed = nullptr;
  ASSERT_TRUE(one.Field().GetChangedValue(&changed));
  EXPECT_EQ(changed->GetValue(), 2.5);
}

// "2.50" is equal to the loaded 2.5, so the field stays unmodified, shows "2.5" again and reports
// no changed value.
TEST(NumberFields, TheLoadedValueInAnotherSpellingStaysUnmodified) {
  OneField one(3);
  one.Load({2.5});
  EXPECT_EQ(one.Shown(), "2.5");
  one.Type("2.50");
  EXPECT_EQ(one.Field().Validate(), kEntryOK);
  EXPECT_FALSE(one.Field().IsModified());
  EXPECT_EQ(one.Shown(), "2.5");
  TFormulaValue* changed = nullptr;
  EXPECT_FALSE(one.Field().GetChangedValue(&changed));
}

TEST(NumberFields, EntriesAreCheckedByKind) {
  struct Case {
    int16_t kind;
    const char* text;
    int16_t error;
  };
  // Kind 5 rejects the formula that kind 3 accepts. -101 and 101 fall outside the -100..100 bounds
  // set by Load. Empty text is an error for kind 3 but accepted for kind 4.
  const Case cases[] = {
      {5, "t*2", kEntryNotNumber},  {3, "t*2", kEntryOK},           {3, "-101", kEntryBelowMinimum},
      {3, "101", kEntryAboveMaximum}, {3, "", kEntryEmpty},          {4, "", kEntryOK},
      {3, "1+?", kFakeParserError}, {5, "99", kEntryOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    // Each case gets its own field, so no earlier entry affects its result.
    OneField one(c.kind);
    one.Load({1.0});
    one.Type(c.text);
    EXPECT_EQ(one.Field().Validate(), c.error);
  }
  // A formula is kept as typed and switches the units text off.
  OneField formula(3);
  formula.Load({1.0});
  formula.Type("t*2");
  ASSERT_EQ(formula.Field().Validate(), kEntryOK);
  // The formula is kept, not reduced to a number.
  EXPECT_TRUE(formula.Field().Value()->IsFormula());
  EXPECT_FALSE(formula.Field().ShowsUnits());
  EXPECT_TRUE(formula.Field().IsModified());
  // An invalid entry leaves value and flags as they were.
  formula.Type("1+?");
  EXPECT_EQ(formula.Field().Validate(), kFakeParserError);
  EXPECT_TRUE(formula.Field().Value()->IsFormula());
}

// The bounds [0,10] and [2,20] intersect in [2,10]. So 1 is below the minimum, 11 is above the
// maximum, and 10 is accepted because the bound is inclusive.
TEST(NumberFields, BoundsAreTheIntersectionOverTheObjects) {
  OneField one(3);
  one.Field().Clear();
  TFormulaValue a(5.0), b(5.0);
  one.Field().MergeValue(a, 0, 10, kLength);
  one.Field().MergeValue(b, 2, 20, kLength);
  one.Field().ShowState(1, true);
  EXPECT_EQ(one.Field().Minimum(), 2);
  EXPECT_EQ(one.Field().Maximum(), 10);
  one.Type("1");
  EXPECT_EQ(one.Field().Validate(), kEntryBelowMinimum);
  one.Type("11");
  EXPECT_EQ(one.Field().Validate(), kEntryAboveMaximum);
  one.Type("10");
  EXPECT_EQ(one.Field().Validate(), kEntryOK);
}

TEST(NumberFields, DifferentDimensionsBlankTheFieldAndLeaveTheDimensionUnknown) {
  OneField one(3);
  one.Field().Clear();
  TFormulaValue a(1.0), b(1.0);
  one.Field().MergeValue(a, -10, 10, kLength);
  // Equal values with different dimensions still blank the field.
  one.Field().MergeValue(b, -10, 10, kMass);
  one.Field().ShowState(1, true);
  EXPECT_TRUE(one.Field().IsBlank());
  EXPECT_EQ(one.Field().Dimension(), kUnknownDimension);
  // Plain numbers merge the same way.
  OneField plain(5);
  auto& field = static_cast<TPlainNumberField&>(plain.Field());
  field.Clear();
  // Two equal numbers of the same dimension leave the field filled and keep that dimension.
  field.MergeNumber(3, -10, 10, kLength);
  field.MergeNumber(3, -10, 10, kLength);
  field.ShowState(1, true);
  EXPECT_FALSE(field.IsBlank());
  EXPECT_EQ(field.Dimension(), kLength);
}

TEST(NumberFields, WithoutUnitsNumbersShowSevenDigitsUnscaled) {
  OneField one(3);
  // 1/3 shows as seven digits, "0.3333333". With no unit handler, a typed 4 is stored unscaled as
  // 4.0.
  one.Load({1.0 / 3.0});
  EXPECT_EQ(one.Shown(), "0.3333333");
  one.Type("4");
  ASSERT_EQ(one.Field().Validate(), kEntryOK);
  EXPECT_EQ(one.Field().Value()->GetValue(), 4.0);
}

TEST(NumberFields, UnitsScaleEntriesAndNameTheUnit) {
  FltrBytes f;
  // The entry has two records. The second, id 102, becomes the units text beside the field.
  f.Entry(3, "leng", 4)
      .Record(101, kEditStyle, 4, 4, 60, 14, "")
      .Record(102, 0x50000000, 62, 4, 90, 14, "")
      .Layout(0);
  NumberTextEvaluator evaluator;
  ItemsDialog dialog(f.Bytes());
  auto& field = *static_cast<TNumberField*>(dialog.At(1));
  FakeUnits units;
  // The length unit has factor 0.01. The shown text is the value divided by the factor, so 0.25
  // shows as 25, and typing 50 stores 50 × 0.01 = 0.5.
  units.units[kLength] = {0.01, "cm"};
  field.SetUnitHandler(&units);
  ASSERT_NE(field.UnitsText(), nullptr);
  field.Clear();
  TFormulaValue loaded(0.25);
  field.MergeValue(loaded, -10, 10, kLength);
  field.ShowState(1, true);
  EXPECT_EQ(field.GetControl()->GetWindowText(), "25");
  EXPECT_EQ(field.UnitsText()->GetWindowText(), "cm");
  field.GetControl()->SetWindowText("50");
  ASSERT_EQ(field.Validate(), kEntryOK);
  EXPECT_DOUBLE_EQ(field.Value()->GetValue(), 0.5);
  // A formula whose units cannot be written shows "???".
  TFormulaValue formula(Str255::FromCString("bad*t"));
  // After ShowValue puts up a formula, UpdateUnitsText sets the units text shown next.
  field.ShowValue(formula, true);
  field.UpdateUnitsText();
  EXPECT_EQ(field.UnitsText()->GetWindowText(), "???");
}

TEST(NumberFields, ALinkedFieldCopiesItsValueIntoTheFirstEnabledTarget) {
  FltrBytes f;
  FieldEntry(f, 3, "offA", 101);
  FieldEntry(f, 3, "offB", 102);
  // The targets are tried in order. "none" names no item in this dialog, so the value goes to
  // offB, and offA is left unmodified.
  FieldEntry(f, 6, "link", 103).Long(FourCC("none")).Long(FourCC("offB")).Long(FourCC("offA")).Long(FourCC("    "));
  NumberTextEvaluator evaluator;
  ItemsDialog dialog(f.Bytes());
  auto* a = static_cast<TNumberField*>(dialog.At(1));
  auto* b = static_cast<TNumberField*>(dialog.At(2));
  auto* link = static_cast<TLinkedNumberField*>(dialog.At(3));
  TFormulaValue seven(7.0);
  link->ShowValue(seven, true);
  link->Click(0, 0, 0);
  EXPECT_EQ(b->Value()->GetValue(), 7.0);
  EXPECT_TRUE(b->IsModified());
  EXPECT_FALSE(b->IsBlank());
  EXPECT_FALSE(a->IsModified());

  // A mouse-down that the dialog window received inside the linked field clicks it at the
  // field's next hit test, and only once.
  TFormulaValue one(1.0);
  // b is set back to 1 so that a later click shows up as a change to 7.
  b->TakeValue(one);
  platform::RECT r;
  // Gets the linked control's rectangle in the dialog's coordinates. The mouse-down is sent 2
  // pixels inside its top-left corner.
  WindowRectInParent(link->GetControl()->GetSafeHwnd(), &r, dialog.Window().GetSafeHwnd());
  auto pump = [] {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessage(&msg);
  };
  platform::InjectMouseInput(dialog.Window().GetSafeHwnd(), platform::WM_LBUTTONDOWN, r.left + 2, r.top + 2, 0);
  pump();
  EXPECT_EQ(b->Value()->GetValue(), 1.0) << "the dialog's own mouse-down clicks nothing yet";
  // The first mouse-move over the linked control performs the pending click, so b becomes 7. The
  // second finds nothing pending, so b keeps the 1 it was reset to.
  for (const double expected : {7.0, 1.0}) {
    platform::InjectMouseInput(link->GetControl()->GetSafeHwnd(), platform::WM_MOUSEMOVE, 1, 1, 0);
    pump();
    EXPECT_EQ(b->Value()->GetValue(), expected);
    b->TakeValue(one);
  }
}

// A slider (id 150) before its field (id 101), range texts and presets.
FltrBytes SliderEntries(const char* low, const char* high, std::initializer_list<std::pair<uint16_t, const char*>> presets) {
  FltrBytes f;
  // The slider entry (kind 96, code "valu", record 150) is followed by Short(1), the preset count,
  // the low and high texts, and then a button id and value text for each preset. The field that
  // follows uses the same code "valu".
  f.Entry(96, "valu").Record(150, 0x50000003, 90, 4, 110, 80, "").Layout(0).Short(1);
  f.Short(static_cast<int16_t>(presets.size())).Text(low).Text(high);
  for (const auto& [id, value] : presets) f.Short(static_cast<int16_t>(id)).Text(value);
  FieldEntry(f, 3, "valu", 101);
  return f;
}

struct SliderDialog {
  // controls adds extra template controls, such as the preset buttons, to the dialog.
  SliderDialog(const FltrBytes& f, const std::vector<TemplateControl>& controls = {}) : dialog(f.Bytes(), controls) {}
  TSliderItem& Slider() { return *static_cast<TSliderItem*>(dialog.At(1)); }
  TNumberField& Field() { return *static_cast<TNumberField*>(dialog.At(2)); }
  // Sends a trackbar query to the slider control and returns the result as a 32-bit number (range
  // ends, tick count or position).
  int32_t Range(platform::UINT message) { return static_cast<int32_t>(Slider().GetControl()->SendMessage(message)); }
  NumberTextEvaluator evaluator;
  ItemsDialog dialog;
};

// A 0..1 range gets positions 0..20, inverted: position 0 is 1 and position 20 is 0. Position 7
// gives 1 − 7/20 = 0.65. Values out of range clamp, so -1 maps to 20 and 2 maps to 0. The loaded
// 0.5 sits at position 10.
TEST(Sliders, AUnitRangeHasTwentyPositionsInvertedAndRounded) {
  SliderDialog s(SliderEntries("0", "1", {}));
  ASSERT_EQ(s.Field().Slider(), &s.Slider());
  EXPECT_EQ(s.Range(platform::TBM_GETRANGEMIN), 0);
  EXPECT_EQ(s.Range(platform::TBM_GETRANGEMAX), 20);
  EXPECT_EQ(s.Range(platform::TBM_GETNUMTICS), 11);  // ticks at 0, 2, ..., 20
  s.Field().Clear();
  TFormulaValue v(0.5);
  s.Field().MergeValue(v, -DBL_MAX, DBL_MAX, kLength);
  s.Field().ShowState(1, true);
  EXPECT_EQ(s.Slider().PositionToValue(0), 1.0);
  EXPECT_EQ(s.Slider().PositionToValue(20), 0.0);
  EXPECT_EQ(s.Slider().PositionToValue(7), 0.65);
  EXPECT_EQ(s.Slider().ValueToPosition(-1), 20);
  EXPECT_EQ(s.Slider().ValueToPosition(2), 0);
  EXPECT_EQ(s.Range(platform::TBM_GETPOS), 10);
  // Moving the thumb writes the value into the field.
  s.Slider().SetValueFromPosition(3);
  EXPECT_EQ(s.Field().Value()->GetValue(), 0.85);
  EXPECT_EQ(s.Field().GetControl()->GetWindowText(), "0.85");
  EXPECT_TRUE(s.Field().IsModified());
}

TEST(Sliders, ValuesRoundThroughTwoDigitFormatting) {
  SliderDialog s(SliderEntries("0", "20000", {}));
  s.Field().Clear();
  TFormulaValue v(0.0);
  s.Field().MergeValue(v, -DBL_MAX, DBL_MAX, kLength);
  s.Field().ShowState(1, true);
  // Position p gives 20000 - p; with high 20000 the exponential form keeps three digits.
  EXPECT_EQ(s.Slider().PositionToValue(20000 - 12345), 12300.0);
  EXPECT_EQ(s.Slider().PositionToValue(10000), 10000.0);
  // The field's bounds narrow the values: 0..1 of 0..20000.
  s.Field().Clear();
  // With field bounds 0..1, the slider's high end drops from 20000 to 1.
  s.Field().MergeValue(v, 0, 1, kLength);
  s.Field().ShowState(1, true);
  EXPECT_EQ(s.Slider().ValueHigh(), 1.0);
  EXPECT_EQ(s.Slider().PositionToValue(20000 - 2469), 0.12);  // 0.123456 computed
}

TEST(Sliders, TheFieldsMinimumRaisesTheLowEndAndEqualEndsGiveTheBottom) {
  SliderDialog s(SliderEntries("0", "100", {}));
  s.Field().Clear();
  TFormulaValue v(50.0);
  s.Field().MergeValue(v, 10, 1000, kLength);
  s.Field().ShowState(1, true);
  // The field's minimum of 10 replaces the slider's low text of 0, so the bottom position, 100,
  // gives 10.
  EXPECT_EQ(s.Slider().ValueLow(), 10);
  EXPECT_EQ(s.Slider().PositionToValue(100), 10);
  s.Field().Clear();
  // When both bounds are 50, the value 50 maps to the bottom position.
  s.Field().MergeValue(v, 50, 50, kLength);
  s.Field().ShowState(1, true);
  EXPECT_EQ(s.Slider().ValueToPosition(50), 100);
}

TEST(Sliders, APresetOutsideTheRangeMovesTheTextAndStopsTheThumbAtTheEnd) {
  const std::vector<TemplateControl> buttons = {{"BUTTON", "", 160, 0x50010000, 120, 4, 20, 20},
                                                {"BUTTON", "", 161, 0x50010000, 120, 30, 20, 20}};
  SliderDialog s(SliderEntries("0", "100", {{160, "25"}, {161, "500"}}), buttons);
  ASSERT_EQ(s.Slider().PresetCount(), 2);
  // The button's value is read from the preset text "500".
  ASSERT_NE(s.Slider().Preset(1).button, nullptr);
  EXPECT_EQ(s.Slider().Preset(1).button->Value(), 500);
  s.Field().Clear();
  TFormulaValue v(50.0);
  s.Field().MergeValue(v, -DBL_MAX, DBL_MAX, kLength);
  s.Field().ShowState(1, true);
  // A button-down and button-up pair makes one click. The field takes the text "500", and the
  // thumb stops at position 0, the top end of the inverted range.
  s.Slider().Preset(1).button->SendMessage(platform::WM_LBUTTONDOWN, 0, 0);
  s.Slider().Preset(1).button->SendMessage(platform::WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(s.Field().GetControl()->GetWindowText(), "500");
  EXPECT_EQ(s.Range(platform::TBM_GETPOS), 0);
}

TEST(Sliders, PresetsBeyondEightMakeNoButtonAndAShortListStops) {
  std::initializer_list<std::pair<uint16_t, const char*>> nine = {
      {160, "1"}, {161, "2"}, {162, "3"}, {163, "4"}, {164, "5"}, {165, "6"}, {166, "7"}, {167, "8"}, {168, "9"}};
  SliderDialog s(SliderEntries("0", "10", nine));
  // Only eight of the nine presets are kept.
  EXPECT_EQ(s.Slider().PresetCount(), 8);
  EXPECT_EQ(s.dialog.Count(), 2);  // the field after the surplus is still read
  FltrBytes cut;
  // The preset count says 3, but only one preset follows. Building stops, and the dialog ends up
  // with no items, not even the slider.
  cut.Entry(96, "valu").Record(150, 0x50000002, 90, 4, 110, 80, "").Layout(0).Short(1).Short(3).Text("0").Text("1");
  cut.Short(160).Text("0.5");
  ItemsDialog shortList(cut.Bytes());
  EXPECT_EQ(shortList.Count(), 0);
}

}  // namespace
