// Scalar and 2-D vector operations the engine's geometry is written with.
// Results go to the last argument unless the operation answers a value.
#pragma once

#include "math/engine_vector.h"

namespace qleng {

inline double max_double(double a, double b) { return a >= b ? a : b; }
inline double min_double(double a, double b) { return a <= b ? a : b; }

// Leaves the vector as it is: a vector is plain storage until written.
inline void vec2_construct(vec2&) {}

inline void vec2_add(const vec2& a, const vec2& b, vec2& out) { out = {a.x + b.x, a.y + b.y}; }
inline void vec2_sub(const vec2& a, const vec2& b, vec2& out) { out = {a.x - b.x, a.y - b.y}; }
inline void vec2_scale(const vec2& v, double s, vec2& out) { out = {v.x * s, v.y * s}; }
inline void vec3_scale(const vec3& v, double s, vec3& out) {
  out = {v.x * s, v.y * s, v.angle * s};
}

inline double vec2_dot(const vec2& a, const vec2& b) { return a.x * b.x + a.y * b.y; }
inline double vec2_cross(const vec2& a, const vec2& b) { return a.x * b.y - a.y * b.x; }
inline double vec2_length2(const vec2& v) { return v.x * v.x + v.y * v.y; }

// 1 unless a coordinate pair compares less or greater, so not-a-number
// coordinates count as equal.
inline int vec2_equal(const vec2& a, const vec2& b) {
  return !(a.x < b.x || a.x > b.x || a.y < b.y || a.y > b.y);
}

inline void vec2_negate_in_place(vec2& v) { v = {-v.x, -v.y}; }
inline void vec2_perp(const vec2& v, vec2& out) { out = {-v.y, v.x}; }
inline void vec2_perp_scaled(double s, vec2& v) { v = {-v.y * s, v.x * s}; }
inline void vec3_perp_scaled(double s, vec3& v) { v = {-v.y * s, v.x * s, 0.0}; }

// Scales v to unit length; a vector without a usable direction (zero, not a
// number, or so short that 1/length reaches 1e200) becomes (1, 0).
inline void vec2_normalize(vec2& v) {
  const double length = vec2_length(v);
  if (length > 0.0 && 1.0 / length < 1e200) {
    vec2_scale(v, 1.0 / length, v);
  } else {
    v = {1.0, 0.0};
  }
}

}  // namespace qleng
