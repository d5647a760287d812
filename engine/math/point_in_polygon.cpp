/*
 * Gives the per-edge step of the crossing count that point_in_polygon sums, and the one-off form
 * of the edge_side test.
 */
#include "math/point_in_polygon.h"

#include "math/vec2_ops.h"

namespace qleng {

namespace point_in_polygon_detail {

// Indexed by 27 class(b.x) + 9 class(b.y) + 3 class(a.x) + class(a.y).
const int8_t edge_table[81] = {
    0, 0, 0, 0, 3, 0, 0, -1, 5, 0, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0,
    0, 3, 0, 4, 1, 0, 0, 0, 0, 0, 3, 3, 0, -1, 2, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 0, 0, 0, 3, 3, 0, 2, 1, 0, 0, 0, 5, 0, 3, 2, 0, -1, 2,
    1, 3, -1, 1, 3, -1, 1, 0, -1, 4, 0, 0, 2, 3, 0, 2, 1, 0,
};

int edge_contribution(const vec2& s, const vec2& a, const vec2& b) {
  const double ax = a.x - s.x;
  const double ay = a.y - s.y;
  const double bx = b.x - s.x;
  const double by = b.y - s.y;
  // Each end's offset from s is reduced to its sign classes 0 (negative), 1 (zero) or 2 (positive)
  // to pick one of 81 entries. Only the two deferring entries go on to the cross product.
  const int entry = edge_table[27 * sign_class(bx) + 9 * sign_class(by) + 3 * sign_class(ax) +
                               sign_class(ay)];
  if (entry != cross_negative_counts && entry != cross_positive_counts) return entry;
  const double cross = ay * bx - by * ax;
  // A zero cross product means s is collinear with the edge, and that is reported as on the edge.
  if (cross == 0.0) return on_edge;
  const bool positive = cross > 0.0;
  // The answer is 2 when the cross product's sign is the one the entry names, else 0.
  return (entry == cross_positive_counts) == positive ? 2 : 0;
}

}  // namespace point_in_polygon_detail

// Builds an edge_side for a single point. Testing many points against one edge should keep one
// edge_side instead.
int point_left_of_edge(const vec2& p, const vec2& q, const vec2& s) {
  return edge_side(p, q).left_of(s);
}

}  // namespace qleng
