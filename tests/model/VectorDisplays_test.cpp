// Vector displays: the formulas they build from the carrier and the field
// constraints, the frame values they take back, and their tips.
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "TFieldCnstr.h"
#include "TFormulaValue.h"
#include "TGlobalVectorHandler.h"
#include "TRectangle.h"
#include "TVectorDisplay.h"

class VectorDisplays : public ConstraintWorld {
protected:
  // Classes are registered once for the whole suite. Numbers 2 and 5 for gravity and the body
  // reappear in the formula texts, such as "constraintpairs(2,5)".
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  void SetUp() override {
    ConstraintWorld::SetUp();
    SetVectorDisplayFactory(NewVectorDisplayOfKind);
    handler = Make<TGlobalVectorHandler>(9988);
    gravity = Make<TGravCnstr>(2);
    body = Make<TRectangle>(5);
  }
  void TearDown() override {
    // Displays made through Display are deleted here, because the fixture owns them through made.
    for (TVectorDisplay* d : made) delete d;
    ConstraintWorld::TearDown();
  }
  template <class T>
  T* Display(int16_t kind, int16_t index, TVectorThing* owner) {
    TVectorDisplay* d = NewVectorDisplayOfKind(kind, index, owner, handler);
    made.push_back(d);
    return static_cast<T*>(d);
  }
  static std::vector<std::string> Texts(const TVectorDisplay& d) {
    std::vector<std::string> texts;
    // Formulas are indexed from 1 through ListSize.
    for (int32_t i = 1; i <= d.ListSize(); ++i) texts.push_back(TextOf(*d.FormulaAt(i)));
    return texts;
  }
  TGlobalVectorHandler* handler = nullptr;
  TGravCnstr* gravity = nullptr;
  TRectangle* body = nullptr;
  std::vector<TVectorDisplay*> made;
};

// A body's velocity is drawable before any run: its own values, times the scale.
TEST_F(VectorDisplays, ABodysVelocityNeedsNoFrame) {
  TFormulaValue *vx, *vy, *vr;
  body->GetVelocityFormulas(vx, vy, vr);
  vx->SetConstant(2);
  vy->SetConstant(-1);
  // A body's velocity display keeps no formulas of its own. Its tip is the base plus 0.2 times the
  // value, so (1,1) + 0.2×(2,−1) = (1.4, 0.8).
  auto* d = Display<TVectorDisplay>(kVelocityDisplay, 0, body);
  EXPECT_TRUE(d->IsBuilt());
  EXPECT_EQ(d->CountValues(), 0);
  EXPECT_FALSE(d->NeedsFrameValues());
  Vector2D tip;
  d->GetTip(tip, {1, 1});
  EXPECT_DOUBLE_EQ(tip.x, 1 + 0.2 * 2);
  EXPECT_DOUBLE_EQ(tip.y, 1 - 0.2);
  Vector2D scaled;
  ASSERT_TRUE(d->GetScaledValue(0, scaled));
  EXPECT_DOUBLE_EQ(scaled.x, 0.4);
  // Only index 0 has a scaled value.
  EXPECT_FALSE(d->GetScaledValue(1, scaled));
}

// A point's velocity: two formulas on its reference; no value before the first frame.
TEST_F(VectorDisplays, APointsVelocityComesFromItsFormulas) {
  TPoint* point = PointOn(body, 3);
  auto* d = Display<TFormulaVector>(kForceDisplay, 0, point);
  EXPECT_EQ(d->CountValues(), 2);
  EXPECT_EQ(Texts(*d), (std::vector<std::string>{"Point[3].v.x", "Point[3].v.y"}));
  Vector2D tip;
  // No frame values have arrived yet, so the tip stays at the base.
  d->GetTip(tip, {1, 2});
  EXPECT_EQ(tip.x, 1);
  EXPECT_EQ(tip.y, 2);
  auto* force = Display<TFormulaVector>(kForceDisplay, 2, point);
  force->CountValues();
  EXPECT_EQ(Texts(*force), (std::vector<std::string>{"constraintforce(Point[3]).x", "constraintforce(Point[3]).y"}));
  TFormulaValue x(3.0), y(4.0);
  // Values 3 and 4 move the tip to (1.6, 2.8).
  d->VarListItemChanged(0, &x);
  d->VarListItemChanged(1, &y);
  d->GetTip(tip, {1, 2});
  EXPECT_DOUBLE_EQ(tip.x, 1 + 0.2 * 3);
  EXPECT_DOUBLE_EQ(tip.y, 2 + 0.2 * 4);
}

TEST_F(VectorDisplays, FieldPairFormulasNameTheFieldAndTheBody) {
  gravity->SetGravityKind(TGravCnstr::kPlanetary);
  // Planetary gravity makes the pair display depend on field 2 and body 5. Its 11 formulas are a
  // count followed by x and y for each of five pairs.
  auto* d = Display<TFieldPairVector>(kPairForceDisplay, 6, body);
  ASSERT_EQ(handler->FindGravityField(), gravity);
  d->BuildFormulas();
  int16_t depends = 0, complete = 0;
  d->GetFormulaState(depends, complete);
  EXPECT_EQ(depends, 1);
  EXPECT_EQ(complete, 1);
  const std::vector<std::string> texts = Texts(*d);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[0], "constraintpairs(2,5)");
  EXPECT_EQ(texts[1], "constraintforcepair(2,5,1).x");
  EXPECT_EQ(texts[2], "constraintforcepair(2,5,1).y");
  EXPECT_EQ(texts[10], "constraintforcepair(2,5,5).y");
  // A complete list is rewritten in place.
  TFormulaValue* first = d->FormulaAt(1);
  // Rebuilding a complete list keeps the same formula objects.
  d->BuildFormulas();
  EXPECT_EQ(d->FormulaAt(1), first);
  EXPECT_EQ(d->ListSize(), 11);
  // Gravity off: complete, the list as it was.
  gravity->SetGravityKind(TGravCnstr::kNone);
  // Turning gravity off still reports complete and leaves the 11 formulas as they were.
  d->BuildFormulas();
  d->GetFormulaState(depends, complete);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(d->ListSize(), 11);
}

TEST_F(VectorDisplays, FrictionFormulasListTheForcesThenTheContactPoints) {
  auto* d = Display<TContactVector>(kContactDisplay, 10, body);
  const std::vector<std::string> texts = Texts(*d);
  // The 21 formulas for index 10 are a count, ten force components and ten contact point
  // components.
  ASSERT_EQ(d->CountValues(), 21);
  const std::vector<std::string> expected = {"contactpairs(5)", "frictionforcepair(5,1).x", "frictionforcepair(5,1).y"};
  EXPECT_EQ(Texts(*d).front(), expected[0]);
  EXPECT_EQ(Texts(*d)[1], expected[1]);
  EXPECT_EQ(Texts(*d)[10], "frictionforcepair(5,5).y");
  EXPECT_EQ(Texts(*d)[11], "contactpair(5,1).x");
  EXPECT_EQ(Texts(*d)[20], "contactpair(5,5).y");
  // Index 9 combines contacts with collisions: the larger pair count, impulse divided by the step
  // as added force, and the collision point wherever the contact point is zero.
  auto* contact = Display<TContactVector>(kContactDisplay, 9, body);
  ASSERT_EQ(contact->CountValues(), 21);
  EXPECT_EQ(TextOf(*contact->FormulaAt(1)), "max(contactpairs(5),collisionpairs(5))");
  EXPECT_EQ(TextOf(*contact->FormulaAt(2)), "contactforcepair(5,1).x+collisionimpulsepair(5,1).x/extdt()");
  EXPECT_EQ(TextOf(*contact->FormulaAt(12)), "if(contactpair(5,1).x<>0,contactpair(5,1).x,collisionpair(5,1).x)");
}

// The count formula gives the active pairs; pairs beyond the five with formulas have no value.
TEST_F(VectorDisplays, FrameValuesSetTheActivePairs) {
  auto* d = Display<TContactVector>(kContactDisplay, 10, body);
  d->CountValues();
  // Value 0 feeds the count formula, which sets the active pairs.
  d->TakeFrameValue(0, 7);
  EXPECT_EQ(d->GetActivePairs(), 7);
  // Values 1 to 10 fill x and y for each pair in turn, so pair 5 takes values 9 and 10.
  for (int32_t i = 1; i <= 10; ++i) d->TakeFrameValue(i, i);
  Vector2D value;
  d->GetPairValue(5, value);
  EXPECT_EQ(value.x, 9);
  EXPECT_EQ(value.y, 10);
  handler->SetChoiceProperty(FourCC("d4  "));  // arrows end at their point: values negated
  d->RefreshStyle();
  d->GetPairValue(5, value);
  EXPECT_EQ(value.x, -9);
  d->TakeFrameValue(40, 1);  // past the list: ignored
  EXPECT_EQ(d->ListSize(), 21);
  gravity->SetGravityKind(TGravCnstr::kPlanetary);
  handler->FindGravityField();
  auto* pairs = Display<TFieldPairVector>(kPairForceDisplay, 6, body);
  pairs->CountValues();
  // A count of 40000 is clamped to 32767. Pair 6 has no formula, so its value is 0.
  pairs->TakeFrameValue(0, 40000);
  EXPECT_EQ(pairs->GetActivePairs(), 32767);
  pairs->GetPairValue(6, value);
  EXPECT_EQ(value.x, 0);
}
