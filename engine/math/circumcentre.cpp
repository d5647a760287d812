#include "math/circumcentre.h"

#include <cmath>

#include "math/vec2_ops.h"

namespace qleng {

namespace {

constexpr double line_radius = 1e200;

// Below this sine of the angle at a, the rounding of the cross product can give
// it the wrong sign, and the circle is as good as a line.
constexpr double collinear_sine = 1e-12;

double line_circle(const vec2& a, const vec2& u, const vec2& v, double cross, vec2& centre) {
  vec2 normal{1.0, 0.0};
  if (vec2_length2(u) > 0.0) {
    vec2_perp(u, normal);
  } else if (vec2_length2(v) > 0.0) {
    vec2_perp(v, normal);
  }
  vec2_normalize(normal);
  const double side = cross > 0.0 ? -line_radius : line_radius;
  centre = {a.x + normal.x * side, a.y + normal.y * side};
  return line_radius;
}

}  // namespace

double circumcentre(const vec2& a, const vec2& b, const vec2& e, vec2& centre) {
  vec2 u, v;
  vec2_sub(b, a, u);
  vec2_sub(e, a, v);
  const double uu = vec2_length2(u);
  const double vv = vec2_length2(v);
  const double cross = vec2_cross(u, v);
  if (!(std::fabs(cross) > collinear_sine * std::sqrt(uu) * std::sqrt(vv))) {
    return line_circle(a, u, v, cross, centre);
  }
  // The centre relative to a solves 2 c.u = |u|^2 and 2 c.v = |v|^2.
  const double d = 2.0 * cross;
  const vec2 c{(v.y * uu - u.y * vv) / d, (u.x * vv - v.x * uu) / d};
  centre = {a.x + c.x, a.y + c.y};
  return std::sqrt(vec2_length2(c));
}

}  // namespace qleng
