/*
 * Checks three groups of geometry routines against hand-placed cases. segment_intersection returns
 * a code naming how two segments meet and writes their meeting point. segment_circle_relation
 * classifies a circle against a directed segment. The box tests report whether two boxes, or a
 * segment and a box, overlap, and touching counts as overlap.
 */
#include <gtest/gtest.h>

#include "math/box_tests.h"
#include "math/constant_vectors.h"
#include "math/segment_intersection.h"

namespace {

using qleng::vec2;

// A runs from (0,0) to (2,0). Code 10 means the segments cross inside both. Codes 1 to 4 mean q0,
// q1, p0 or p1 lies on the other segment. Code 5 means an end of each segment lies on the other,
// or the two overlap along one line. For an overlap the point is the middle of the shared part:
// [0,2] and [1,3] share [1,2], so x is 1.5.
TEST(SegmentIntersection, CodesAndMeetingPoints) {
  const vec2 p0{0, 0}, p1{2, 0};
  const struct {
    const char* what;
    vec2 q0, q1;
    int code;
    vec2 at;
  } cases[] = {
      {"proper crossing", {1, -1}, {1, 1}, 10, {1, 0}},
      {"crossing off centre", {1.5, -1}, {1.5, 3}, 10, {1.5, 0}},
      {"q0 on A", {1, 0}, {1, 1}, 1, {1, 0}},
      {"q1 on A", {1, 1}, {1, 0}, 2, {1, 0}},
      {"p0 on B", {0, -1}, {0, 1}, 3, {0, 0}},
      {"p1 on B", {2, -1}, {2, 1}, 4, {2, 0}},
      {"q0 on A and p1 on B", {2, 0}, {3, 1}, 5, {2, 0}},
      {"collinear overlap", {1, 0}, {3, 0}, 5, {1.5, 0}},
      {"boxes apart", {3, 0}, {4, 0}, 0, {0, 0}},
      {"boxes overlap, segments apart", {1, 0.5}, {3, 3}, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // This is a sentinel: a zero code must leave the point unwritten.
    vec2 at{-9, -9};
    EXPECT_EQ(qleng::segment_intersection({p0, p1}, {c.q0, c.q1}, at), c.code);
    if (c.code != 0) {
      EXPECT_DOUBLE_EQ(at.x, c.at.x);
      EXPECT_DOUBLE_EQ(at.y, c.at.y);
    } else {
      EXPECT_EQ(at.x, -9.0);
    }
  }
}

// The segment points along +x, so its right side is negative y.
TEST(SegmentCircleRelation, Classes) {
  const vec2 a{0, 0}, b{4, 0};
  const struct {
    const char* what;
    vec2 o;
    double r;
    int expected;
  } cases[] = {
      {"centre right of the segment, within r of it", {2, -0.5}, 1.0, 3},
      {"centre left of the segment: only the ends count", {2, 0.5}, 1.0, 0},
      {"line passes too far", {2, -2}, 1.0, 0},
      {"start within r", {-0.5, 0.5}, 1.0, 1},
      {"end within r", {4.5, -0.5}, 1.0, 2},
      {"beyond the end, out of reach", {6, -0.5}, 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qleng::segment_circle_relation(a, b, c.r, c.o), c.expected);
  }
}

TEST(BoxTests, TouchingOverlaps) {
  // Each box reads as an x pair, then a y pair, larger value first. So unit spans [0,1] on both
  // axes, and {2, 1, 1, 0} meets it only along x = 1.
  const qleng::box unit{1, 0, 1, 0};
  const struct {
    qleng::box other;
    int expected;
  } pairs[] = {
      {{2, 1, 1, 0}, 1},        // touching on x
      {{1, 0, 2, 1}, 1},        // touching on y
      {{3, 1.5, 1, 0}, 0},      {{-0.5, -1, 1, 0}, 0},
      {{1, 0, 3, 1.5}, 0},      {{1, 0, -0.5, -1}, 0},
      {{0.6, 0.4, 0.6, 0.4}, 1},  // inside
  };
  for (const auto& p : pairs) {
    // Overlap must not depend on the order of the arguments.
    EXPECT_EQ(qleng::box_pair_overlap(unit, p.other), p.expected);
    EXPECT_EQ(qleng::box_pair_overlap(p.other, unit), p.expected);
  }
  EXPECT_EQ(qleng::box_pair_overlap(unit, qleng::empty_box), 0);

  const vec2 s0{1, 1}, s1{2, 3}, far0{1.5, -2}, far1{3, -1};
  // s0 is a corner of the unit box, so a segment that touches the box at a single point counts as
  // overlapping.
  EXPECT_EQ(qleng::segment_box_overlap({s0, s1}, unit), 1);
  EXPECT_EQ(qleng::segment_box_overlap({s1, s0}, unit), 1);
  EXPECT_EQ(qleng::segment_box_overlap({far0, far1}, unit), 0);
}

}  // namespace
