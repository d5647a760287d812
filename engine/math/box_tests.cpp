/*
 * Compares a segment's bounding extent, not the segment itself, with a box; equal coordinates on
 * an edge count as overlap.
 */
#include "math/box_tests.h"

#include "math/vec2_ops.h"

namespace qleng {

int segment_box_overlap(const segment_ends& s, const box& b) {
  if (b.min_x > max_double(s.start.x, s.end.x)) return 0;
  if (b.max_x < min_double(s.start.x, s.end.x)) return 0;
  if (b.min_y > max_double(s.start.y, s.end.y)) return 0;
  if (b.max_y < min_double(s.start.y, s.end.y)) return 0;
  return 1;
}

}  // namespace qleng
