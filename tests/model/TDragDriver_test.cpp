/*
 * Tests the drivers that move frames towards a dragged target. AngleNear shifts an angle by whole
 * turns. TRotateDriver turns a frame towards a wanted angle by fractions of the remaining turn and
 * keeps the pivot in place. TPointDragDriver either follows the target or, after a Retreat,
 * approaches it in limited steps, ignoring nearby mouse points until it can follow again.
 * Row-producing drivers are checked against finite differences through GoalFixture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "GoalFixture.h"
#include "Numerics.h"
#include "TParameterDriver.h"
#include "TPointDragDriver.h"
#include "ZNException.h"

namespace {

TEST(AngleNear, MovesByWholeTurnsToWithinHalfATurn) {
  struct Case {
    double x, ref, expected;
  };
  // Each expected value is x plus whole turns, lying within half a turn of ref. So 3π/2 near 0
  // gives -π/2, 0.1 near 4π gives 0.1 + 4π, and -0.1 near 2π + 0.1 gives 2π - 0.1.
  const Case cases[] = {
      {3 * Pi / 2, 0, -Pi / 2}, {Pi / 2, 0, Pi / 2},         {-3 * Pi / 2, 0, Pi / 2},
      {7, 6.5, 7},              {0.1, 4 * Pi, 0.1 + 4 * Pi}, {-0.1, 2 * Pi + 0.1, 2 * Pi - 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " near " << c.ref);
    EXPECT_NEAR(AngleNear(c.x, c.ref), c.expected, 1e-12);
  }
}

TEST(TRotateDriver, TurnsAQuarterOfTheWayThenHalfOfWhatRemains) {
  TLinkedFrame2 crank(1, PoseFrame(0, 0, 0));
  TRotateDriver driver(&crank, {1, 0}, {0, 0});
  // The handle at (1, 0) around the pivot at the origin, with target (0, 1), wants π/2. The first
  // step covers a quarter of it, π/8.
  EXPECT_TRUE(driver.SetTarget({0, 1}));
  EXPECT_DOUBLE_EQ(driver.Wanted(), Pi / 2);
  EXPECT_DOUBLE_EQ(driver.Current(), Pi / 8);
  EXPECT_TRUE(driver.ApplyToFrames());
  EXPECT_DOUBLE_EQ(crank.GetFrame().angle, Pi / 8);
  // The second apply comes with no new step and reports false.
  EXPECT_FALSE(driver.ApplyToFrames());
  driver.Accept();
  // After Accept, Advance moves half of what remains: π/8 + (π/2 - π/8)/2 = 5π/16.
  EXPECT_TRUE(driver.Advance(1e-9));
  EXPECT_DOUBLE_EQ(driver.Current(), 5 * Pi / 16);
  EXPECT_TRUE(driver.Retreat(1e-9));  // back to a quarter of the way from the accepted turn
  // Retreat makes the last step, 5π/16, the wanted angle, and goes a quarter of the way there from
  // the accepted π/8: π/8 + 0.25(5π/16 - π/8).
  EXPECT_DOUBLE_EQ(driver.Current(), 0.25 * 5 * Pi / 16 + 0.75 * Pi / 8);
  EXPECT_DOUBLE_EQ(driver.Wanted(), 5 * Pi / 16);
}

TEST(TRotateDriver, KeepsThePivotInPlace) {
  TLinkedFrame2 lever(1, PoseFrame(2, 1, 0));
  TRotateDriver driver(&lever, {4, 1}, {1, 0});  // pivot at world (3, 1)
  driver.SetTarget({3, 3});
  driver.ApplyToFrames();
  const Vector2D pivot = TransformPoint(lever.GetFrame(), {1, 0});
  EXPECT_NEAR(pivot.x, 3, 1e-14);
  EXPECT_NEAR(pivot.y, 1, 1e-14);
}

class PointDrag : public GoalFixture {
protected:
  // A driver on a body at the origin with length scale 0.5 (step limit 6,
  // capture radius 2), its target moved 10 away and a failed solve behind it.
  TPointDragDriver& Approaching() {
    driver_ = std::make_unique<TPointDragDriver>(Movable(0, 0, 0), 0, 0, 0.5);
    EXPECT_TRUE(driver_->SetTarget({10, 0}));
    EXPECT_TRUE(driver_->Retreat(1e-6));
    EXPECT_FALSE(driver_->Following());
    EXPECT_FALSE(driver_->AngleLocked());
    return *driver_;
  }
  std::unique_ptr<TPointDragDriver> driver_;
};

TEST_F(PointDrag, StepsTowardsTheTargetByAtMostTheStepLimit) {
  TPointDragDriver& d = Approaching();
  double state[3];
  d.GetState(state);
  // 7.5 is three quarters of the 10 to the target, while state[2] stays at 10. Step limits of 5
  // and 2, each with 10, give 5 and 4.
  EXPECT_DOUBLE_EQ(state[0], 7.5);  // three quarters of the way
  EXPECT_DOUBLE_EQ(state[2], 10);
  d.SetStepLimited(5, 10);
  d.GetState(state);
  EXPECT_DOUBLE_EQ(state[0], 5);
  d.SetStepLimited(2, 10);
  d.GetState(state);
  EXPECT_DOUBLE_EQ(state[0], 4);
}

TEST_F(PointDrag, ReturnsToFollowingOnceWithinTheTolerance) {
  TPointDragDriver& d = Approaching();
  // A step below the 1e-6 tolerance given to Advance returns the driver to following, with 2 rows.
  d.SetStep(1e-7);  // as if the halving had come down to it
  d.Accept();
  EXPECT_TRUE(d.Advance(1e-6));
  EXPECT_TRUE(d.Following());
  EXPECT_EQ(d.RowCount(), 2);
}

TEST_F(PointDrag, IgnoresMousePointsWithinTheCaptureRadiusWhileApproaching) {
  TPointDragDriver& d = Approaching();
  d.Accept();
  // The point (11, 1) is √2 ≈ 1.41 from the target (10, 0), inside the capture radius of 2, so it
  // is not taken but counts as the same target. The point (12.5, 0) is 2.5 away, outside the
  // radius.
  EXPECT_FALSE(d.SetTarget({11, 1}));
  EXPECT_TRUE(d.IsSameTarget({11, 1}));
  EXPECT_FALSE(d.IsSameTarget({12.5, 0}));
}

TEST_F(PointDrag, FollowingTakesOnePointPerAcceptedState) {
  TPointDragDriver d(Movable(0, 0, 0), 0, 0, 0.5);
  EXPECT_TRUE(d.SetTarget({0.1, 0}));
  EXPECT_FALSE(d.SetTarget({5, 5}));  // not taken before the next accepted state
  d.Accept();
  EXPECT_TRUE(d.SetTarget({5, 5}));
}

TEST_F(PointDrag, OnAFixedFrameFailsWithoutAMessage) {
  TLinkedFrame2 held(1, PoseFrame(0, 0, 0));
  // The held frame is a plain TLinkedFrame2, not a Movable one. IsObsolete throws a ZNException
  // pointer, which the test must delete.
  TPointDragDriver d(&held, 0, 0, 1);
  int32_t message = -1;
  try {
    d.IsObsolete();
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25104);
    message = failure->fMessage;
    delete failure;
  }
  EXPECT_EQ(message, 0);
}

TEST_F(PointDrag, RowsMatchDifferencesInBothModes) {
  TLinkedFrame* body = Movable(1, 2, 0.4);
  TPointDragDriver follow(body, 0.5, -0.3, 1);
  follow.SetTarget({3, 1});
  // Following needs 3 rows here. The same body and point are then checked again in approaching
  // mode.
  EXPECT_EQ(follow.RowCount(), 3);
  ExpectDerivativesMatchDifferences(follow);
  TPointDragDriver approach(body, 0.5, -0.3, 1);
  approach.SetTarget({3, 1});
  approach.Retreat(1e-6);
  ExpectDerivativesMatchDifferences(approach);
}

}  // namespace
