/*
 * Tests the geometric goals given to the solver. Each goal collects placements, each a frame with
 * a local point and angle, and reports a row count. Residual fills the goal's rows of a matrix and
 * returns its error. GoalFixture makes free frames with Movable and fixed ones with Root. Its
 * Evaluate gathers the right-hand sides, coefficients and error, and
 * ExpectDerivativesMatchDifferences checks the coefficient rows against finite differences. The
 * tests cover chain lengths, lines, curves, coincidence with and without angles, body coordinates,
 * fixed frames, and degenerate goals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineServices.h"
#include "GoalFixture.h"
#include "Numerics.h"
#include "TBodyCoordinateGoal.h"
#include "TChainLengthGoal.h"
#include "TCoincidentGoal.h"
#include "TOnCurveGoal.h"
#include "TOnLineGoal.h"
#include "ZNException.h"

namespace {

using GoalRows = GoalFixture;

// A spline through points on the line y = 1, in its frame's coordinates.
void* StraightSpline() {
  void* spline = EngineServices().EngineNewSpline(0);
  // The points are x, y pairs, four of them on y = 1. The setter is expected to return 0.
  double points[] = {-4, 1, -1, 1, 2, 1, 5, 1};
  EXPECT_EQ(EngineServices().EngineSetSplinePoints(spline, 4, points), 0);
  return spline;
}

// A spline through points on a parabola, so that the tangent turns.
void* CurvedSpline() {
  void* spline = EngineServices().EngineNewSpline(0);
  // The five points lie on y = x²/2, for example 1.5² / 2 = 1.125.
  double points[] = {-3, 4.5, -1.5, 1.125, 0, 0, 1.5, 1.125, 3, 4.5};
  EXPECT_EQ(EngineServices().EngineSetSplinePoints(spline, 5, points), 0);
  return spline;
}

TEST_F(GoalRows, DerivativesMatchDifferencesForEveryGoalKind) {
  TLinkedFrame* a = Movable(0.5, -0.2, 0.3);
  TLinkedFrame* b = Movable(2.5, 1.0, -0.7);
  TLinkedFrame* c = Movable(-1.0, 2.0, 1.1);
  TLinkedFrame* root = Root(0.2, 0.1, 0.4);

  TChainLengthGoal rod(1, 2.0);
  rod.AddPlacement(a, 0.7, 0.1, 0);
  rod.AddPlacement(b, -0.3, 0.4, 0);
  TMaxChainLengthGoal rope(1, 1.0);  // taut: the chain is longer
  rope.AddPlacement(root, 0, 0, 0);
  rope.AddPlacement(a, 0.4, -0.6, 0);
  rope.AddPlacement(b, 0.2, 0.2, 0);
  rope.AddPlacement(a, -0.5, 0.3, 0);  // two links end on a
  TOnLineGoal slot(1, a, 0.3, 0.8, 0.6);
  slot.AddPlacement(b, 0.5, -0.5, 0);
  slot.AddPlacement(c, -0.2, 0.3, 0);
  TOnLineAngleGoal keyedSlot(1, a, 0.3, 0.8, 0.6, 0.5);
  keyedSlot.AddPlacement(b, 0.5, -0.5, 0.2);
  keyedSlot.AddPlacement(root, 0.1, 0.1, 0);
  TOnCurveGoal curve(1, a, 0.6, -0.4, 0.25, CurvedSpline(), 1e-12);
  curve.AddPlacement(b, -0.3, 0.9, 0);
  TCoincidentGoal pin(1, a, 0.9, 0.2, 0);
  pin.AddPlacement(b, -0.6, 0.3, 0);
  pin.AddPlacement(root, 0.5, 0.5, 0);
  TCoincidentAngleGoal weld(1, b, 0.4, -0.1, 0.3, 2.0);
  weld.AddPlacement(a, 0.2, 0.2, 0.1);
  weld.AddPlacement(c, -0.4, 0.5, -0.2);
  TBodyXGoal x(b, 1);
  TBodyYGoal y(b, 2);
  TBodyAngleGoal angle(c, 1);

  struct Case {
    const char* name;
    TGeomGoal& goal;
    int32_t rows;
  };
  // The counts show a chain taking one row whatever its links. An on-line goal takes one row per
  // placement and a coincident goal two, and each angle form adds one row per placement: pin has 2
  // placements and 4 rows, weld 6.
  const Case cases[] = {
      {"chain", rod, 1},         {"max chain", rope, 1}, {"on line", slot, 2},   {"on line with angle", keyedSlot, 4},
      {"on curve", curve, 1},    {"coincident", pin, 4}, {"coincident with angle", weld, 6},
      {"body x", x, 1},          {"body y", y, 1},       {"body angle", angle, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.goal.RowCount(), k.rows);
    const auto rows = Evaluate(k.goal);
    // Every pose is chosen so that no goal is met, with an error above 0.01, so the derivatives
    // are not checked at a solution.
    EXPECT_GT(rows.error, 0.01);
    ExpectDerivativesMatchDifferences(k.goal);
  }
}

TEST_F(GoalRows, ChainLengths) {
  TLinkedFrame* a = Movable(0, 0, 0);
  TLinkedFrame* b = Movable(3, 0, 0);
  TLinkedFrame* c = Movable(3, 4, 0);

  TChainLengthGoal single(1, 5);
  single.AddPlacement(a, 0, 0, 0);
  const auto one = Evaluate(single);
  // A single placement has no length to measure, so its error is 0.
  EXPECT_EQ(one.error, 0);

  TChainLengthGoal pair(1, 5);
  pair.AddPlacement(a, 0, 0, 0);
  pair.AddPlacement(b, 0, 0, 0);
  const auto two = Evaluate(pair);
  // a and b are 3 apart against a length of 5, giving -2 and an error of 2. The chain a, b, c
  // measures 3 + 4 = 7 against 0.
  EXPECT_DOUBLE_EQ(two.rhs[0], -2);
  EXPECT_DOUBLE_EQ(two.error, 2);

  TChainLengthGoal chain(1, 0);
  for (TLinkedFrame* f : {a, b, c}) chain.AddPlacement(f, 0, 0, 0);
  EXPECT_DOUBLE_EQ(Evaluate(chain).error, 7);

  TMaxChainLengthGoal rope(1, 5);
  rope.AddPlacement(a, 0, 0, 0);
  rope.AddPlacement(b, 0, 4, 0);  // length 5: neither longer nor shorter
  EXPECT_EQ(Evaluate(rope).error, 0);
  for (double length : {4.0, 6.0}) {
    // Frame b at (length, -4) with the local point (0, 4) puts the point at (length, 0). At 4 the
    // rope is slack, so its row is 0. At 6 it is 1 too long, and only then is the coefficient 1.
    // The placements are invalidated after each frame change, before evaluating.
    b->SetFrameValues(PoseFrame(length, -4, 0));
    rope.InvalidatePlacements();
    const auto r = Evaluate(rope);
    SCOPED_TRACE(length);
    EXPECT_DOUBLE_EQ(r.rhs[0], length == 6 ? 1 : 0);
    EXPECT_DOUBLE_EQ(r.error, length == 6 ? 1 : 0);
    EXPECT_EQ(r.coefficients[0][3], length == 6 ? 1 : 0);
  }
}

TEST_F(GoalRows, OnLineOfTheWorldXAxis) {
  TLinkedFrame* a = Movable(2, 0, 0);
  // A null frame puts the line in world coordinates, here the x axis. The point at y = -3 gives
  // -3, with a coefficient on y alone.
  TOnLineGoal slot(1, nullptr, 0, 0, 0);
  slot.AddPlacement(a, 0, -3, 0);
  const auto r = Evaluate(slot);
  EXPECT_DOUBLE_EQ(r.rhs[0], -3);
  EXPECT_EQ(r.coefficients[0], (std::vector<double>{0, 1, 0}));
}

TEST_F(GoalRows, CoincidentAngleRowKeepsWithinHalfATurn) {
  TLinkedFrame* a = Movable(0, 0, 0);
  TCoincidentAngleGoal weld(1, nullptr, 0, 0, 3 * Pi / 2, 1);
  weld.AddPlacement(a, 0, 0, 0);
  // The target angle 3π/2 against a frame angle of 0 gives -π/2, not 3π/2.
  EXPECT_NEAR(Evaluate(weld).rhs[0], -Pi / 2, 1e-15);
}

TEST_F(GoalRows, PointsOnFixedFramesTakeNoRows) {
  TLinkedFrame* first = Root(0, 0, 0);
  TLinkedFrame* second = Root(1, 0, 0);
  TCoincidentGoal pin(1, first, 0, 0, 0);
  pin.AddPlacement(second, 0, 0, 0);
  // Two fixed frames still count 2 rows, but Residual writes none into a 0-row matrix and returns
  // 1, the distance from (0, 0) to (1, 0).
  EXPECT_EQ(pin.RowCount(), 2);
  TSmallMatrix m(0, 2);
  m.Clear();
  EXPECT_DOUBLE_EQ(pin.Residual(&m), 1);
  EXPECT_EQ(m.RowCursor(), 0);
}

TEST_F(GoalRows, AnAngleGoalWithTwoPlacementsWritesEveryRowItCounts) {
  TLinkedFrame* a = Movable(0, 0, 0.2);
  TLinkedFrame* b = Movable(1, 1, -0.1);
  TCoincidentAngleGoal weld(0, nullptr, 0.5, 0.5, 0, 1);
  weld.AddPlacement(a, 0, 0, 0);
  weld.AddPlacement(b, 0, 0, 0);
  ASSERT_EQ(weld.RowCount(), 6);
  const auto r = Evaluate(weld);
  EXPECT_NEAR(r.rhs[0], -0.2, 1e-15);  // angle rows of a and of b, each before its point rows
  EXPECT_NEAR(r.rhs[3], 0.1, 1e-15);
  EXPECT_DOUBLE_EQ(r.rhs[4], -0.5);
  TSmallMatrix tooSmall(6, 4);
  tooSmall.Clear();
  // The Residual call on the 6 by 4 matrix fails with -25104.
  EXPECT_EQ(ErrorOfFailure([&] { weld.Residual(&tooSmall); }), -25104);
}

TEST_F(GoalRows, DegenerateGoals) {
  TLinkedFrame* a = Movable(0, 0, 0);
  TLinkedFrame* fixedA = Root(0, 0, 0);
  TLinkedFrame* fixedB = Root(1, 0, 0);
  // This global tolerance is what lets the met goal below count as not obsolete.
  gGeomTolerance = 1e-6;

  TOnLineGoal ownBody(1, a, 0, 0, 0);
  // A line on a and a placement on a are degenerate, and the placement is dropped, leaving 0.
  ownBody.AddPlacement(a, 0, 1, 0);
  EXPECT_TRUE(ownBody.IsDegenerate());
  EXPECT_EQ(ownBody.PlacementCount(), 0);

  // The points on the two fixed frames are 1 apart. The goal numbered 7 is reported obsolete,
  // while the one numbered 0 throws an exception that carries an error and a message.
  TCoincidentGoal owned(7, fixedA, 0, 0, 0);
  owned.AddPlacement(fixedB, 0, 0, 0);
  EXPECT_TRUE(owned.IsObsolete());

  TCoincidentGoal ownerless(0, fixedA, 0, 0, 0);
  ownerless.AddPlacement(fixedB, 0, 0, 0);
  int32_t message = 0;
  try {
    ownerless.IsObsolete();
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25104);
    message = failure->fMessage;
    delete failure;
  }
  EXPECT_EQ(message, 2137063509);

  TCoincidentGoal met(0, fixedA, 0, 0, 0);
  met.AddPlacement(fixedA, 0, 0, 0);
  EXPECT_FALSE(met.IsObsolete());  // degenerate but within the tolerance
}

TEST_F(GoalRows, CurveGoalMeasuresTheSignedDistance) {
  // The point (1, 1.5) is 0.5 above the spline on y = 1.
  TLinkedFrame* a = Movable(1, 1.5, 0);
  TOnCurveGoal onCurve(1, nullptr, 0, 0, 0, StraightSpline(), 1e-12);
  onCurve.AddPlacement(a, 0, 0, 0);
  const auto r = Evaluate(onCurve);
  EXPECT_NEAR(r.rhs[0], 0.5, 1e-9);  // left of a curve that runs towards +x
  EXPECT_NEAR(r.coefficients[0][1], 1, 1e-9);
}

TEST_F(GoalRows, BodyGoalPutsTheBodyAtItsTarget) {
  TLinkedFrame* a = Movable(1, 0, 0);
  TBodyXGoal x(a, 3);
  // PrepareToSolve moves a straight to x = 3, so the error is 0. On a fixed frame the goal is
  // degenerate and Residual(nullptr) returns 0.
  EXPECT_TRUE(x.PrepareToSolve());
  EXPECT_EQ(a->GetFrame().x, 3);
  EXPECT_EQ(Evaluate(x).error, 0);
  TLinkedFrame* fixed = Root(1, 0, 0);
  TBodyXGoal held(fixed, 3);
  EXPECT_TRUE(held.IsDegenerate());
  EXPECT_EQ(held.Residual(nullptr), 0);
}

}  // namespace
