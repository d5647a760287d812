/*
 * Exercises curve_segment, a cubic Bézier whose four control points are separate reference-counted
 * objects that pieces share after splitting. The tests compare evaluation with a direct Bernstein
 * sum and check splitting, placement and box overlap. They also check the process-wide
 * intersection precision derived from world settings. intersect_segments and cut_pair are checked
 * against an independent polyline crossing search. The CurveSegment fixture restores the precision
 * globals after each test, since set_intersection_precision changes them.
 */
#include "objects/curve_segment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "math/anchored_rotation.h"
#include "objects/circle_arc.h"

using namespace qleng;

namespace {

double distance(const vec2& a, const vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void set_points(curve_segment& s, std::initializer_list<vec2> points) {
  // new_points gives the segment its control points before their coordinates are written; the
  // given points fill them in order.
  s.new_points();
  int i = 0;
  for (const vec2& v : points) {
    s.p[i]->x = v.x;
    s.p[i]->y = v.y;
    ++i;
  }
}

vec2 cubic(const curve_segment& s, double t) {
  double u = 1 - t;
  // Bernstein weights of the cubic; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
  double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
  vec2 r{0, 0};
  for (int i = 0; i < 4; ++i) {
    r.x += w[i] * s.p[i]->x;
    r.y += w[i] * s.p[i]->y;
  }
  return r;
}

// Keeps the process-wide precision at its load-time values around each test.
class CurveSegment : public ::testing::Test {
protected:
  void TearDown() override {
    // Without this restore, a depth limit or tolerance changed by one test would carry into the
    // next.
    intersection_depth_limit = 20;
    intersection_tolerance = 0.0001;
  }
};

// Crossings of two curves found independently: both sampled as fine
// polylines, each pair of polyline edges tested for a proper crossing.
std::vector<vec2> polyline_crossings(const curve_segment& a, const curve_segment& b) {
  // 1500 edges per curve means 2.25 million edge pairs are tested; the checks below ask for
  // agreement within 1e-3.
  const int n = 1500;
  std::vector<vec2> pa(n + 1), pb(n + 1);
  for (int i = 0; i <= n; ++i) {
    pa[i] = cubic(a, double(i) / n);
    pb[i] = cubic(b, double(i) / n);
  }
  auto cross = [](vec2 o, vec2 p, vec2 q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  std::vector<vec2> found;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double d1 = cross(pa[i], pa[i + 1], pb[j]);
      double d2 = cross(pa[i], pa[i + 1], pb[j + 1]);
      double d3 = cross(pb[j], pb[j + 1], pa[i]);
      double d4 = cross(pb[j], pb[j + 1], pa[i + 1]);
      // Strict sign changes on both edges count only proper crossings; edges that merely touch or
      // are collinear give no point.
      if (d1 * d2 < 0 && d3 * d4 < 0) {
        // s is the fraction along a's edge where it meets b's edge, taken from the signed
        // distances of a's two ends to b's line.
        double s = d3 / (d3 - d4);
        found.push_back({pa[i].x + s * (pa[i + 1].x - pa[i].x),
                         pa[i].y + s * (pa[i + 1].y - pa[i].y)});
      }
    }
  }
  return found;
}

}  // namespace

TEST_F(CurveSegment, EvaluationIsTheCubicBezier) {
  curve_segment s;
  set_points(s, {{0, 0}, {1, 3}, {4, -2}, {5, 1}});
  for (double t : {0.0, 0.2, 0.5, 0.77, 1.0}) {
    EXPECT_NEAR(distance(s.point_at(t), cubic(s, t)), 0, 1e-12) << t;
  }
  vec2 quartic[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 2}};
  vec2 p = bernstein_point(4, quartic, 0.5);
  // 1/16 (P0 + 4 P1 + 6 P2 + 4 P3 + P4)
  EXPECT_NEAR(p.x, (4 + 6 + 2) / 16.0, 1e-15);
  EXPECT_NEAR(p.y, (6 + 4 + 2) / 16.0, 1e-15);
}

TEST_F(CurveSegment, HalvesCoverTheCurveAndShareTheirPoints) {
  curve_segment s;
  set_points(s, {{0, 0}, {1, 3}, {4, -2}, {5, 1}});
  segment_halves h = s.split_half();
  for (double t : {0.0, 0.3, 1.0}) {
    // The first half covers parameters 0 to 0.5 of s and the second 0.5 to 1, so t maps to t/2 and
    // to 0.5 + t/2.
    EXPECT_NEAR(distance(h.first->point_at(t), s.point_at(t / 2)), 0, 1e-12);
    EXPECT_NEAR(distance(h.second->point_at(t), s.point_at(0.5 + t / 2)), 0, 1e-12);
  }
  EXPECT_EQ(h.first->p[0], s.p[0]);
  EXPECT_EQ(h.second->p[3], s.p[3]);
  EXPECT_EQ(h.first->p[3], h.second->p[0]);
  // The halves reuse s's end points and share their middle point, so each shared point counts 2
  // references; dropping the first half takes these back to 1.
  EXPECT_EQ(h.first->p[3]->references, 2);
  EXPECT_EQ(s.p[0]->references, 2);
  h.first.reset();
  EXPECT_EQ(s.p[0]->references, 1);
  EXPECT_EQ(h.second->p[0]->references, 1);
}

TEST_F(CurveSegment, SuccessiveCutsMakeConsecutivePieces) {
  curve_segment original, s;
  set_points(original, {{0, 0}, {1, 3}, {4, -2}, {5, 1}});
  s.copy_from(original);
  curve_segment pieces[3];
  const double cuts[] = {0.2, 0.5, 0.9};
  double previous = 0;
  for (int i = 0; i < 3; ++i) {
    // Cuts are given in the original's parameter and previous is the last cut. Piece 1 thus spans
    // 0.2 to 0.5 with its midpoint at 0.35, and the remainder ends as 0.9 to 1 with its midpoint
    // at 0.95.
    s.split_at(cuts[i], pieces[i], previous);
    EXPECT_NEAR(distance(pieces[i].point(3), original.point_at(cuts[i])), 0, 1e-12);
    // Each piece ends on the very control point that the remainder starts from.
    EXPECT_EQ(pieces[i].p[3], s.p[0]);
    previous = cuts[i];
  }
  EXPECT_EQ(pieces[0].p[0], original.p[0]);
  EXPECT_EQ(pieces[1].p[0], pieces[0].p[3]);
  EXPECT_NEAR(distance(pieces[1].point_at(0.5), original.point_at(0.35)), 0, 1e-12);
  EXPECT_EQ(s.p[3], original.p[3]);
  EXPECT_NEAR(distance(s.point_at(0.5), original.point_at(0.95)), 0, 1e-12);
}

TEST_F(CurveSegment, LinesAndPlacement) {
  curve_segment line, placed;
  line.make_line({1, 1}, {4, 7});
  EXPECT_NEAR(distance(line.point_at(0.5), {2.5, 4}), 0, 1e-12);
  // make_line spaces its control points evenly, so point 1 lies a third of the way along, at
  // (2,3).
  EXPECT_NEAR(distance(line.point(1), {2, 3}), 0, 1e-12);
  placed.new_points();
  control_point* kept = placed.p[2];
  frame f;
  rotation_anchor f_anchor;
  anchored_frame(f, f_anchor, 10, 0, std::numbers::pi / 2);
  // A quarter turn takes the end (4,7) to (-7,4), and the shift of 10 in x then gives (3,4).
  // transform_from writes the coordinates into placed's existing control points, keeping p[2].
  placed.transform_from(f, line);
  EXPECT_EQ(placed.p[2], kept);
  EXPECT_NEAR(distance(placed.point(3), {3, 4}), 0, 1e-12);
}

TEST_F(CurveSegment, BoxesThatTouchOverlap) {
  curve_segment a, b, c;
  a.make_line({0, 0}, {1, 1});
  b.make_line({1, 1}, {2, 3});
  c.make_line({1.0001, 0}, {2, 0.5});
  // a and b touch only at (1,1), which counts as overlap; c's box starts at x = 1.0001, just past
  // a's.
  EXPECT_EQ(boxes_overlap(a, b), 1);
  EXPECT_EQ(boxes_overlap(a, c), 0);
  intersection_result r = intersect_segments(a, b);
  ASSERT_EQ(r.count, 1);
  EXPECT_NEAR(r.a[0], 1, 1e-9);
  // The touching point is a's end (1) and b's start (0).
  EXPECT_NEAR(r.b[0], 0, 1e-9);
}

TEST_F(CurveSegment, PrecisionFollowsTheWorldSettings) {
  world_settings settings;
  settings.variable_step = 0;
  // With a fixed step the precision is 0.001 and the depth 12. With a variable step it is a tenth
  // of the constraint tolerance (0.05 gives 0.005) and the depth is 10.
  EXPECT_EQ(set_intersection_precision(settings), 0.001);
  EXPECT_EQ(intersection_depth_limit, 12);
  settings.variable_step = 1;
  settings.constraint_tolerance = 0.05;
  EXPECT_DOUBLE_EQ(set_intersection_precision(settings), 0.005);
  EXPECT_EQ(intersection_depth_limit, 10);
  for (double bad : {0.0, -1.0, 1e-300, std::nan("")}) {
    settings.constraint_tolerance = bad;
    set_intersection_precision(settings);
    // Zero, negative, tiny and NaN tolerances all pin the depth at intersection_depth_cap.
    EXPECT_EQ(intersection_depth_limit, intersection_depth_cap) << bad;
  }
}

TEST_F(CurveSegment, CrossingLinesGiveOnePairAndPieces) {
  curve_segment a, b;
  a.make_line({0, 0}, {3, 0});
  b.make_line({1, -1}, {1, 2});
  segment_cuts cuts;
  cut_pair(a, b, cuts);
  ASSERT_EQ(cuts.hits.count, 1);
  // x = 1 is a third of the way along a, from 0 to 3, and y = 0 is a third of the way along b,
  // from -1 to 2.
  EXPECT_NEAR(cuts.hits.a[0], 1.0 / 3, 1e-4);
  EXPECT_NEAR(cuts.hits.b[0], 1.0 / 3, 1e-4);
  // Slots past the last hit hold -1.
  EXPECT_EQ(cuts.hits.a[1], -1);
  EXPECT_EQ(cuts.hits.b[1], -1);
  // The pieces meet at the crossing within the search tolerance, while the outer end keeps the
  // exact original point.
  EXPECT_NEAR(distance(cuts.b[0].point(3), {1, 0}), 0, 1e-3);
  EXPECT_NEAR(distance(cuts.b[1].point(0), {1, 0}), 0, 1e-3);
  EXPECT_NEAR(distance(cuts.b[1].point(3), {1, 2}), 0, 1e-12);
  // The caller's segments are untouched.
  EXPECT_NEAR(distance(b.point(0), {1, -1}), 0, 0);
  // A crossing on the subdivision point of both is reported once.
  curve_segment c;
  c.make_line({1.5, -1}, {1.5, 1});
  intersection_result r = intersect_segments(a, c);
  // x = 1.5 is the midpoint of both a and c, where halving splits each; the hit found from both
  // sides must be reported once.
  EXPECT_EQ(r.count, 1);
  EXPECT_NEAR(r.a[0], 0.5, 1e-9);
  EXPECT_NEAR(r.b[0], 0.5, 1e-9);
}

TEST_F(CurveSegment, DisjointSegmentsStayWhole) {
  curve_segment a, b;
  a.make_line({0, 0}, {1, 0});
  b.make_line({0, 1}, {1, 2});
  segment_cuts cuts;
  cut_pair(a, b, cuts);
  EXPECT_EQ(cuts.hits.count, 0);
  EXPECT_EQ(cuts.hits.a[0], -1);
  EXPECT_EQ(cuts.hits.b[0], -1);
  // With no hits, the first piece is the whole segment, sharing its end points, and the second
  // stays empty.
  EXPECT_EQ(cuts.a[0].p[0], a.p[0]);
  EXPECT_EQ(cuts.a[0].p[3], a.p[3]);
  EXPECT_EQ(cuts.a[1].p[0], nullptr);
}

TEST_F(CurveSegment, IntersectionsAgreeWithAnIndependentSubdivision) {
  struct pair_case {
    std::initializer_list<vec2> a;
    std::initializer_list<vec2> b;
    std::size_t crossings;
  };
  const pair_case cases[] = {
      {{{0, 0}, {1, 3}, {2, -3}, {3, 0.3}}, {{-0.2, 0.1}, {1.1, 0.05}, {2.1, -0.1}, {3.3, 0.2}}, 3},
      {{{0, 0}, {4, 4}, {-1, 4}, {3, 0.1}}, {{-1, 1.3}, {1, 0.2}, {2.5, 3.8}, {4, 1.1}}, 2},
      {{{0, 0}, {1, 1}, {2, 1}, {3, 0}}, {{0, 2}, {1, 3}, {2, 3}, {3, 2}}, 0},
  };
  for (const pair_case& c : cases) {
    curve_segment a, b;
    set_points(a, c.a);
    set_points(b, c.b);
    std::vector<vec2> expected = polyline_crossings(a, b);
    // Checking the brute-force count first confirms the reference finds the expected 3, 2 and 0
    // crossings.
    ASSERT_EQ(expected.size(), c.crossings);
    intersection_result r = intersect_segments(a, b);
    ASSERT_EQ(r.count, static_cast<int32_t>(expected.size()));
    for (int32_t i = 0; i < r.count; ++i) {
      vec2 on_a = a.point_at(r.a[i]);
      // Each reported pair must name the same point on both curves and lie near a crossing from
      // the polyline search.
      EXPECT_NEAR(distance(on_a, b.point_at(r.b[i])), 0, 1e-3) << i;
      double nearest = 1e9;
      for (const vec2& e : expected) nearest = std::min(nearest, distance(e, on_a));
      EXPECT_LT(nearest, 1e-3) << i;
    }
  }
}

TEST_F(CurveSegment, OverlappingCurvesStopAtNineIntersections) {
  curve_segment a, b;
  set_points(a, {{0, 0}, {1, 2}, {2, -1}, {3, 1}});
  // Identical curves meet everywhere, so the search must stop at max_intersections hits, and
  // within a second.
  b.copy_from(a);
  auto start = std::chrono::steady_clock::now();
  segment_cuts cuts;
  cut_pair(a, b, cuts);
  EXPECT_EQ(cuts.hits.count, max_intersections);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  for (int32_t i = 0; i < cuts.hits.count; ++i) {
    EXPECT_NEAR(distance(a.point_at(cuts.hits.a[i]), b.point_at(cuts.hits.b[i])), 0, 1e-3);
  }
  // Each hit cuts a, leaving max_intersections + 1 pieces, and the last of them is filled.
  EXPECT_NE(cuts.a[max_intersections].p[0], nullptr);
}

TEST_F(CurveSegment, CrossingSenseTellsWhichWayTheSecondCurveCrosses) {
  curve_segment a, down, up;
  a.make_line({0, 0}, {2, 0});
  down.make_line({1, 1}, {1, -1});
  up.make_line({1, -1}, {1, 1});
  // With a running along +x, a second curve going from above to below gives 1, and one going from
  // below to above gives 0.
  EXPECT_EQ(crossing_sense(a, 0.5, 0.5, down), 1);
  EXPECT_EQ(crossing_sense(a, 0.5, 0.5, up), 0);
  // At the end of a curve the step goes backwards with the sign flipped.
  curve_segment ending;
  ending.make_line({1, 1}, {1, 0});
  EXPECT_EQ(crossing_sense(a, 0.5, 1.0, ending), 1);
  circle_arc circle({1, 0}, 0.5);
  EXPECT_EQ(crossing_sense(a, 0.5, 0.5, circle), 0);
}
