// Axis-aligned boxes and the overlap tests of segments and boxes.
#pragma once

#include "math/engine_vector.h"

namespace qleng {

// Four doubles in this order.
struct box {
  double max_x;
  double min_x;
  double max_y;
  double min_y;
};

// A segment refers to its two end points.
struct segment_ends {
  const vec2& start;
  const vec2& end;
};

// 1 when the segment's extent and the box overlap; touching counts.
int segment_box_overlap(const segment_ends& s, const box& b);

// 1 when the two boxes overlap; touching counts.
int box_pair_overlap(const box& a, const box& b);

}  // namespace qleng
