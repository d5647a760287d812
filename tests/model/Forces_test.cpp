// Forces and torques: the tools' templates, the two component modes, the
// fields and records, and the engine moving a free body as F = m a says.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ConstraintFixture.h"
#include "EngineWorld.h"
#include "ObjectSets.h"
#include "TConstraintGoal.h"
#include "TForce.h"
#include "TRectangle.h"

// Fixture on ConstraintWorld with helpers that load a template's main object, build a free block,
// and run the engine over every link in the world.
class Forces : public ConstraintWorld {
protected:
  // Registers the test classes once for the suite, before any test loads objects from templates.
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // Loads template number into world, takes the reader's first target link as the main object,
  // then finishes the reader. The static_cast does no class check, so tests that depend on the
  // class assert IsMemberOfClass themselves.
  template <class T>
  T* FromTemplate(int16_t number) {
    TObjectReader* reader = LoadTemplateObjects(number, world, nullptr, nullptr);
    TLink* main = reader->GetTargetLink(0);
    reader->FinishAndFree(nullptr);
    return static_cast<T*>(main);
  }
  // A free 1 x 1 block at the position.
  TRectangle* Block(int16_t number, double x, double y) {
    auto* r = Make<TRectangle>(number);
    r->SetSize({1, 1});
    r->ComputeBoundingRadius();
    r->LoadMaterial(1);
    r->SetPose({x, y, 0});
    return r;
  }
  // Orders the world's links as masses, then points, then the rest, and hands them to the engine.
  // Returns one BodyState per stored frame, each read as State(i, 0), the first body in that
  // order. A nonzero engine result fails the test.
  std::vector<BodyState> Run(int frames) {
    std::vector<TLink*> bodies, points, rest;
    // The checks run in order, so a link that is both a mass and a point lands in bodies.
    world->EachLinkDo([&](TLink* l) { (l->IsMass() ? bodies : l->IsPoint() ? points : rest).push_back(l); });
    bodies.insert(bodies.end(), points.begin(), points.end());
    bodies.insert(bodies.end(), rest.begin(), rest.end());
    EXPECT_EQ(engine.Run(bodies, frames), 0);
    std::vector<BodyState> states;
    for (int i = 0; i < engine.stored; ++i) states.push_back(engine.State(i, 0));
    return states;
  }
  EngineWorld engine;
};

TEST_F(Forces, TheForceTemplateIsAUnitForceAlongXEndingAtItsPoint) {
  auto* force = FromTemplate<TForce>(2506);
  ASSERT_NE(force, nullptr);
  ASSERT_TRUE(IsMemberOfClass(force, TForce::kClassId));
  ASSERT_EQ(force->PointCount(), 1);
  EXPECT_FALSE(force->IsPolar());
  EXPECT_EQ(force->XValue()->GetValue(), 1.0);
  EXPECT_EQ(force->YValue()->GetValue(), 0.0);
  EXPECT_EQ(force->GetVectorScale(), 1.0);
  // Point (2, 3) with F = (1, 0) puts the tail at point minus F: (2 - 1, 3 - 0) = (1, 3).
  force->PointAt(1)->SetLocalPose({2, 3, 0});
  // The caches are cleared and the outline rebuilt before reading the tail, so GetTail sees the
  // moved point.
  force->InvalidateCaches();
  force->UpdateScreenOutline(0);
  EXPECT_NEAR(force->GetTail().x, 1.0, 1e-12);
  EXPECT_NEAR(force->GetTail().y, 3.0, 1e-12);
}

TEST_F(Forces, SwitchingModesConvertsTheComponentsToConstants) {
  auto* force = FromTemplate<TForce>(2506);
  // X is the constant 3 and Y is the formula 2*2 with cached value 4. Going polar gives magnitude
  // sqrt(9 + 16) = 5 and direction atan2(4, 3), both as constants.
  force->XValue()->SetConstant(3);
  force->YValue()->SetFormulaText(Str255::FromCString("2*2"));
  force->YValue()->SetCachedValue(4);
  force->SetPolar(1);
  EXPECT_NEAR(force->MagnitudeValue()->GetValue(), 5, 1e-12);
  EXPECT_NEAR(force->DirectionValue()->GetValue(), std::atan2(4, 3), 1e-12);
  EXPECT_FALSE(force->MagnitudeValue()->IsFormula());
  force->DirectionValue()->SetFormulaText(Str255::FromCString("t"));
  force->DirectionValue()->SetCachedValue(std::atan2(4, 3));
  // Going back, 5 cos(atan2(4, 3)) = 3 and 5 sin(atan2(4, 3)) = 4, and the direction formula does
  // not survive as a Y formula.
  force->SetPolar(0);
  EXPECT_NEAR(force->XValue()->GetValue(), 3, 1e-12);
  EXPECT_NEAR(force->YValue()->GetValue(), 4, 1e-12);
  EXPECT_FALSE(force->YValue()->IsFormula());
  // The goal count depends on how the mode was left: two after SetPolar(0), one after the choice
  // property.
  EXPECT_EQ(force->GoalCount(), 2);
  force->SetChoiceProperty(kPolarChoiceCode);
  EXPECT_EQ(force->GoalCount(), 1);
}

// Each mode answers its own pair only; field 20 and "Fy__" set the second component.
TEST_F(Forces, ComponentsAreServedByTheCurrentMode) {
  auto* force = FromTemplate<TForce>(2506);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 0;
  EXPECT_EQ(force->GetNumberProperty(kForceXCode, lo, hi, dimension, enabled), force->XValue());
  EXPECT_EQ(dimension, kForceDimension);
  // In Cartesian mode, asking for the magnitude code returns a value other than the stored
  // magnitude.
  EXPECT_NE(force->GetNumberProperty(kForceMagnitudeCode, lo, hi, dimension, enabled), force->MagnitudeValue());
  TFormulaValue two(2.0), seven(7.0);
  force->SetIndexedField(20, &two);
  EXPECT_EQ(force->YValue()->GetValue(), 2.0);
  force->SetIndexedField(static_cast<int32_t>(kForceYCode), &seven);
  EXPECT_EQ(force->YValue()->GetValue(), 7.0);
  // While Cartesian, field 19 maps to X; after SetPolar(1), field 20 maps to the direction instead
  // of Y.
  EXPECT_EQ(force->IndexedFieldKind(19), kForceXCode);
  force->SetPolar(1);
  EXPECT_EQ(force->IndexedFieldKind(20), kForceDirectionCode);
  EXPECT_EQ(force->GetNumberProperty(kForceMagnitudeCode, lo, hi, dimension, enabled), force->MagnitudeValue());
  EXPECT_NE(force->GetNumberProperty(kForceXCode, lo, hi, dimension, enabled), force->XValue());
}

// Formula components are engine variables that come back with each frame; constants add none.
TEST_F(Forces, FormulaComponentsTakeTheFrameValues) {
  auto* force = FromTemplate<TForce>(2506);
  // base counts the variables with both components constant; a Y formula adds exactly one.
  const int32_t base = force->CountVarList();
  force->YValue()->SetFormulaText(Str255::FromCString("sin(t)"));
  ASSERT_EQ(force->CountVarList(), base + 1);
  TFormulaValue frame(0.25);
  // The frame value is delivered at index 0 and lands in Y, the only formula component.
  force->VarListItemChanged(0, &frame);
  EXPECT_EQ(force->YValue()->GetValue(), 0.25);
}

TEST_F(Forces, AnArrowWhoseTailMeetsItsPointIsIncomplete) {
  auto* force = FromTemplate<TForce>(2506);
  // With X at 0 and the template's Y already 0, the vector is zero and the tail sits on the point.
  force->XValue()->SetConstant(0);
  force->InvalidateCaches();
  force->UpdateScreenOutline(0);
  EXPECT_FALSE(force->IsComplete());
}

// Dragging the tail to (base - F) sets F.
TEST_F(Forces, TheTailSetsTheComponents) {
  auto* force = FromTemplate<TForce>(2506);
  force->PointAt(1)->SetLocalPose({1, 1, 0});
  // With the point at (1, 1) and the tail at (-2, 3), F = (1 - (-2), 1 - 3) = (3, -2).
  force->SetTipOrBase(0, {-2, 3}, {0, 0});
  EXPECT_NEAR(force->XValue()->GetValue(), 3, 1e-12);
  EXPECT_NEAR(force->YValue()->GetValue(), -2, 1e-12);
}

// x(t) = x0 + F t^2 / (2 m) under the template force turned to (2, 0).
TEST_F(Forces, AConstantForceAcceleratesAFreeBodyAtFOverM) {
  TRectangle* body = Block(20, 0, 0);
  auto* force = FromTemplate<TForce>(2506);
  // The point rides on the block at its origin, so the force acts through the centre and adds no
  // turn.
  force->PointAt(1)->SetBody(body);
  force->PointAt(1)->SetLocalPose({0, 0, 0});
  force->XValue()->SetConstant(2);
  // The mass comes from the block after LoadMaterial(1), so the expected motion needs no
  // hard-coded mass.
  const double mass = body->GetMassValue();
  const std::vector<BodyState> states = Run(20);
  ASSERT_EQ(states.size(), 20u);
  for (size_t i = 0; i < states.size(); ++i) {
    // Stored frame i is at t = step * i, so frame 0 is the start at t = 0.
    const double t = engine.step * static_cast<double>(i);
    // a = F / m with F = 2, then x = a t^2 / 2. The tolerance grows with t^2 to allow for
    // integration error.
    EXPECT_NEAR(states[i].x, 2 / mass * t * t / 2, 1e-3 * (1 + t * t)) << i;
    EXPECT_NEAR(states[i].y, 0, 1e-9);
  }
}

// omega(t) = M t / I under the torque template's moment of 1.
TEST_F(Forces, ATorqueTurnsAFreeBodyAtMOverI) {
  TRectangle* body = Block(20, 0, 0);
  auto* torque = FromTemplate<TTorque>(2507);
  ASSERT_NE(torque, nullptr);
  torque->PointAt(1)->SetBody(body);
  torque->PointAt(1)->SetLocalPose({0, 0, 0});
  // A rectangle's moment about its centre is m (w^2 + h^2) / 12; for 1 x 1 this is m / 6.
  const double inertia = body->GetMassValue() * (1.0 + 1.0) / 12;
  const std::vector<BodyState> states = Run(20);
  ASSERT_EQ(states.size(), 20u);
  // The last stored frame, 19, is at t = 19 step. With moment 1 and no other load, omega = t / I,
  // checked to 0.1 percent.
  const double t = engine.step * 19;
  EXPECT_NEAR(states[19].omega, t / inertia, 1e-3 * t / inertia);
  // A pure torque about the centre leaves the block's centre in place.
  EXPECT_NEAR(states[19].x, 0, 1e-9);
}
