// 2-D vectors, poses and frames in doubles. Results go to the first argument.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace qleng {

// The engine's undefined value.
inline constexpr double quiet_nan = std::bit_cast<double>(UINT64_C(0x7FF8002000000000));

struct vec2 {
  double x;
  double y;
};

// A pose: position and angle in radians.
struct vec3 {
  double x;
  double y;
  double angle;
};

// A rotation by angle followed by a translation by (x, y).
struct frame {
  double cos;
  double sin;
  double x;
  double y;
  double angle;
};

void vec2_sum(vec2& out, double ax, double ay, double bx, double by);
void vec2_difference(vec2& out, double ax, double ay, double bx, double by);
void vec2_scaled(vec2& out, double s, const vec2& v);
void vec2_scaled2(vec2& out, const vec2& v, double s);
void vec2_quotient(vec2& out, const vec2& v, double s);
void vec2_negate(vec2& out, const vec2& v);
void vec3_scaled(vec3& out, double s, const vec3& v);
// Inline: pair directions and contacts ask for lengths on every evaluation.
inline double vec2_length(const vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
void vec2_copy(vec2& out, const vec2& v);

// The point p of the frame in the frame's parent coordinates.
// Inline: every point's pose each evaluation goes through it.
inline void frame_apply(vec2& out, const frame& f, const vec2& p) {
  if (f.angle == 0.0) {
    out = {p.x + f.x, p.y + f.y};
  } else {
    out = {f.cos * p.x - f.sin * p.y + f.x, f.sin * p.x + f.cos * p.y + f.y};
  }
}
void frame_inverse(frame& out, const frame& f);

}  // namespace qleng
