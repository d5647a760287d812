// Worlds of model constraints run on the engine: the records they write
// make the engine move the bodies as the physics says.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ConstraintFixture.h"
#include "EngineWorld.h"
#include "ObjectSets.h"
#include "TConstraintGoal.h"
#include "TCustomConstraint.h"
#include "TGear.h"
#include "TLRope.h"
#include "TOval.h"
#include "TPin.h"
#include "TPiston.h"
#include "TRectangle.h"
#include "TSpringBase.h"

class ConstraintPhysics : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // A 1 x 1 body of mass 1 at the position.
  TRectangle* Block(int16_t number, double x, double y) {
    auto* r = Make<TRectangle>(number);
    r->SetSize({1, 1});
    r->ComputeBoundingRadius();
    r->LoadMaterial(1);
    r->SetPose({x, y, 0});
    return r;
  }
  // A constant force on the body's centre along the line from the origin
  // (component 0) or across it (1).
  TCustomConstraint* Push(TMass* body, int16_t number, double force, uint8_t component) {
    auto* c = Join<TCustomConstraint>(number, {PointOn(body, static_cast<int16_t>(number + 1))});
    c->SetFormulaConstant(1, c->GetActiveValue());
    c->ResizeGoals(1);
    c->GoalAt(1)->SetNumbers(0, component);
    c->GoalAt(1)->SetConstant(force);
    return c;
  }
  template <class T>
  T* FromTemplate(int16_t number) {
    TObjectReader* reader = LoadTemplateObjects(number, world, nullptr, nullptr);
    TLink* main = reader->GetTargetLink(0);
    reader->FinishAndFree(nullptr);
    return static_cast<T*>(main);
  }
  // The world's objects: bodies, then points, then the rest.
  std::vector<TLink*> Objects() {
    std::vector<TLink*> bodies, points, rest;
    world->EachLinkDo([&](TLink* l) { (l->IsMass() ? bodies : l->IsPoint() ? points : rest).push_back(l); });
    bodies.insert(bodies.end(), points.begin(), points.end());
    bodies.insert(bodies.end(), rest.begin(), rest.end());
    return bodies;
  }
  // The body's states over the frames (the background is no body of the engine's world).
  std::vector<BodyState> Run(int frames, int body = 0) {
    EXPECT_EQ(engine.Run(Objects(), frames), 0);
    std::vector<BodyState> states;
    for (int i = 0; i < engine.stored; ++i) states.push_back(engine.State(i, body));
    return states;
  }
  EngineWorld engine;
};

// Template 2509 with K = 50 on a body of mass 1: T = 2 pi sqrt(m / K).
TEST_F(ConstraintPhysics, ASpringOscillatesWithItsPeriod) {
  auto* spring = FromTemplate<TLSpring>(2509);
  ASSERT_NE(spring, nullptr);
  TRectangle* body = Block(20, 1.2, 0);
  spring->PointAt(2)->SetBody(body);
  spring->PointAt(2)->SetLocalPose({0, 0, 0});
  TFormulaValue rest(1.0);
  spring->SetNumberProperty(kRestLengthCode, &rest);
  const std::vector<BodyState> states = Run(200);
  ASSERT_EQ(states.size(), 200u);
  // The times at which the velocity changes sign, by linear interpolation.
  std::vector<double> turns;
  for (size_t i = 1; i < states.size(); ++i)
    if ((states[i - 1].vx < 0) != (states[i].vx < 0))
      turns.push_back(engine.step * (static_cast<double>(i - 1) + states[i - 1].vx / (states[i - 1].vx - states[i].vx)));
  ASSERT_GE(turns.size(), 3u);
  const double period = turns[2] - turns[0];
  EXPECT_NEAR(period, 2 * std::numbers::pi * std::sqrt(1.0 / 50), 0.005 * period);
  EXPECT_NEAR(states.front().x, 1.2, 1e-9);
}

// A spring with exponent 2 compressed below its rest length pushes its ends apart.
TEST_F(ConstraintPhysics, ACompressedSquareSpringPushesApart) {
  TRectangle* body = Block(20, 0.8, 0);
  auto* spring = Join<TLSpring>(30, {PointOn(background, 31), PointOn(body, 32)});
  spring->SetFormulaConstant(1, spring->GetActiveValue());
  spring->GetValue()->SetConstant(50);
  spring->GetRestLength()->SetConstant(1);
  spring->SetExponent(2);
  spring->GetRestLength()->SetConstant(1);
  const std::vector<BodyState> states = Run(10);
  ASSERT_FALSE(states.empty());
  EXPECT_GT(states.back().x, 0.8);
  EXPECT_GT(states.back().vx, 0);
}

// A rod from the origin keeps a swinging block's centre at its length.
TEST_F(ConstraintPhysics, ARodKeepsTheBodyAtItsLength) {
  TRectangle* body = Block(20, 1, 0);
  auto* rod = Join<TRod>(30, {PointOn(background, 31), PointOn(body, 32)});
  rod->SetFormulaConstant(1, rod->GetActiveValue());
  rod->GetValue()->SetConstant(1);
  Push(body, 40, -9.81, 1);
  for (const BodyState& s : Run(60)) EXPECT_NEAR(std::hypot(s.x, s.y), 1, 1e-3);
}

// A rope stops a block pushed away at its length; a separator one pushed closer.
TEST_F(ConstraintPhysics, RopesAndSeparatorsLimitTheDistanceOnOneSide) {
  const struct {
    int32_t type;
    double force, limit;
  } cases[] = {{TLRope::kRope, 2, 1.5}, {TLRope::kSeparator, -2, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    TearDown();
    SetUp();
    TRectangle* body = Block(20, 1, 0);
    auto* rope = Join<TLRope>(30, {PointOn(background, 31), PointOn(body, 32)});
    rope->SetFormulaConstant(1, rope->GetActiveValue());
    rope->SetPopupProperty(kRopeTypeCode, static_cast<int16_t>(c.type));
    rope->GetValue()->SetConstant(c.limit);
    Push(body, 40, c.force, 0);
    const std::vector<BodyState> states = Run(100);
    ASSERT_FALSE(states.empty());
    // The block stops at the limit, within the engine's engaging distance of
    // 0.05 (the world settings' tolerance), and never passes it.
    double extreme = states.front().x;
    for (const BodyState& s : states) extreme = c.type == TLRope::kRope ? std::max(extreme, s.x) : std::min(extreme, s.x);
    EXPECT_NEAR(extreme, c.limit, 0.05);
    EXPECT_NEAR(states.back().x, extreme, 0.01);
  }
}

// A position actuator holds its length against a push.
TEST_F(ConstraintPhysics, APositionActuatorHoldsItsLength) {
  TRectangle* body = Block(20, 1.2, 0);
  auto* actuator = Join<TLPiston>(30, {PointOn(background, 31), PointOn(body, 32)});
  actuator->SetFormulaConstant(1, actuator->GetActiveValue());
  actuator->SetPopupProperty(kLimitKindCode, -1);
  actuator->SetPopupProperty(kDriveKindCode, TPiston::kPosition);
  EXPECT_DOUBLE_EQ(actuator->GetValue()->GetValue(), 1.2);
  Push(body, 40, 3, 0);
  for (const BodyState& s : Run(40)) EXPECT_NEAR(s.x, 1.2, 1e-3);
}

// A velocity motor on a pinned block turns it at its rate.
TEST_F(ConstraintPhysics, AVelocityMotorTurnsAtItsRate) {
  TRectangle* body = Block(20, 0, 0);
  auto* pin = Join<TPin>(30, {PointOn(background, 31), PointOn(body, 32)});
  pin->SetAlwaysActive(1);
  auto* motor = Join<TRPiston>(40, {PointOn(background, 41), PointOn(body, 42)});
  motor->SetFormulaConstant(1, motor->GetActiveValue());
  motor->SetPopupProperty(kLimitKindCode, -1);
  motor->SetPopupProperty(kDriveKindCode, TPiston::kVelocity);
  motor->GetValue()->SetConstant(2);
  const std::vector<BodyState> states = Run(20);
  ASSERT_FALSE(states.empty());
  EXPECT_NEAR(states.back().omega, 2, 1e-6);
  EXPECT_NEAR(states.back().x, 0, 1e-6);
}

// Two pinned discs of radii 2 and 1 in mesh, the larger driven at 2 rad/s: the
// smaller turns the other way at the ratio of the radii, -4 rad/s.
TEST_F(ConstraintPhysics, AGearPairTurnsAtTheRatioOfItsRadii) {
  TOval* driven = Circle(20, 0, 0, 2);
  TOval* follower = Circle(21, 3, 0, 1);
  for (int16_t k = 0; k < 2; ++k) {
    TOval* disc = k == 0 ? driven : follower;
    disc->LoadMaterial(1);
    const double x = 3.0 * k;
    Join<TPin>(static_cast<int16_t>(30 + 3 * k), {PointOn(background, static_cast<int16_t>(31 + 3 * k), x, 0),
                                                  PointOn(disc, static_cast<int16_t>(32 + 3 * k))})
        ->SetAlwaysActive(1);
  }
  auto* motor = Join<TRPiston>(40, {PointOn(background, 41), PointOn(driven, 42)});
  motor->SetFormulaConstant(1, motor->GetActiveValue());
  motor->SetPopupProperty(kLimitKindCode, -1);
  motor->SetPopupProperty(kDriveKindCode, TPiston::kVelocity);
  motor->GetValue()->SetConstant(2);
  auto* gear = FromTemplate<TGear>(2552);
  for (int16_t k = 1; k <= 2; ++k) {
    gear->PointAt(k)->SetBody(k == 1 ? driven : follower);
    gear->PointAt(k)->SetLocalPose({0, 0, 0});
  }
  EXPECT_EQ(engine.Run(Objects(), 20), 0);
  ASSERT_GT(engine.stored, 1);
  const int last = engine.stored - 1;
  EXPECT_NEAR(engine.State(last, 0).omega, 2, 1e-6);
  EXPECT_NEAR(engine.State(last, 1).omega, -4, 1e-4);
  EXPECT_NEAR(engine.State(last, 1).x, 3, 1e-6);
}
