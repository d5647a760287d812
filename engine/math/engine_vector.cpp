#include "math/engine_vector.h"

#include <cmath>

namespace qleng {

void vec2_sum(vec2& out, double ax, double ay, double bx, double by) { out = {ax + bx, ay + by}; }

void vec2_difference(vec2& out, double ax, double ay, double bx, double by) {
  out = {ax - bx, ay - by};
}

void vec2_scaled(vec2& out, double s, const vec2& v) { out = {s * v.x, s * v.y}; }

void vec2_scaled2(vec2& out, const vec2& v, double s) { vec2_scaled(out, s, v); }

void vec2_quotient(vec2& out, const vec2& v, double s) { out = {v.x / s, v.y / s}; }

void vec2_negate(vec2& out, const vec2& v) { out = {-v.x, -v.y}; }

void vec3_scaled(vec3& out, double s, const vec3& v) { out = {s * v.x, s * v.y, s * v.angle}; }

// The square root of a sum of squares is never negative, where the guarded
// power and the square root agree.
void vec2_copy(vec2& out, const vec2& v) { out = v; }

void frame_inverse(frame& out, const frame& f) {
  out = {f.cos, -f.sin, -(f.cos * f.x + f.sin * f.y), f.sin * f.x - f.cos * f.y, -f.angle};
}

}  // namespace qleng
