/*
 * Tests springs and dampers: the force-law text each writes as its engine goal item, the
 * dimensions of its number properties, how the rest length reacts to exponent changes, field
 * labels, and the drawn symbols and their hit tests. Between builds the kind, numbered 5, between
 * a point on a new circle body and a point on the background. It gives the constraint K, and for
 * spring kinds L and an optional damping, as formula texts before it sets the exponent. ForceLaw
 * has the constraint write its tags, then reads the goal item that follows its extra goals.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelDoubles.h"
#include "ConstraintFixture.h"
#include "TDamperBase.h"
#include "TSpringBase.h"

namespace {

void SetFormula(TFormulaValue* value, const char* text) { value->SetFormulaText(Str255::FromCString(text)); }

}  // namespace

class Springs : public ConstraintWorld {
protected:
  // The constraint, numbered 5, between two points, with K, L and C as formula texts.
  template <class T>
  T* Between(int16_t exponent, const char* damping = nullptr) {
    auto* body = Circle(1, 0, 0);
    auto* c = Join<T>(5, {PointOn(body, 2), PointOn(background, 3, 1, 0)});
    SetFormula(c->GetValue(), "K");
    // Only spring kinds have a rest length and spring damping, so if constexpr keeps these calls
    // from being instantiated for damper types.
    if constexpr (std::is_base_of_v<TSpringBase, T>) {
      SetFormula(c->GetRestLength(), "L");
      if (damping) SetFormula(c->GetSpringDamping(), damping);
    }
    c->SetExponent(exponent);
    return c;
  }
  std::string ForceLaw(TXCnstr* c) {
    ItemLogWriter writer;
    c->WriteTag(tagEngConstraint, writer);
    // Goal items are numbered from 1, so the force law is the first item after the extra goals. A
    // constant law is shown as "constant " plus std::to_string, for example "constant -50.000000".
    TConstraintGoal* item = c->GoalAt(c->GetExtraGoalCount() + 1);
    return item->IsFormula() ? TextOf(*item) : "constant " + std::to_string(item->GetValue());
  }
};

// The powers keep the sign of the displacement and of the rate, and the
// damping is parenthesised.
TEST_F(Springs, ForceLawsOfSpringsAndDampers) {
  // The expected texts write a power e as x*abs(x)^(e-1): e = 2 gives ^1 and e = -2 gives ^(-3).
  // With e = 0 only the coefficient is left, negated for a spring but not for a damper, and a
  // damped spring puts both terms in parentheses.
  const struct {
    const char* name;
    std::string law, expected;
  } cases[] = {
      {"spring e = 1", ForceLaw(Between<TLSpring>(1)), "-(K) * (Constraint[5].dp.x - (L))"},
      {"damped spring", ForceLaw(Between<TLSpring>(1, "a+b")),
       "-((K) * (Constraint[5].dp.x - (L)))-((a+b) * Constraint[5].dv.x)"},
      {"spring e = 2", ForceLaw(Between<TLSpring>(2)),
       "-(K) * (Constraint[5].dp.x - (L))*abs(Constraint[5].dp.x - (L))^1"},
      {"spring e = -2", ForceLaw(Between<TLSpring>(-2)),
       "-(K) * (Constraint[5].dp.x - (L))*abs(Constraint[5].dp.x - (L))^(-3)"},
      {"spring e = 0, formula K", ForceLaw(Between<TLSpring>(0)), "-(K)"},
      {"rotational spring", ForceLaw(Between<TRSpring>(1)), "-(K) * (Constraint[5].dp.r - (L))"},
      {"damper e = 1", ForceLaw(Between<TLDamper>(1)), "-(K) * Constraint[5].dv.x"},
      {"damper e = 2", ForceLaw(Between<TLDamper>(2)), "-(K) * Constraint[5].dv.x*abs(Constraint[5].dv.x)^1"},
      {"damper e = 0", ForceLaw(Between<TLDamper>(0)), "K"},
      {"rotational damper", ForceLaw(Between<TRDamper>(1)), "-(K) * Constraint[5].dv.r"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.law, c.expected) << c.name;
}

TEST_F(Springs, ExponentZeroWithAConstantIsTheNegatedConstant) {
  // With exponent 0 and a constant K of 50, the law folds to the constant -50. The damp-spring
  // still writes a formula, "-50-(C) * ...", because its damping C is a formula text.
  TLSpring* spring = Between<TLSpring>(0);
  spring->GetValue()->SetConstant(50);
  EXPECT_EQ(ForceLaw(spring), "constant " + std::to_string(-50.0));
  auto* both = Between<TLDampSpring>(0);
  both->GetValue()->SetConstant(50);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 1;
  // GetNumberProperty returns the damping value, which SetFormula then changes, and it reports the
  // dimension through its reference arguments. lo, hi and enabled are also filled in, but they are
  // not checked here.
  SetFormula(both->GetNumberProperty(kDampingCode, lo, hi, dimension, enabled), "C");
  EXPECT_EQ(ForceLaw(both), "-50-(C) * Constraint[5].dv.x");
  EXPECT_EQ(dimension, 0x10F00000u);
}

TEST_F(Springs, RotationalKindsUseTheAngleItemAndTheirOwnDampingDimension) {
  TRSpring* spring = Between<TRSpring>(1);
  // The law itself is not checked. The call only makes the spring write its goal items, after
  // which the first item's fThird is 2 for a rotational spring.
  ForceLaw(spring);
  EXPECT_EQ(spring->GoalAt(1)->fThird, 2);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 1;
  spring->GetNumberProperty(kDampingCode, lo, hi, dimension, enabled);
  EXPECT_EQ(dimension, 0x12FF0001u);
  spring->GetNumberProperty(kRestLengthCode, lo, hi, dimension, enabled);
  EXPECT_EQ(dimension, 0x00010000u);
  EXPECT_EQ(Between<TLSpring>(1)->GetCoefficientDimension(), 0x10E00000u);
}

// Field 21 is labelled with what it holds: a length, or a rotational spring's rest angle.
TEST_F(Springs, FieldTwentyOneLabelsTheRestLengthOrAngle) {
  const struct {
    TLink* object;
    const char* label;
  } cases[] = {{Between<TLSpring>(1), "Length"}, {Between<TRSpring>(1), "Rest angle"},
               {Between<TLDampSpring>(1), "Length"}};
  // Every kind has a value behind field 21. Only the rotational spring's label differs.
  for (const auto& k : cases) {
    const Field f = FieldOf(k.object, 21);
    EXPECT_EQ(std::string(f.label.Text()), k.label);
    EXPECT_NE(f.value, nullptr);
  }
}

// The rest length follows the ends when the exponent changes sign, never a formula.
TEST_F(Springs, TheRestLengthFollowsTheExponentsSign) {
  // A constant rest length of 0.25 survives a change to exponent 2, but exponent -1 sets it to 0,
  // and a new 0.75 is refused while the exponent is negative. Going back to exponent 1 gives 1,
  // not the refused 0.75. A formula rest length stays a formula through a negative exponent.
  TLSpring* spring = Between<TLSpring>(1);
  spring->GetRestLength()->SetConstant(0.25);
  spring->SetExponent(2);
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0.25);
  spring->SetExponent(-1);
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0);
  TFormulaValue rest(0.75);
  spring->SetNumberProperty(kRestLengthCode, &rest);
  EXPECT_EQ(spring->GetRestLength()->GetValue(), 0);  // refused while the exponent is negative
  spring->SetExponent(1);
  EXPECT_DOUBLE_EQ(spring->GetRestLength()->GetValue(), 1);
  SetFormula(spring->GetRestLength(), "L");
  spring->SetExponent(-1);
  EXPECT_TRUE(spring->GetRestLength()->IsFormula());
}

TEST_F(Springs, SymbolsOfTheSpringAndTheDamper) {
  std::vector<SymbolStep> coil;
  Between<TLSpring>(1)->GetSymbolSteps(1, coil);
  ASSERT_EQ(coil.size(), 8u);
  // The coil has 8 steps, from 0.125 to 0.875. The six inner x values are 0.1875 + 0.125(i - 1),
  // that is 0.1875, 0.3125 up to 0.8125, with y alternating +0.8 and -0.8 and starting at +0.8 for
  // i = 1.
  EXPECT_EQ(coil.front().x, 0.125);
  EXPECT_EQ(coil.back().x, 0.875);
  for (size_t i = 1; i + 1 < coil.size(); ++i) {
    EXPECT_DOUBLE_EQ(coil[i].x, 0.1875 + 0.125 * static_cast<double>(i - 1));
    EXPECT_EQ(coil[i].y, i % 2 ? 0.8 : -0.8);
  }
  std::vector<SymbolStep> cup;
  TLDamper* damper = Between<TLDamper>(1);
  damper->GetSymbolSteps(1, cup);
  EXPECT_EQ(cup[1].x, 0.6);
  EXPECT_EQ(cup[1].y, 0.7);
  EXPECT_FALSE(cup[1].draw);
  const struct {
    TTwoPointCnstr* kind;
    double x, y;
    bool hit;
  } hits[] = {
      {Between<TLSpring>(1), 1.0 / 6, 1.1, true}, {Between<TLSpring>(1), 0.16, 0, false},
      {Between<TLSpring>(1), 0.5, 1.2, false},    {damper, 0.43, -1.1, true},
      {damper, 0.64, 0, false},
  };
  for (const auto& h : hits) EXPECT_EQ(h.kind->HitSymbol(1, h.x, h.y), h.hit) << h.x << ", " << h.y;
}
