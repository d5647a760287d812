// Point-in-polygon and half-plane tests, decided by coordinate comparisons
// wherever they suffice.
#pragma once

#include <cmath>
#include <cstdint>

#include "math/engine_vector.h"

namespace qleng {

namespace point_in_polygon_detail {

// Contribution of one edge (a, b) seen from s, read from the sign classes of
// the edge ends relative to s: -1, 0, 1 or 2 to the crossing count, on_edge, or
// a decision by the sign of a cross product (cross_positive_counts: 2 when it is
// positive, cross_negative_counts: 2 when it is negative).
enum : int8_t { on_edge = 3, cross_negative_counts = 4, cross_positive_counts = 5 };

extern const int8_t edge_table[81];

inline int sign_class(double d) { return d < 0.0 ? 0 : d == 0.0 ? 1 : 2; }

// The edge's contribution, or on_edge.
int edge_contribution(const vec2& s, const vec2& a, const vec2& b);

}  // namespace point_in_polygon_detail

// 1 when s lies inside the polygon of n vertices (even-odd rule) or on its
// boundary, else 0; vertex(i) answers vertex i as a vec2.
template <class Vertex>
int point_in_polygon(const vec2& s, int32_t n, Vertex&& vertex) {
  using namespace point_in_polygon_detail;
  if (n <= 0) return 0;
  int count = 0;
  vec2 a = vertex(n - 1);
  for (int32_t i = 0; i < n; ++i) {
    const vec2 b = vertex(i);
    const int contribution = edge_contribution(s, a, b);
    if (contribution == on_edge) return 1;
    count += contribution;
    a = b;
  }
  return (count + 2) % 4 == 0 ? 1 : 0;
}

// 1 when s lies left of the directed line p to q or on it, 0 when right of it
// or when the edge has no length.
int point_left_of_edge(const vec2& p, const vec2& q, const vec2& s);

// The same test of many points against one edge, with what depends on the
// edge alone worked out once (and inline, for the narrow phase's loops).
class edge_side {
 public:
  edge_side(const vec2& p, const vec2& q) : p_(p), q_(q), dx_(q.x - p.x), dy_(q.y - p.y) {}

  int left_of(const vec2& s) const {
    // Where the cross product is larger than the bound on its rounding
    // error, its sign is that of the exact one, which every case below
    // follows: only the points near the line take the cases.
    const double along = dx_ * (s.y - p_.y), across = dy_ * (s.x - p_.x);
    const double bound = cross_error_bound * (std::fabs(along) + std::fabs(across)) + 1e-300;
    if (along - across > bound) return 1;
    if (along - across < -bound) return 0;
    if (dx_ == 0.0) {
      if (dy_ < 0.0) return s.x >= p_.x;
      if (dy_ > 0.0) return s.x <= p_.x;
      return 0;
    }
    if (dy_ == 0.0) return dx_ < 0.0 ? s.y <= p_.y : s.y >= p_.y;
    if (same_point(s, p_) || same_point(s, q_)) return 1;
    // The quadrant left of the direction has the x sign opposite to its y
    // sign and the y sign of its x sign.
    const int left_x = -sign(dy_), left_y = sign(dx_);
    const int px = sign(s.x - p_.x), py = sign(s.y - p_.y);
    const int qx = sign(s.x - q_.x), qy = sign(s.y - q_.y);
    if ((px == left_x && py == left_y) || (qx == left_x && qy == left_y)) return 1;
    if ((px == -left_x && py == -left_y) || (qx == -left_x && qy == -left_y)) return 0;
    return dx_ * (s.y - p_.y) - dy_ * (s.x - p_.x) >= 0.0;
  }

 private:
  // (3 + 16 u) u for the unit round-off u: what rounding can move a
  // product difference by, relative to the products' sizes.
  static constexpr double cross_error_bound = (3.0 + 16.0 * 0x1p-53) * 0x1p-53;
  static int sign(double d) { return (d > 0.0) - (d < 0.0); }
  // Not a number in a coordinate counts as equal.
  static bool same_point(const vec2& a, const vec2& b) {
    return !(a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y);
  }

  vec2 p_, q_;
  double dx_, dy_;
};

}  // namespace qleng
