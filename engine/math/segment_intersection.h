// Intersection of two segments and the relation of a segment to a circle.
#pragma once

#include "math/box_tests.h"
#include "math/engine_vector.h"

namespace qleng {

// How two segments A (p0 to p1) and B (q0 to q1) meet.
enum segment_meeting : int {
  segments_apart = 0,
  meet_at_q0 = 1,        // q0 lies on A
  meet_at_q1 = 2,        // q1 lies on A
  meet_at_p0 = 3,        // p0 lies on B
  meet_at_p1 = 4,        // p1 lies on B
  meet_at_two_ends = 5,  // two end points lie on the other segment
  segments_cross = 10,   // a proper crossing
};

// Answers a segment_meeting; unless the segments are apart, `at` receives the
// meeting point (for two end points, the midpoint of the first two found).
int segment_intersection(const segment_ends& a, const segment_ends& b, vec2& at);

// How the segment a to b lies against the circle of radius r about o.
enum segment_circle : int {
  circle_apart = 0,
  circle_holds_start = 1,  // a lies within r of o
  circle_holds_end = 2,    // b lies within r of o
  circle_cuts_side = 3,    // o projects onto the segment, on its right, within r of its line
};

int segment_circle_relation(const vec2& a, const vec2& b, double r, const vec2& o);

}  // namespace qleng
