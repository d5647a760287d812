#include "objects/pair_residual.h"

#include <cmath>

namespace qleng {
namespace {

double dot(const vec2& a, const vec2& b) { return a.x * b.x + a.y * b.y; }
double cross(const vec2& a, const vec2& b) { return a.x * b.y - a.y * b.x; }
vec2 xy(const vec3& v) { return {v.x, v.y}; }
vec2 turned(const vec2& u) { return {-u.y, u.x}; }
vec2 minus(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
vec2 scaled(const vec2& a, double s) { return {a.x * s, a.y * s}; }
double length_of(const vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool along_minus_d(int32_t mode) { return mode == pair_inner_offsets || mode == pair_inner_value; }

// The length's first and second rates and the parts of the rate and of the
// acceleration across the line (d x d' / L, d x d'' / L). Coincident points
// have zero length rates; the cross terms then use the kept direction.
struct line_rates {
  double l1 = 0, l2 = 0, across1 = 0, across2 = 0;
};

line_rates rates_along_line(int32_t mode, const pair_motion& m) {
  line_rates r;
  vec2 d = xy(m.d), dv = xy(m.dv), da = xy(m.da);
  if (m.length < pair_min_length) {
    vec2 n = along_minus_d(mode) ? scaled(m.u, -1) : m.u;
    r.across1 = cross(n, dv);
    r.across2 = cross(n, da);
    return r;
  }
  r.l1 = dot(d, dv) / m.length;
  r.l2 = (dot(dv, dv) + dot(d, da) - r.l1 * r.l1) / m.length;
  r.across1 = cross(d, dv) / m.length;
  r.across2 = cross(d, da) / m.length;
  return r;
}

// Rate and acceleration of the rotation of the gear direction, from the
// bodies' centres; zero while the centres coincide.
void gear_turning(const pair_motion& m, double& wu, double& alu) {
  wu = alu = 0;
  double lc = length_of(m.dc);
  if (lc < pair_min_length) return;
  vec2 t = turned(m.u);
  wu = dot(m.dvc, t) / lc;
  alu = (dot(m.dac, t) - 2 * wu * dot(m.dvc, m.u)) / lc;
}

// Rotation into the frame of u = (c, s): (v.u, v.t); a frame at angle 0 copies.
vec2 into_frame(const vec2& u, const vec2& v) {
  if (u.x == 1) return v;
  return {dot(v, u), dot(v, turned(u))};
}

}  // namespace

bool pair_is_distance_mode(int32_t mode) {
  switch (mode) {
    case pair_line: case pair_vertex_circle: case pair_circles: case pair_offset_circles:
    case pair_outer_value: case pair_inner_offsets: case pair_inner_value:
      return true;
    default:
      return false;
  }
}

bool pair_is_edge_mode(int32_t mode) {
  return mode == pair_edge || mode == pair_circle_edge || mode == pair_edge_value;
}

bool pair_is_contact_mode(int32_t mode) {
  switch (mode) {
    case pair_outer_value: case pair_inner_value: case pair_inner_offsets: case pair_edge_value:
    case pair_offset_circles: case pair_circles: case pair_circle_edge: case pair_vertex_circle:
    case pair_edge:
      return true;
    default:
      return false;
  }
}

void pair_line_direction(int32_t mode, const vec2& d, vec2& u, double& length) {
  length = length_of(d);
  if (length < pair_min_length) {
    if (u.x == 0 && u.y == 0) u = {1, 0};
    return;
  }
  u = scaled(d, (along_minus_d(mode) ? -1 : 1) / length);
}

vec2 pair_edge_direction(const vec2& a, const vec2& third) {
  vec2 e = minus(third, a);
  double len = length_of(e);
  e = (len > 0 && 1 / len < 1e200) ? scaled(e, 1 / len) : vec2{1, 0};
  return scaled(turned(e), -1);
}

namespace {

vec3 residual0(int32_t mode, const pair_motion& m) {
  vec2 d = xy(m.d);
  vec2 t = turned(m.u);
  double len = m.length;
  switch (mode) {
    case pair_frame: {
      vec2 r = into_frame(m.u, d);
      return {r.x, r.y, m.d.angle};
    }
    case pair_line: return {len, 0, m.d.angle};
    case pair_outer_value: return {len - m.value, 0, 0};
    case pair_vertex_circle: return {len - m.rA, 0, 0};
    case pair_circles: return {len - m.rB - m.rA, 0, 0};
    case pair_inner_value: return {m.value - len, 0, 0};
    case pair_inner_offsets: return {m.ox - len - m.oy, 0, 0};
    case pair_offset_circles: return {len - m.oy - m.ox, 0, 0};
    case pair_edge_value: return {dot(d, m.u) - m.value, 0, 0};
    case pair_edge: return {dot(d, m.u), 0, 0};
    case pair_circle_edge: return {dot(d, m.u) - m.rB, 0, 0};
    case pair_gear: return {dot(d, m.u), dot(d, t), m.d.angle};
    case pair_spline: {
      double e = dot(minus(xy(m.pB), xy(m.track)), t);
      return {0, e, m.pB.angle - m.track.angle};
    }
    default: return {0, 0, 0};
  }
}

vec3 residual1(int32_t mode, const pair_motion& m, const line_rates& r) {
  vec2 d = xy(m.d), dv = xy(m.dv);
  vec2 u = m.u, t = turned(m.u);
  if (pair_is_distance_mode(mode)) {
    switch (mode) {
      case pair_line: return {r.l1, 0, 0};
      case pair_outer_value: return {r.l1, r.across1 - m.wA * m.value, 0};
      case pair_vertex_circle: return {r.l1, r.across1 - m.wA * m.rA, 0};
      case pair_circles: return {r.l1, r.across1 - m.wA * m.rA - m.wB * m.rB, 0};
      case pair_offset_circles: return {r.l1, r.across1 - m.wA * m.ox - m.wB * m.oy, 0};
      case pair_inner_value: return {-r.l1, -r.across1 - m.wA * m.value, 0};
      default: return {-r.l1, -r.across1 - m.wA * m.ox - m.wB * m.oy, 0};  // inner offsets
    }
  }
  switch (mode) {
    case pair_edge: case pair_circle_edge: case pair_edge_value: {
      vec3 r{dot(dv, u), dot(dv, t), m.dv.angle};
      if (m.wA != 0) {
        r.x += m.wA * dot(d, t);
        r.y -= m.wA * dot(d, u);
      }
      if (mode == pair_circle_edge) r.y -= m.wB * m.rB;
      if (mode == pair_edge_value) r.y -= m.wB * m.value;
      return r;
    }
    case pair_frame: {
      // relative velocity of B seen from A's body, in the frame's axes
      vec2 rel = dv;
      if (m.w_body != 0) rel = {dv.x + m.w_body * d.y, dv.y - m.w_body * d.x};
      vec2 r = into_frame(u, rel);
      return {r.x, r.y, m.dv.angle};
    }
    case pair_spline:
      return {0, dot(dv, t) - m.wA * dot(d, u), m.wB - m.wA};
    case pair_gear: {
      double wu, alu;
      gear_turning(m, wu, alu);
      return {dot(dv, u) + wu * dot(d, t), dot(dv, t) - wu * dot(d, u), m.wB - m.wA};
    }
    default: return {0, 0, 0};
  }
}

vec3 residual2(int32_t mode, const pair_motion& m, const line_rates& r, const vec3& level0,
               const vec3& level1) {
  vec2 d = xy(m.d), dv = xy(m.dv), da = xy(m.da);
  vec2 u = m.u, t = turned(m.u);
  if (pair_is_distance_mode(mode)) {
    switch (mode) {
      case pair_line: return {r.l2, 0, 0};
      case pair_outer_value: return {r.l2, r.across2 - m.alA * m.value, 0};
      case pair_vertex_circle: return {r.l2, r.across2 - m.alA * m.rA, 0};
      case pair_circles: return {r.l2, r.across2 - m.alA * m.rA - m.alB * m.rB, 0};
      case pair_offset_circles: return {r.l2, r.across2 - m.alA * m.ox - m.alB * m.oy, 0};
      case pair_inner_value: return {-r.l2, -r.across2 - m.alA * m.value, 0};
      default: return {-r.l2, -r.across2 - m.alA * m.ox - m.alB * m.oy, 0};
    }
  }
  switch (mode) {
    case pair_edge: case pair_circle_edge: case pair_edge_value: {
      vec2 dd = d;
      if (mode == pair_circle_edge) dd = minus(d, scaled(u, m.rB));
      if (mode == pair_edge_value) dd = minus(d, scaled(u, m.value));
      double w = m.wA, al = m.alA;
      vec3 r{dot(da, u) + 2 * w * dot(dv, t) + al * dot(dd, t) - w * w * dot(dd, u),
             dot(da, t) - 2 * w * dot(dv, u) - al * dot(dd, u) - w * w * dot(dd, t), m.da.angle};
      if (mode == pair_circle_edge) r.y -= m.alB * m.rB;
      if (mode == pair_edge_value) r.y -= m.alB * m.value;
      return r;
    }
    case pair_frame: {
      // time derivative of the level-1 residual: the relative acceleration
      // seen from A's body, plus the turning of the frame itself
      double w = m.w_body, al = m.al_body;
      vec2 y = da;
      if (w != 0 || al != 0)
        y = {da.x + al * d.y + w * dv.y, da.y - al * d.x - w * dv.x};
      y = into_frame(u, y);
      if (m.w_ref != 0) y = {y.x + m.w_ref * level1.y, y.y - m.w_ref * level1.x};
      return {y.x, y.y, m.da.angle};
    }
    case pair_spline: {
      double e = level0.y, k = m.curvature, w = m.wA, al = m.alA;
      double wt = dot(dv, u) + w * dot(d, t);
      double bend = 1 - k * e;
      double big_w = w + k * wt / bend;
      return {0, dot(da, t) + (dot(d, t) - e) * w * w - (big_w + w) * wt / bend - al * dot(d, u), 0};
    }
    case pair_gear: {
      double wu, alu;
      gear_turning(m, wu, alu);
      return {dot(da, u) + 2 * wu * dot(dv, t) + alu * dot(d, t) - wu * wu * dot(d, u),
              dot(da, t) - 2 * wu * dot(dv, u) - alu * dot(d, u) - wu * wu * dot(d, t), m.alB - m.alA};
    }
    default: return {0, 0, 0};
  }
}

}  // namespace

void pair_residuals(int32_t mode, const pair_motion& m, int32_t top, vec3 out[3]) {
  out[0] = residual0(mode, m);
  if (top < 1) return;
  // The distance modes' length rates serve both higher levels.
  const line_rates r = pair_is_distance_mode(mode) ? rates_along_line(mode, m) : line_rates{};
  out[1] = residual1(mode, m, r);
  if (top >= 2) out[2] = residual2(mode, m, r, out[0], out[1]);
}

}  // namespace qleng
