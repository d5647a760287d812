/*
 * Tests the spline class directly. Points given by set_points or set_points_uniform are turned
 * into knots in [0,1] and solved into pieces, which evaluate, quick_interpolate, the resumable
 * interpolate, nearest_point, point_on_curve, bounding_box and extrapolate then read. Open curves
 * have natural ends and continue as straight lines; closed curves repeat with period 1. set_points
 * may rewrite the caller's array, so each test passes a fresh copy. Further tests cover dropped
 * coincident points, rejected input that empties the curve, the point limit, reused storage, and
 * changing the type after the points are set.
 */
#include "objects/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace qleng;

namespace {

double distance(const vec2& a, const vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An irregular open polyline and a convex-ish closed loop.
std::vector<vec2> wavy() { return {{0, 0}, {1, 2}, {2.5, 1.5}, {4, 3}, {5, 0.5}, {7, 1}}; }
std::vector<vec2> loop() { return {{0, 0}, {3, -1}, {5, 1}, {4, 4}, {1, 3.5}}; }

// uniform picks set_points_uniform instead of the chord-length knots of set_points.
struct curve_case {
  const char* name;
  int32_t type;
  bool uniform;
  std::vector<vec2> points;
};

const curve_case curve_cases[] = {
    {"open chord", spline_open, false, wavy()},
    {"open uniform", spline_open, true, wavy()},
    {"closed chord", spline_closed, false, loop()},
    {"closed uniform", spline_closed, true, loop()},
};

void set(spline& s, const curve_case& c) {
  // This copy is needed because set_points may compact the array it is given.
  std::vector<vec2> points = c.points;
  int32_t n = static_cast<int32_t>(points.size());
  ASSERT_EQ(c.uniform ? s.set_points_uniform(n, points.data()) : s.set_points(n, points.data()), 0);
}

}  // namespace

TEST(Spline, PassesThroughItsPointsWithContinuousSlopeAndCurvature) {
  for (const curve_case& c : curve_cases) {
    SCOPED_TRACE(c.name);
    spline s(c.type);
    set(s, c);
    const double eps = 1e-9;
    // On a closed curve count is one more than the number of input points, and the last knot
    // returns to the first point, hence the modulus. Position, slope and curvature must agree just
    // before and just after each interior knot.
    for (int32_t i = 0; i < s.count(); ++i) {
      double t = s.knots()[i];
      vec2 p;
      s.evaluate(t, &p, nullptr, nullptr);
      EXPECT_NEAR(distance(p, c.points[i % c.points.size()]), 0, 1e-12);
      // The ends of an open curve are skipped, because the straight extension has no curvature, so
      // the second derivative jumps there.
      if (c.type == spline_open && (i == 0 || i == s.count() - 1)) continue;
      vec2 before[3], after[3];
      s.evaluate(t - eps, &before[0], &before[1], &before[2]);
      s.evaluate(t + eps, &after[0], &after[1], &after[2]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(distance(before[k], after[k]), 0, 1e-5) << k;
    }
  }
}

TEST(Spline, NaturalEndsAndKnotsByChordLength) {
  spline s(spline_open);
  std::vector<vec2> points = {{0, 0}, {3, 4}, {3, 5}};
  ASSERT_EQ(s.set_points(3, points.data()), 0);
  // The chords are 5 and 1, so the total is 6 and the middle knot is 5/6.
  EXPECT_DOUBLE_EQ(s.knots()[1], 5.0 / 6);
  EXPECT_EQ(s.knots()[2], 1.0);
  vec2 second;
  // A natural end has zero second derivative at t = 0.
  s.evaluate(0, nullptr, nullptr, &second);
  EXPECT_NEAR(distance(second, {0, 0}), 0, 1e-12);
}

TEST(Spline, StraightExtensionsContinueTheEndTangents) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  vec2 inside, outside, p_end, v_end, beyond;
  s.evaluate(1e-9, nullptr, &inside, nullptr);
  s.evaluate(-1e-9, nullptr, &outside, nullptr);
  EXPECT_NEAR(distance(inside, outside), 0, 1e-6);
  s.evaluate(1 - 1e-9, nullptr, &inside, nullptr);
  s.evaluate(1, &p_end, &v_end, nullptr);
  EXPECT_NEAR(distance(inside, v_end), 0, 1e-6);
  s.evaluate(1.5, &beyond, nullptr, nullptr);
  // Beyond t = 1 the curve is p_end + (t - 1) * v_end, so at t = 1.5 it is half the end velocity
  // past the end.
  EXPECT_NEAR(distance(beyond, {p_end.x + 0.5 * v_end.x, p_end.y + 0.5 * v_end.y}), 0, 1e-12);
}

TEST(Spline, ClosedCurveRepeatsWithPeriodOne) {
  spline s(spline_closed);
  std::vector<vec2> points = loop();
  ASSERT_EQ(s.set_points(5, points.data()), 0);
  // Five points plus the closing point give a count of 6.
  EXPECT_EQ(s.count(), 6);
  // Each pair differs by a whole number of periods.
  const double pairs[][2] = {{0.25, 3.25}, {-0.25, 0.75}, {0, 1}, {0.6, -2.4}};
  for (const auto& pair : pairs) {
    vec2 a[3], b[3];
    s.evaluate(pair[0], &a[0], &a[1], &a[2]);
    s.evaluate(pair[1], &b[0], &b[1], &b[2]);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(distance(a[k], b[k]), 0, 1e-9) << pair[0];
  }
}

TEST(Spline, CollinearPointsGiveTheStraightLine) {
  spline s(spline_open);
  std::vector<vec2> points = {{0, 0}, {1, 1}, {3, 3}, {4, 4}};
  ASSERT_EQ(s.set_points(4, points.data()), 0);
  for (double t : {-0.5, 0.1, 0.33, 0.8, 1.7}) {
    vec2 p;
    s.evaluate(t, &p, nullptr, nullptr);
    // The chords are √2, 2√2 and √2, so the knots are 0, 0.25, 0.75 and 1, and the curve is
    // exactly (4t, 4t), including beyond its ends.
    EXPECT_NEAR(p.x, 4 * t, 1e-12);
    EXPECT_NEAR(p.y, 4 * t, 1e-12);
  }
}

TEST(Spline, SmallCurves) {
  vec2 p, d1, d2;
  for (int32_t type : {spline_open, spline_closed}) {
    SCOPED_TRACE(type);
    spline two(type);
    std::vector<vec2> points = {{1, 1}, {3, 2}};
    ASSERT_EQ(two.set_points(2, points.data()), 0);
    for (double t : {-1.0, 0.5, 2.0}) {
      two.evaluate(t, &p, &d1, &d2);
      // Two points give the straight line with constant velocity (2, 1), whatever the type.
      EXPECT_NEAR(distance(p, {1 + 2 * t, 1 + t}), 0, 1e-12);
      EXPECT_NEAR(distance(d1, {2, 1}), 0, 1e-12);
      EXPECT_NEAR(distance(d2, {0, 0}), 0, 0);
    }
    spline one(type);
    ASSERT_EQ(one.set_points(1, points.data()), 0);
    // A single point is held once when open, and twice when closed, because of the closing point.
    EXPECT_EQ(one.count(), type == spline_open ? 1 : 2);
    for (double t : {-1.0, 0.5, 2.0}) {
      // A constant curve still returns the position pointer, with zero velocity.
      EXPECT_EQ(one.evaluate(t, &p, &d1, nullptr), &p);
      EXPECT_NEAR(distance(p, {1, 1}), 0, 0);
      EXPECT_NEAR(distance(d1, {0, 0}), 0, 0);
    }
  }
  spline empty(spline_open);
  // An empty curve returns nullptr and writes nothing.
  EXPECT_EQ(empty.evaluate(0.5, &p, nullptr, nullptr), nullptr);
}

TEST(Spline, CoincidentPointsAreDroppedFromTheCallersArray) {
  spline s(spline_open);
  // The middle two points lie 1e-12 apart, close enough for one of them to be dropped.
  std::vector<vec2> points = {{0, 0}, {1, 0}, {1, 0}, {2, 1}};
  points[2].x += 1e-12;
  ASSERT_EQ(s.set_points(4, points.data()), 0);
  EXPECT_EQ(s.count(), 3);
  EXPECT_EQ(points[1].x, 1 + 1e-12);  // the later of the pair moved down
  EXPECT_EQ(points[2].x, 2);
  // A closed curve whose last input point repeats the first.
  spline closed(spline_closed);
  std::vector<vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  ASSERT_EQ(closed.set_points(5, square.data()), 0);
  // The repeated last point is taken as the closing point and is not added again, so the count
  // stays at 5.
  EXPECT_EQ(closed.count(), 5);
}

TEST(Spline, BadInputEmptiesTheCurve) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  std::vector<vec2> bad = {{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 1}, {2, 2}};
  // A NaN point is rejected and leaves the curve empty, not as it was before.
  EXPECT_EQ(s.set_points(3, bad.data()), -1);
  EXPECT_EQ(s.count(), 0);
  EXPECT_EQ(s.set_points(-2, points.data()), -1);
  EXPECT_EQ(s.set_points(2, nullptr), -1);
  // Zero points with a null array is accepted as an empty curve.
  EXPECT_EQ(s.set_points(0, nullptr), 0);
  EXPECT_EQ(s.set_type(7), -1);
}

TEST(Spline, HoldsAsManyPointsAsOneBlockAllows) {
  std::vector<vec2> points;
  // This builds one more point than the limit. Each call gets a fresh copy, because set_points may
  // rewrite the array.
  for (int32_t i = 0; i <= spline_max_points; ++i) points.push_back({i * 1.0, std::sin(i * 0.1)});
  spline open(spline_open);
  std::vector<vec2> copy = points;
  EXPECT_EQ(open.set_points(spline_max_points, copy.data()), 0);
  EXPECT_EQ(open.count(), spline_max_points);
  copy = points;
  EXPECT_EQ(open.set_points(spline_max_points + 1, copy.data()), -1);
  EXPECT_EQ(open.count(), 0);
  spline closed(spline_closed);  // the closing point needs one more
  copy = points;
  EXPECT_EQ(closed.set_points(spline_max_points, copy.data()), -1);
  copy = points;
  EXPECT_EQ(closed.set_points(spline_max_points - 1, copy.data()), 0);
}

TEST(Spline, ReusesItsArraysForFewerPoints) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  const vec2* arrays = s.points();
  points = wavy();
  ASSERT_EQ(s.set_points(4, points.data()), 0);
  // Fewer points reuse the arrays already held, so capacity stays at the earlier 6.
  EXPECT_EQ(s.points(), arrays);
  EXPECT_EQ(s.capacity(), 6);
  EXPECT_EQ(s.count(), 4);
}

TEST(Spline, ChangingTheTypeSolvesAgainWithTheSameKnots) {
  for (bool uniform : {false, true}) {
    SCOPED_TRACE(uniform);
    std::vector<vec2> points = wavy();
    spline reference(spline_closed);
    ASSERT_EQ(uniform ? reference.set_points_uniform(6, points.data())
                      : reference.set_points(6, points.data()),
              0);
    points = wavy();
    spline s(spline_open);
    ASSERT_EQ(uniform ? s.set_points_uniform(6, points.data()) : s.set_points(6, points.data()),
              0);
    // Switching the type re-solves the curve with its existing knots, so it must match a curve
    // built closed from the start.
    EXPECT_EQ(s.set_type(spline_closed), 0);
    ASSERT_EQ(s.count(), reference.count());
    for (double t : {0.1, 0.45, 0.9}) {
      vec2 a, b;
      s.evaluate(t, &a, nullptr, nullptr);
      reference.evaluate(t, &b, nullptr, nullptr);
      EXPECT_NEAR(distance(a, b), 0, 1e-12);
    }
    EXPECT_EQ(s.set_type(spline_open), 0);
    // Switching back to open drops the closing point, so the count returns to 6.
    EXPECT_EQ(s.count(), 6);
  }
  spline one(spline_closed);
  vec2 point{2, 3};
  ASSERT_EQ(one.set_points(1, &point), 0);
  EXPECT_EQ(one.set_type(spline_open), 0);
  // A single closed point goes back to a count of 1.
  EXPECT_EQ(one.count(), 1);
}

TEST(Spline, QuickInterpolationSamplesEachPieceEvenly) {
  spline s(spline_closed);
  std::vector<vec2> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ASSERT_EQ(s.set_points(4, points.data()), 0);
  std::vector<vec2> out(17);
  // Four pieces, each sampled at its start plus 3 inner points, give 16 points, and the closing
  // point makes 17.
  ASSERT_EQ(s.quick_interpolate(out.data(), 3), 17);
  EXPECT_NEAR(distance(out[0], out[16]), 0, 1e-12);
  // All four sides have length 1, so the chord knots fall at quarters and out[4] is the second
  // corner.
  EXPECT_NEAR(distance(out[4], {1, 0}), 0, 1e-12);
  vec2 expected;
  s.evaluate(0.25 * 0.5, &expected, nullptr, nullptr);
  // out[2] is the middle of the first piece, at t = 0.125.
  EXPECT_NEAR(distance(out[2], expected), 0, 1e-12);
  EXPECT_EQ(s.quick_interpolate(out.data(), -1), -1);
  spline empty(spline_open);
  // As through the handle functions, an empty curve reports one point.
  EXPECT_EQ(empty.quick_interpolate(out.data(), 3), 1);
}

namespace {

struct sampling {
  std::vector<vec2> points;
  int32_t calls = 0;
};

// Runs the resumable interpolation protocol with `room` points per call,
// writing each call directly behind the points of the previous one.
sampling interpolate_all(spline& s, int32_t room, double spacing, double chord,
                         const spline_rect& rect, int16_t extend, bool poison) {
  sampling result;
  std::vector<vec2> buffer(4096);
  int16_t continuation = 0;
  double from = 0, to = 0;
  int32_t total = 0;
  do {
    ++result.calls;
    if (poison && total > 0) buffer[total - 1] = {1e9, 1e9};
    int32_t n = s.interpolate(buffer.data() + total, nullptr, nullptr, room, spacing, chord, rect,
                              continuation, from, to, extend);
    EXPECT_GE(n, 0);
    if (n < 0 || result.calls > 1000) break;
    if (poison && total > 0) buffer[total - 1] = result.points.back();
    total += n;
    result.points.assign(buffer.begin(), buffer.begin() + total);
  } while (continuation != 0);
  return result;
}

}  // namespace

TEST(Spline, AdaptiveSamplingKeepsChordsShortAndResumesWhereItStopped) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  spline_rect rect{-10, -10, 20, 20};
  // With room for everything, one call must finish the job. Each chord stays at or under 0.3 and
  // stays longer than the 0.05 spacing.
  sampling whole = interpolate_all(s, 4096, 0.05, 0.3, rect, 0, false);
  EXPECT_EQ(whole.calls, 1);
  ASSERT_GT(whole.points.size(), 20u);
  EXPECT_NEAR(distance(whole.points.front(), points[0]), 0, 1e-12);
  EXPECT_NEAR(distance(whole.points.back(), points[5]), 0, 1e-12);
  for (std::size_t i = 1; i < whole.points.size(); ++i) {
    double d = distance(whole.points[i - 1], whole.points[i]);
    EXPECT_LE(d, 0.3 + 1e-12);
    EXPECT_GT(d, 0.05);
  }
  // Ten points at a time, with the point before each call's output spoiled:
  // the same points, none repeated.
  sampling pieces = interpolate_all(s, 10, 0.05, 0.3, rect, 0, true);
  EXPECT_GT(pieces.calls, 2);
  // Ten points per call must reproduce the single-call result bit for bit, with no point written
  // twice at a seam.
  ASSERT_EQ(pieces.points.size(), whole.points.size());
  for (std::size_t i = 0; i < whole.points.size(); ++i) {
    EXPECT_EQ(pieces.points[i].x, whole.points[i].x) << i;
    EXPECT_EQ(pieces.points[i].y, whole.points[i].y) << i;
  }
}

TEST(Spline, AdaptiveSamplingExtendsAnOpenCurveToTheRectangle) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  spline_rect rect{-3, -2, 10, 8};
  for (int32_t room : {4096, 2, 7}) {
    SCOPED_TRACE(room);
    // With extend set to 1, the output starts at the far end of the start extension, then the
    // curve's own start, and ends at the far end of the end extension. Rooms of 2 and 7 force
    // those points across call boundaries.
    sampling out = interpolate_all(s, room, 0, 0.5, rect, 1, false);
    ASSERT_GT(out.points.size(), 3u);
    vec2 quad[4];
    ASSERT_EQ(s.extrapolate(rect, quad), 0);
    EXPECT_NEAR(distance(out.points.front(), quad[1]), 0, 1e-12);
    EXPECT_NEAR(distance(out.points[1], quad[0]), 0, 1e-12);
    EXPECT_NEAR(distance(out.points.back(), quad[3]), 0, 1e-12);
  }
  // The start extension runs back along the start tangent to the farthest
  // edge line behind the start.
  vec2 quad[4];
  ASSERT_EQ(s.extrapolate(rect, quad), 0);
  vec2 v0;
  s.evaluate(0, nullptr, &v0, nullptr);
  // along is the tangent multiple from quad[0] to quad[1]. It must be negative, meaning backwards
  // along the start tangent, and the same multiple must hold for y.
  double along = (quad[1].x - quad[0].x) / v0.x;
  EXPECT_LT(along, 0);
  EXPECT_NEAR(quad[1].y - quad[0].y, along * v0.y, 1e-9);
  bool on_edge = std::fabs(quad[1].x - rect.x1) < 1e-9 || std::fabs(quad[1].x - rect.x2) < 1e-9 ||
                 std::fabs(quad[1].y - rect.y1) < 1e-9 || std::fabs(quad[1].y - rect.y2) < 1e-9;
  EXPECT_TRUE(on_edge);
  int16_t continuation = 0;
  double from = 0, to = 0;
  vec2 one;
  // With extend set, the test expects a room of one point to be refused.
  EXPECT_EQ(s.interpolate(&one, nullptr, nullptr, 1, 0, 0.5, rect, continuation, from, to, 1),
            -1);
}

TEST(Spline, AdaptiveSamplingRejectsBadArgumentsAndEndsOnATinyChord) {
  spline s(spline_closed);
  std::vector<vec2> points = loop();
  ASSERT_EQ(s.set_points(5, points.data()), 0);
  spline_rect rect{0, 0, 1, 1};
  int16_t continuation = 0;
  double from = 0, to = 0;
  std::vector<vec2> out(64);
  // A zero chord is refused, and so is a room of zero.
  EXPECT_EQ(s.interpolate(out.data(), nullptr, nullptr, 64, 0, 0, rect, continuation, from, to, 0),
            -1);
  EXPECT_EQ(s.interpolate(out.data(), nullptr, nullptr, 0, 0, 1, rect, continuation, from, to, 0),
            -1);
  // Chords below the parameter's resolution, or far below the smallest
  // spacing, still come to an end.
  sampling tiny = interpolate_all(s, 64, 0.5, 1e-300, rect, 0, false);
  ASSERT_GT(tiny.points.size(), 20u);
  EXPECT_NEAR(distance(tiny.points.front(), points[0]), 0, 1e-12);
  for (std::size_t i = 1; i < tiny.points.size(); ++i) {
    EXPECT_GT(distance(tiny.points[i - 1], tiny.points[i]), 0.5);
    // With a chord of 1e-300, the 0.5 spacing decides the steps. Each step must land between 0.5
    // and 0.625 from the previous one.
    EXPECT_LT(distance(tiny.points[i - 1], tiny.points[i]), 0.5 + 0.125 + 1e-9);
  }
  continuation = 0;
  // With no spacing, a chord this small fills all 64 places and asks to continue, rather than
  // looping inside one call.
  EXPECT_EQ(s.interpolate(out.data(), nullptr, nullptr, 64, 0, 1e-300, rect, continuation, from,
                          to, 0),
            64);
  EXPECT_EQ(continuation, 1);
}

TEST(Spline, NearestPointAgreesWithDenseSampling) {
  for (const curve_case& c : curve_cases) {
    SCOPED_TRACE(c.name);
    spline s(c.type);
    set(s, c);
    std::vector<vec2> dense(20001);
    // A dense reference: 20001 evaluations over [0,1], at steps of 1/20000.
    for (int32_t i = 0; i < 20001; ++i) s.evaluate(i / 20000.0, &dense[i], nullptr, nullptr);
    for (int32_t k = 0; k < 40; ++k) {
      vec2 q{-1 + 0.23 * k, std::fmod(k * 1.7, 5.0) - 0.5};
      double t = 0;
      int16_t guess = 0;
      vec2 near;
      ASSERT_GE(s.nearest_point(q, 1e-10, t, guess, &near, nullptr, nullptr), 0);
      EXPECT_EQ(guess, 1);
      double best = std::numeric_limits<double>::infinity();
      for (const vec2& p : dense) best = std::min(best, distance(p, q));
      // Open curves also continue as straight lines beyond their ends.
      EXPECT_LE(distance(near, q), best + 1e-6) << k;
      if (c.type == spline_closed || (t > 0 && t < 1)) {
        EXPECT_NEAR(distance(near, q), best, 1e-3) << k;
      }
      // Starting from its own answer the search needs no step.
      EXPECT_EQ(s.nearest_point(q, 1e-10, t, guess, &near, nullptr, nullptr), 0);
    }
  }
}

TEST(Spline, PointOnCurveNamesThePiece) {
  spline s(spline_open);
  std::vector<vec2> points = wavy();
  ASSERT_EQ(s.set_points(6, points.data()), 0);
  vec2 middle;
  s.evaluate((s.knots()[1] + s.knots()[2]) / 2, &middle, nullptr, nullptr);
  // The middle of the span between knots 1 and 2 is reported as piece 2. A point 3 units off the
  // curve gives 0.
  EXPECT_EQ(s.point_on_curve(middle, 1e-6), 2);
  EXPECT_EQ(s.point_on_curve({middle.x, middle.y + 3}, 1e-6), 0);
  vec2 before, after;
  s.evaluate(-0.3, &before, nullptr, nullptr);
  s.evaluate(1.2, &after, nullptr, nullptr);
  EXPECT_EQ(s.point_on_curve(before, 1e-6), -1);
  // -1 marks a point on the start extension, -2 one on the end extension, and -3 an empty curve.
  EXPECT_EQ(s.point_on_curve(after, 1e-6), -2);
  spline empty(spline_open);
  EXPECT_EQ(empty.point_on_curve(middle, 1e-6), -3);
}

TEST(Spline, BoundingBoxOfAClosedCurve) {
  spline s(spline_closed);
  std::vector<vec2> points = loop();
  ASSERT_EQ(s.set_points(5, points.data()), 0);
  double min_x, max_y, min_y, max_x;
  ASSERT_EQ(s.bounding_box(min_x, max_y, min_y, max_x), 0);
  for (const vec2& p : loop()) {
    EXPECT_LE(min_x, p.x);
    EXPECT_GE(max_x, p.x);
    EXPECT_LE(min_y, p.y);
    EXPECT_GE(max_y, p.y);
  }
  spline open(spline_open);
  points = loop();
  ASSERT_EQ(open.set_points(5, points.data()), 0);
  // An open curve has no box. Its outputs are set to 0, and the test expects that.
  EXPECT_EQ(open.bounding_box(min_x, max_y, min_y, max_x), -1);
  EXPECT_EQ(min_x, 0);
  EXPECT_EQ(max_y, 0);
  EXPECT_EQ(min_y, 0);
  EXPECT_EQ(max_x, 0);
}

TEST(Spline, ExtrapolationNeedsAnOpenCurveOfTwoPoints) {
  spline s(spline_closed);
  std::vector<vec2> points = loop();
  ASSERT_EQ(s.set_points(5, points.data()), 0);
  vec2 out[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
  // A closed curve is refused and out is left unwritten.
  EXPECT_EQ(s.extrapolate({0, 0, 1, 1}, out), -1);
  EXPECT_EQ(out[0].x, 7);
  spline line(spline_open);
  std::vector<vec2> two = {{0, 0}, {1, 0}};
  ASSERT_EQ(line.set_points(2, two.data()), 0);
  // The rectangle spans x from -5 to 3, so the line along y = 0 is extended to (-5, 0) at the
  // start and to (3, 0) at the end.
  ASSERT_EQ(line.extrapolate({-5, -1, 3, 1}, out), 0);
  EXPECT_NEAR(distance(out[1], {-5, 0}), 0, 1e-12);
  EXPECT_NEAR(distance(out[3], {3, 0}), 0, 1e-12);
}
