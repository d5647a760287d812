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

// 1 when the two boxes overlap; touching counts. Inline: the pair pass asks
// it for every candidate pair.
inline int box_pair_overlap(const box& a, const box& b) {
  if (b.min_x > a.max_x || a.min_x > b.max_x || b.min_y > a.max_y) return 0;
  return b.max_y >= a.min_y ? 1 : 0;
}

}  // namespace qleng
