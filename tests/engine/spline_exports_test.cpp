/*
 * Exercises the C-callable spline functions through opaque handles. A handle from EngineNewSpline
 * is given a type and points, then sampled, searched, bounded or tested, and finally deleted by
 * the curve wrapper. A null handle must get each function's own no-curve answer. Other tests check
 * sample counts and symmetry, emptying the curve by setting zero points, and a closed curve
 * refusing extrapolation. They also check how the nearest-point search rejects bad queries, and
 * that resumable interpolation yields samples lying on the curve with matching derivatives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qleng.h"

namespace {

// A curve handle that is deleted with the test.
struct curve {
  explicit curve(qleng_spline_type type) : handle(EngineNewSpline(type)) {}
  ~curve() { EngineDeleteSpline(handle); }
  void* handle;
};

}  // namespace

// The answers differ by function: -1 from most, a null pointer from EngineSplineAt, a count of 0
// from the two interpolate functions, and -3 from the point-inside test. Type 5 yields no handle
// at all.
TEST(SplineExports, ZeroHandleGetsEachFunctionsNoCurveAnswer) {
  double xy[4] = {0, 0, 1, 1};
  double a, b, c, d;
  int16_t flag = 0;
  double from = 0, to = 0;
  EngineDeleteSpline(nullptr);
  EXPECT_EQ(EngineSetSplineType(nullptr, 1), -1);
  EXPECT_EQ(EngineSetSplinePoints(nullptr, 2, xy), -1);
  EXPECT_EQ(EngineCurvPolySetSplinePoints(nullptr, 2, xy), -1);
  EXPECT_EQ(EngineSplineAt(nullptr, 0.5, xy, nullptr, nullptr), nullptr);
  EXPECT_EQ(EngineSplineQuickInterpolate(nullptr, xy, 1), -1);
  EXPECT_EQ(EngineSplineInterpolate6(nullptr, xy, 2, 0, 1, 0, 0, 1, 1, &flag, &from, &to, 0), 0);
  EXPECT_EQ(EngineSplineInterpolate5(nullptr, xy, 2, 1, 0, 0, 1, 1, &flag, &from, &to, 0), 0);
  EXPECT_EQ(EngineSplineInterpolateDerivs(nullptr, xy, xy, xy, 2, 1, 0, 0, 1, 1, &flag, &from,
                                          &to, 0),
            -1);
  EXPECT_EQ(EngineSplineExtrapolate(nullptr, 0, 0, 1, 1, xy), -1);
  EXPECT_EQ(EngineSplineBoundingBox(nullptr, &a, &b, &c, &d), -1);
  EXPECT_EQ(EngineSplineNearestPoint(nullptr, xy, 1e-6, &a, &flag, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(EngineSplinePointInside(nullptr, xy, 1e-6), -3);
  EXPECT_EQ(EngineNewSpline(5), nullptr);
}

TEST(SplineExports, ClosedUnitSquareSampledEvenly) {
  curve square(0);
  ASSERT_NE(square.handle, nullptr);
  // Type 1 is the closed kind here: extrapolating a type 1 curve is refused further down.
  EXPECT_EQ(EngineSetSplineType(square.handle, 1), 0);
  double corners[] = {0, 0, 1, 0, 1, 1, 0, 1};
  ASSERT_EQ(EngineCurvPolySetSplinePoints(square.handle, 4, corners), 0);
  std::vector<double> out(82);
  // Four pieces, each sampled at its start plus 9 inner points, give 40 points. The repeated
  // closing point makes 41 points, which is 82 doubles.
  ASSERT_EQ(EngineSplineQuickInterpolate(square.handle, out.data(), 9), 41);
  EXPECT_NEAR(out[0], 0, 1e-15);
  EXPECT_NEAR(out[1], 0, 1e-15);
  EXPECT_NEAR(out[80], 0, 1e-15);
  EXPECT_NEAR(out[81], 0, 1e-15);
  // Each corner, every tenth point, and the square's symmetry about its centre.
  EXPECT_NEAR(out[20], 1, 1e-15);
  EXPECT_NEAR(out[21], 0, 1e-15);
  for (int i = 0; i < 20; ++i) {
    // Points i and i + 20 lie half a loop apart and mirror each other through (0.5, 0.5), so their
    // coordinates sum to 1.
    EXPECT_NEAR(out[2 * i] + out[2 * (i + 20)], 1, 1e-12) << i;
    EXPECT_NEAR(out[2 * i + 1] + out[2 * (i + 20) + 1], 1, 1e-12) << i;
  }
  double min_x, max_y, min_y, max_x;
  EXPECT_EQ(EngineSplineBoundingBox(square.handle, &min_x, &max_y, &min_y, &max_x), 0);
  // The curve through the corners bulges past the square, so its box is wider than [0,1].
  EXPECT_LT(min_x, 0);
  EXPECT_GT(max_x, 1);
}

TEST(SplineExports, SettingNoPointsEmptiesTheCurve) {
  curve c(0);
  double xy[] = {0, 0, 1, 2, 3, 1};
  ASSERT_EQ(EngineSetSplinePoints(c.handle, 3, xy), 0);
  double point[2];
  EXPECT_EQ(EngineSplineAt(c.handle, 0.5, point, nullptr, nullptr), point);
  EXPECT_EQ(EngineSetSplinePoints(c.handle, 0, xy), 0);
  EXPECT_EQ(EngineSplineAt(c.handle, 0.5, point, nullptr, nullptr), nullptr);
  double out[8] = {};
  // An empty curve still reports one point from quick interpolation.
  EXPECT_EQ(EngineSplineQuickInterpolate(c.handle, out, 3), 1);
}

TEST(SplineExports, ExtrapolationOfAClosedCurveWritesNothing) {
  curve c(1);
  double xy[] = {0, 0, 2, 0, 1, 2};
  ASSERT_EQ(EngineSetSplinePoints(c.handle, 3, xy), 0);
  double out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(EngineSplineExtrapolate(c.handle, -5, -5, 5, 5, out), -1);
  for (double v : out) EXPECT_EQ(v, 9);
}

TEST(SplineExports, NearestPointRejectsInfiniteQueriesAndKeepsItsGuess) {
  curve c(0);
  double xy[] = {0, 0, 1, 1, 2, 0, 3, 1};
  ASSERT_EQ(EngineSetSplinePoints(c.handle, 4, xy), 0);
  double t = 0.25;
  int16_t guess = 0;
  double q[2] = {1e200, 0};
  // The query at 1e200 is refused, and both t and guess are left as they were.
  EXPECT_EQ(EngineSplineNearestPoint(c.handle, q, 1e-9, &t, &guess, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(t, 0.25);
  EXPECT_EQ(guess, 0);
  q[0] = std::nan("");
  EXPECT_EQ(EngineSplineNearestPoint(c.handle, q, 1e-9, &t, &guess, nullptr, nullptr, nullptr), -1);
  // -1e200 itself is a coordinate: the search runs and leaves its starting
  // guess, far back on the start line.
  q[0] = -1e200;
  EngineSplineNearestPoint(c.handle, q, 1e-9, &t, &guess, nullptr, nullptr, nullptr);
  EXPECT_LT(t, -1e100);
  q[0] = 1.5;
  q[1] = 2;
  guess = 0;
  double point[2], first[2];
  ASSERT_GE(EngineSplineNearestPoint(c.handle, q, 1e-12, &t, &guess, point, first, nullptr), 0);
  // A successful search sets guess to 1, so the next call starts from the returned t.
  EXPECT_EQ(guess, 1);
  // The tangent there is perpendicular to the way to q.
  EXPECT_NEAR((q[0] - point[0]) * first[0] + (q[1] - point[1]) * first[1], 0, 1e-9);
  // Restarting from its own answer takes no step, so the call returns 0.
  EXPECT_EQ(EngineSplineNearestPoint(c.handle, q, 1e-12, &t, &guess, point, first, nullptr), 0);
  EXPECT_NE(EngineSplinePointInside(c.handle, point, 1e-6), 0);
  EXPECT_EQ(EngineSplinePointInside(c.handle, q, 1e-6), 0);
}

TEST(SplineExports, ResumableInterpolationWithDerivatives) {
  curve c(0);
  double xy[] = {0, 0, 1, 2, 3, 1, 4, 3};
  ASSERT_EQ(EngineSetSplinePoints(c.handle, 4, xy), 0);
  std::vector<double> points(2000), first(2000), second(2000);
  int16_t flag = 0;
  double from = 0, to = 0;
  int32_t total = 0;
  int calls = 0;
  // Each call writes five points directly behind the last one, until the flag clears. The cap of
  // 500 calls makes a flag that never clears fail the test instead of hanging it.
  do {
    int32_t n = EngineSplineInterpolateDerivs(c.handle, &points[2 * total], &first[2 * total],
                                              &second[2 * total], 5, 0.2, -1, -1, 5, 5, &flag,
                                              &from, &to, 1);
    ASSERT_GT(n, 0);
    total += n;
    ++calls;
  } while (flag != 0 && calls < 500);
  EXPECT_EQ(flag, 0);
  EXPECT_GT(calls, 3);
  for (int32_t i = 0; i < total; ++i) {
    double p[2], d1[2], d2[2];
    double t = 0;
    int16_t guess = 0;
    double q[2] = {points[2 * i], points[2 * i + 1]};
    // Every sample must lie on the curve. Its first x derivative and second y derivative must
    // match those at the nearest point found.
    ASSERT_GE(EngineSplineNearestPoint(c.handle, q, 1e-12, &t, &guess, p, d1, d2), 0);
    EXPECT_NEAR(std::hypot(p[0] - q[0], p[1] - q[1]), 0, 1e-9) << i;
    EXPECT_NEAR(first[2 * i], d1[0], 1e-6) << i;
    EXPECT_NEAR(second[2 * i + 1], d2[1], 1e-6) << i;
  }
}
