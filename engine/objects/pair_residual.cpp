#include "objects/pair_residual.h"

#include <cmath>

namespace qleng {
namespace {

double dot(const vec2& a, const vec2& b) { return a.x * b.x + a.y * b.y; }
vec2 xy(const vec3& v) { return {v.x, v.y}; }
vec2 turned(const vec2& u) { return {-u.y, u.x}; }
vec2 minus(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
double length_of(const vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool along_minus_d(int32_t mode) { return mode == pair_inner_offsets || mode == pair_inner_value; }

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

namespace {

// Each family of modes takes its residuals of levels 0 to top in one pass
// over the motion, the higher levels from what the lower ones computed.

// A distance mode's residual of level 1 or 2: the length's rate of that
// level along the line and across it, and the bodies' turning of that level.
vec3 distance_rate(int32_t mode, const pair_motion& m, double along, double across, double turn_a,
                   double turn_b) {
  switch (mode) {
    case pair_line: return {along, 0, 0};
    case pair_outer_value: return {along, across - turn_a * m.value, 0};
    case pair_vertex_circle: return {along, across - turn_a * m.rA, 0};
    case pair_offset_circles: return {along, across - turn_a * m.ox - turn_b * m.oy, 0};
    case pair_inner_value: return {-along, -across - turn_a * m.value, 0};
    default: return {-along, -across - turn_a * m.ox - turn_b * m.oy, 0};  // inner offsets
  }
}

// A point against an edge of A's body, the circle edge and the offset point
// measured from B's radius or the value.
void edge_mode_residuals(int32_t mode, const pair_motion& m, int32_t top, vec3 out[3]) {
  const double side = mode == pair_circle_edge ? m.rB : m.value;
  edge_residuals(mode, {m.d, m.dv, m.da}, m.u, m.wA, m.alA, m.wB, m.alB, side, top, out);
}

// A point along a curve.
void spline_residuals(const pair_motion& m, int32_t top, vec3 out[3]) {
  const vec2 d = xy(m.d), u = m.u, t = turned(m.u);
  const double e = dot(minus(xy(m.pB), xy(m.track)), t);
  out[0] = {0, e, m.pB.angle - m.track.angle};
  if (top < 1) return;
  const vec2 dv = xy(m.dv);
  out[1] = {0, dot(dv, t) - m.wA * dot(d, u), m.wB - m.wA};
  if (top < 2) return;
  const vec2 da = xy(m.da);
  const double k = m.curvature, w = m.wA, al = m.alA;
  const double wt = dot(dv, u) + w * dot(d, t);
  const double bend = 1 - k * e;
  const double big_w = w + k * wt / bend;
  out[2] = {0, dot(da, t) + (dot(d, t) - e) * w * w - (big_w + w) * wt / bend - al * dot(d, u), 0};
}

// The gear relation: components along and across the line of the bodies'
// centres, which turns with them.
void gear_residuals(const pair_motion& m, int32_t top, vec3 out[3]) {
  const vec2 d = xy(m.d), u = m.u, t = turned(m.u);
  out[0] = {dot(d, u), dot(d, t), m.d.angle};
  if (top < 1) return;
  double wu, alu;
  gear_turning(m, wu, alu);
  const vec2 dv = xy(m.dv);
  out[1] = {dot(dv, u) + wu * dot(d, t), dot(dv, t) - wu * dot(d, u), m.wB - m.wA};
  if (top < 2) return;
  const vec2 da = xy(m.da);
  out[2] = {dot(da, u) + 2 * wu * dot(dv, t) + alu * dot(d, t) - wu * wu * dot(d, u),
            dot(da, t) - 2 * wu * dot(dv, u) - alu * dot(d, u) - wu * wu * dot(d, t), m.alB - m.alA};
}

// Along the line between the points: the length's rates serve both higher
// levels.
void distance_residuals(int32_t mode, const pair_motion& m, int32_t top, vec3 out[3]) {
  if (mode == pair_circles)
    return circles_residuals({m.d, m.dv, m.da}, m.u, m.length, m.wA, m.alA, m.wB, m.alB, m.rA, m.rB, top, out);
  const double len = m.length;
  switch (mode) {
    case pair_line: out[0] = {len, 0, m.d.angle}; break;
    case pair_outer_value: out[0] = {len - m.value, 0, 0}; break;
    case pair_vertex_circle: out[0] = {len - m.rA, 0, 0}; break;
    case pair_inner_value: out[0] = {m.value - len, 0, 0}; break;
    case pair_inner_offsets: out[0] = {m.ox - len - m.oy, 0, 0}; break;
    default: out[0] = {len - m.oy - m.ox, 0, 0}; break;  // offset circles
  }
  if (top < 1) return;
  const line_rates r = rates_along_line(along_minus_d(mode), {m.d, m.dv, m.da}, m.u, m.length);
  out[1] = distance_rate(mode, m, r.l1, r.across1, m.wA, m.wB);
  if (top >= 2) out[2] = distance_rate(mode, m, r.l2, r.across2, m.alA, m.alB);
}

}  // namespace

void pair_residuals(int32_t mode, const pair_motion& m, int32_t top, vec3 out[3]) {
  if (mode == pair_frame) {
    frame_residuals(m.d, m.dv, m.da, m.u, m.w_body, m.al_body, m.w_ref, top, out);
  } else if (pair_is_distance_mode(mode)) {
    distance_residuals(mode, m, top, out);
  } else if (pair_is_edge_mode(mode)) {
    edge_mode_residuals(mode, m, top, out);
  } else if (mode == pair_spline) {
    spline_residuals(m, top, out);
  } else if (mode == pair_gear) {
    gear_residuals(m, top, out);
  } else {
    for (int32_t level = 0; level <= top; ++level) out[level] = {0, 0, 0};
  }
}

}  // namespace qleng
