// The commands of the objects' control menus: each binds a new control to
// one of the object's values, which takes the control's reference text as its
// formula, and answers the value before the change in display units with the
// range the control is offered.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "ConstraintFixture.h"
#include "Menus.h"
#include "TDamperBase.h"
#include "TGear.h"
#include "TLRope.h"
#include "TRRope.h"
#include "TSlot.h"
#include "TSpringBase.h"

namespace {

// Display units of centimetres and degrees; other dimensions stay in SI.
class CentimetreDegreeUnits : public TFormulaContext {
public:
  void ToDisplayUnits(double& value, FormulaDimension dimension) const override { value *= Factor(dimension); }
  void ToInternalUnits(double& value, FormulaDimension dimension) const override { value /= Factor(dimension); }
  void FormatValue(double value, FormulaDimension, int16_t, Str255& text) const override {
    text = Str255::FromCString(std::to_string(value).c_str());
  }
  static double Factor(FormulaDimension dimension) {
    if (dimension == kLengthDimension) return 100;
    if (dimension == kAngleDimension) return 180 / std::numbers::pi;
    return 1;
  }
};

const Str255 kControlText = Str255::FromCString("Slider[7]");

struct Answer {
  int32_t handled = 0;
  double value = -1, lower = -1, upper = -1;
};

}  // namespace

class ControlCommands : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  void SetUp() override {
    ConstraintWorld::SetUp();
    world->units = &units;
  }
  static Answer Bind(TDrawLink* object, int16_t command) {
    Answer a;
    Str255 first = kControlText, second;
    a.handled = object->GetFieldInfo(command, first, second, a.value, a.lower, a.upper);
    return a;
  }
  // A constraint of the kind between a point on a circle and one on the background a unit apart.
  // Its activity is the constant 1.
  template <class T>
  T* Between() {
    T* c = Join<T>(static_cast<int16_t>(10 + world->GetSize()),
                   {PointOn(Circle(static_cast<int16_t>(20 + world->GetSize()), 0, 0), 30), PointOn(background, 31, 1)});
    c->GetActiveValue()->SetConstant(1);
    return c;
  }
  CentimetreDegreeUnits units;
};

// Each command drives the value it names; lengths and angles come back in
// display units, other values as they are.
TEST_F(ControlCommands, EachCommandBindsItsValue) {
  auto* spring = Between<TLSpring>();
  spring->GetValue()->SetConstant(50);
  spring->GetRestLength()->SetConstant(0.5);
  auto* rSpring = Between<TRSpring>();
  rSpring->GetRestLength()->SetConstant(std::numbers::pi / 2);
  auto* damper = Between<TLDamper>();
  damper->GetValue()->SetConstant(3);
  auto* rope = Between<TLRope>();
  rope->GetValue()->SetConstant(2);
  auto* rRope = Between<TRRope>();
  rRope->GetMaximum()->SetConstant(std::numbers::pi);
  auto* gear = Between<TGear>();
  gear->GetRatio()->SetConstant(2);
  auto* slot = Between<TSlot>();

  const struct Case {
    TConstraint* object;
    int16_t command;
    TFormulaValue* bound;
    double value;
  } cases[] = {
      {spring, 5320, spring->GetActiveValue(), 1},     {spring, 5321, spring->GetValue(), 50},
      {spring, 5322, spring->GetRestLength(), 50},     {rSpring, 5330, rSpring->GetActiveValue(), 1},
      {rSpring, 5332, rSpring->GetRestLength(), 90},   {damper, 5340, damper->GetActiveValue(), 1},
      {damper, 5341, damper->GetValue(), 3},           {rope, 5310, rope->GetActiveValue(), 1},
      {rope, 5311, rope->GetValue(), 200},             {rope, 5312, rope->GetElasticityValue(), 0},
      {rRope, 5350, rRope->GetActiveValue(), 1},       {rRope, 5351, rRope->GetMaximum(), 180},
      {gear, 5410, gear->GetActiveValue(), 1},         {gear, 5411, gear->GetRatio(), 2},
      {slot, 5240, slot->GetActiveValue(), 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    const double before = k.bound->GetValue();
    const Answer a = Bind(k.object, k.command);
    EXPECT_EQ(a.handled, 1);
    EXPECT_EQ(TextOf(*k.bound), "Slider[7]");
    EXPECT_NEAR(a.value, k.value, 1e-9) << before;
  }
  // Other commands are not the kinds' own.
  EXPECT_EQ(Bind(damper, 5322).handled, 0);
  EXPECT_EQ(Bind(spring, 5341).handled, 0);
}

// The ranges offered: a hundredth of a spring's coefficient to the value; a
// rope's length from the reference length to the larger side of the world.
TEST_F(ControlCommands, SpringAndRopeControlsOfferTheirRanges) {
  auto* spring = Between<TLSpring>();
  spring->GetValue()->SetConstant(-50);
  const Answer k = Bind(spring, 5321);
  EXPECT_DOUBLE_EQ(k.lower, -50);
  EXPECT_DOUBLE_EQ(k.upper, -0.5);

  auto* rope = Between<TLRope>();
  world->gridStep = 0.25;
  const Answer length = Bind(rope, 5311);
  EXPECT_DOUBLE_EQ(length.lower, 25);
  EXPECT_DOUBLE_EQ(length.upper, 1200);
}

// Binding the ratio or the rod value stops the automatic rule that set it.
TEST_F(ControlCommands, TheGearsRatioControlEndsTheAutomaticRatio) {
  auto* gear = Between<TGear>();
  gear->SetBoolProperty(kAutoRatioCode, 1);
  gear->SetBoolProperty(kRodAlwaysOnCode, 1);
  Bind(gear, 5411);
  Bind(gear, 5412);
  int16_t value = 1, enabled = 0;
  gear->GetBoolProperty(kAutoRatioCode, value, enabled);
  EXPECT_EQ(value, 0);
  gear->GetBoolProperty(kRodAlwaysOnCode, value, enabled);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(TextOf(*gear->GetRod()), "Slider[7]");
}

// A body's and a point's position controls answer the old value in display units.
TEST_F(ControlCommands, BodyAndPointPositionsComeBackInDisplayUnits) {
  TOval* body = Circle(40, 1.5, -2);
  TPoint* point = PointOn(body, 41, 0.25, 0);
  EXPECT_NEAR(Bind(body, 5201).value, 150, 1e-9);
  EXPECT_NEAR(Bind(body, 5228).value, 50, 1e-9);
  EXPECT_NEAR(Bind(point, 5230).value, 25, 1e-9);
}

// Linear springs and dampers and ropes open their own settings windows;
// the command is theirs only while they are selected.
TEST_F(ControlCommands, SettingsWindowsOpenForTheirKinds) {
  RecordingDialogs dialogs;
  auto* spring = Between<TLSpring>();
  auto* damper = Between<TLDamper>();
  auto* rope = Between<TLRope>();
  rope->SetPopupProperty(kRopeTypeCode, TLRope::kRope);
  auto* rod = Between<TLRope>();
  rod->SetPopupProperty(kRopeTypeCode, TLRope::kRod);
  const struct {
    TConstraint* object;
    int16_t command;
  } cases[] = {{spring, 10411}, {damper, 10413}, {rope, 10412}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.command);
    int16_t handled = 0;
    k.object->DoMenuCommand(k.command, handled);
    EXPECT_EQ(handled, 1);
    ASSERT_FALSE(dialogs.opened.empty());
    EXPECT_EQ(dialogs.opened.back(), std::make_pair(k.command, static_cast<TLink*>(k.object)));
    EnableCommand(k.command, false);
    k.object->SetupMenus();
    EXPECT_FALSE(IsCommandEnabled(k.command));
    k.object->SetSelected(1, 0);
    k.object->SetupMenus();
    EXPECT_TRUE(IsCommandEnabled(k.command));
  }
  // A rod and a rotational spring have no window of their own.
  const size_t opened = dialogs.opened.size();
  int16_t handled = 0;
  rod->DoMenuCommand(10412, handled);
  Between<TRSpring>()->DoMenuCommand(10411, handled);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(dialogs.opened.size(), opened);
}
