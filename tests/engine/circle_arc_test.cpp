/*
 * Checks circle_arc, a curve segment for circular arcs. Halving with split_half keeps each piece's
 * control-point box equal to the arc's true extent. split_at cuts off a cubic piece and leaves the
 * arc whole. cut_pair finds where an arc crosses a line, and circles_overlap tests whether two
 * circles overlap. Arc positions are fractions of a full turn.
 */
#include "objects/circle_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace qleng;

namespace {

double distance(const vec2& a, const vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The box of a segment's control points: smallest x, smallest y, largest x, largest y.
struct extent {
  double x0, y0, x1, y1;
};

// Box of the four control points, read through the segment's point pointers.
extent box_of(const curve_segment& s) {
  extent e{s.p[0]->x, s.p[0]->y, s.p[0]->x, s.p[0]->y};
  for (int i = 1; i < 4; ++i) {
    e.x0 = std::min(e.x0, s.p[i]->x);
    e.y0 = std::min(e.y0, s.p[i]->y);
    e.x1 = std::max(e.x1, s.p[i]->x);
    e.y1 = std::max(e.y1, s.p[i]->y);
  }
  return e;
}

void expect_box(const curve_segment& s, extent expected) {
  extent e = box_of(s);
  EXPECT_NEAR(e.x0, expected.x0, 1e-12);
  EXPECT_NEAR(e.y0, expected.y0, 1e-12);
  EXPECT_NEAR(e.x1, expected.x1, 1e-12);
  EXPECT_NEAR(e.y1, expected.y1, 1e-12);
}

}  // namespace

// Halves follow increasing angle: a full circle splits into the upper half, then the lower. The
// lower half splits into its left quarter, then its right one.
TEST(CircleArc, HalvingKeepsExactArcBoxes) {
  circle_arc circle({0, 0}, 1);
  EXPECT_EQ(circle.kind, segment_arc);
  expect_box(circle, {-1, -1, 1, 1});
  segment_halves halves = circle.split_half();
  expect_box(*halves.first, {-1, 0, 1, 1});
  expect_box(*halves.second, {-1, -1, 1, 0});
  segment_halves lower = halves.second->split_half();
  expect_box(*lower.first, {-1, -1, 0, 0});
  expect_box(*lower.second, {0, -1, 1, 0});
  segment_halves upper = halves.first->split_half();
  expect_box(*upper.first, {0, 0, 1, 1});
  expect_box(*upper.second, {-1, 0, 0, 1});
  // A quarter halved at 45 degrees.
  segment_halves eighths = upper.first->split_half();
  // cos 45°, the coordinate of the point where the first quarter is halved.
  double h = std::sqrt(0.5);
  expect_box(*eighths.first, {h, 0, 1, h});
  expect_box(*eighths.second, {0, h, h, 1});
  auto* eighth = static_cast<const circle_arc*>(eighths.second.get());
  // Three halvings from the full circle give level 3.
  EXPECT_EQ(eighth->level, 3);
  EXPECT_NEAR(eighth->start_angle, std::numbers::pi / 4, 1e-15);
  EXPECT_NEAR(eighth->end_angle, std::numbers::pi / 2, 1e-15);
}

TEST(CircleArc, CuttingGivesChordsBetweenCutPoints) {
  circle_arc circle({0, 0}, 1);
  curve_segment piece;
  // 0.25 of a turn: the piece runs from angle 0 at (1, 0) to a quarter turn at (0, 1) and is a
  // cubic. The box check after it shows the circle itself is unchanged.
  circle.split_at(0.25, piece, 0);
  EXPECT_NEAR(distance(piece.point(0), {1, 0}), 0, 1e-15);
  EXPECT_NEAR(distance(piece.point(3), {0, 1}), 0, 1e-15);
  EXPECT_EQ(piece.kind, segment_cubic);
  expect_box(circle, {-1, -1, 1, 1});
}

TEST(CircleArc, CircleAndLineMeetOnTheCircle) {
  circle_arc circle({2, 1}, 1.5);
  curve_segment line;
  line.make_line({-1, 1.7}, {5, 0.9});
  segment_cuts cuts;
  cut_pair(circle, line, cuts);
  ASSERT_EQ(cuts.hits.count, 2);
  for (int i = 0; i < 2; ++i) {
    // Piece i of the line ends at the crossing, which lies on the circle.
    vec2 x = cuts.b[i].point(3);
    EXPECT_NEAR(distance(x, {2, 1}), 1.5, 1e-3) << i;
    // hits.a is a fraction of a turn, so it is scaled by 2π to give the crossing's angle on the
    // circle.
    double angle = 2 * std::numbers::pi * cuts.hits.a[i];
    EXPECT_NEAR(distance(x, {2 + 1.5 * std::cos(angle), 1 + 1.5 * std::sin(angle)}), 0, 2e-3);
  }
  // A copy of an arc is an arc, so the caller's circle stays whole.
  expect_box(circle, {0.5, -0.5, 3.5, 2.5});
}

// Only a centre strictly inside the larger circle counts. Equal unit circles one apart put each
// centre exactly on the other's rim and give 0, while a distance of 1.5 against radius 2 gives 1.
TEST(CircleArc, CentreInsideTheLargerCircle) {
  struct overlap_case {
    vec2 c1;
    double r1;
    vec2 c2;
    double r2;
    int16_t expected;
  };
  const overlap_case cases[] = {
      {{0, 0}, 1, {1, 0}, 1, 0},
      {{0, 0}, 1, {1.5, 0}, 2, 1},
      {{0, 0}, 3, {0, 2.9}, 0.5, 1},
      {{0, 0}, 1, {3, 0}, 1, 0},
  };
  for (const overlap_case& c : cases) {
    EXPECT_EQ(circles_overlap(c.c1, c.r1, c.c2, c.r2), c.expected);
  }
}
