// Residuals of a point pair's equations at the levels of position, velocity
// and acceleration, as plain functions of the pair's kinematic state. The
// point pair gathers the state from its points and bodies (with caching) and
// asks these functions; tests drive them with known trajectories.
#pragma once

#include "math/engine_vector.h"

#include <cmath>
#include <cstdint>

namespace qleng {

// Pair modes: how the pair measures the relative motion of its points.
enum pair_mode : int32_t {
  pair_frame = 0,            // components in the attachment's frame
  pair_line = -1,            // along the line between the points
  pair_edge = -2,            // point against an edge
  pair_vertex_circle = -3,   // vertex against a circle
  pair_circle_edge = -4,     // circle against an edge
  pair_circles = -5,         // circle against circle
  pair_spline = -6,          // point along a curve
  pair_gear = -7,            // gear relation between two bodies
  pair_idle_8 = -8,
  pair_idle_9 = -9,
  pair_offset_circles = -10, // two offset radii along the line
  pair_edge_value = -11,     // edge against an offset point
  pair_inner_offsets = -12,  // inner contact with two offsets
  pair_inner_value = -13,    // inner contact at a given distance
  pair_outer_value = -14,    // outer contact at a given distance
};

// Separations shorter than this are treated as coincident points: the
// direction is kept and the length's rates are zero.
constexpr double pair_min_length = 1e-10;

// Everything the residuals of one mode may read.
struct pair_motion {
  vec3 d{}, dv{}, da{};          // separation of B from A: pose, rate, second rate
  vec2 u{};                      // the pair's direction
  double length = 0;             // length used by the distance modes
  double wA = 0, alA = 0;        // angular rate and acceleration of point A
  double wB = 0, alB = 0;        // the same of point B
  double rA = 0, rB = 0;         // bounding radii of A's and B's bodies
  double ox = 0, oy = 0;         // third point's local offsets
  double value = 0;              // extra value of the contact geometry
  // frame mode: angular rate and acceleration of A's body, and of the
  // reference body when the frame turns with it (0 otherwise)
  double w_body = 0, al_body = 0, w_ref = 0;
  // spline mode: tracked curve point (x, y, tangent angle) and curvature; B's pose
  vec3 track{}, pB{};
  double curvature = 0;
  // gear mode: differences of the two bodies' centres (B's body minus A's body)
  vec2 dc{}, dvc{}, dac{};
};

bool pair_is_distance_mode(int32_t mode);
bool pair_is_edge_mode(int32_t mode);
bool pair_is_contact_mode(int32_t mode);

// Direction and length for the line-based modes (-1, -3, -5, -10, -14 along d,
// -12, -13 along -d): unit(d) and |d|; for a separation below
// pair_min_length the previous direction stays ((1, 0) when there is none).
// Inline: a contact's pose takes it at every state.
inline void pair_line_direction(int32_t mode, const vec2& d, vec2& u, double& length) {
  length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length < pair_min_length) {
    if (u.x == 0 && u.y == 0) u = {1, 0};
    return;
  }
  const double scale = (mode == pair_inner_offsets || mode == pair_inner_value ? -1 : 1) / length;
  u = {d.x * scale, d.y * scale};
}

// Direction of the edge modes: the edge from A to the third point, normalised,
// turned a quarter turn counter-clockwise and negated. Inline: a contact's
// pose takes it at every state.
inline vec2 pair_edge_direction(const vec2& a, const vec2& third) {
  vec2 e{third.x - a.x, third.y - a.y};
  const double len = std::sqrt(e.x * e.x + e.y * e.y);
  e = (len > 0 && 1 / len < 1e200) ? vec2{e.x * (1 / len), e.y * (1 / len)} : vec2{1, 0};
  return {-e.y * -1, e.x * -1};
}

// Rotation of v into the frame of u = (c, s): (v.u, v.t) with t the quarter
// turn of u; a frame at angle 0 copies.
inline vec2 into_frame(const vec2& u, const vec2& v) {
  if (u.x == 1) return v;
  return {v.x * u.x + v.y * u.y, v.x * -u.y + v.y * u.x};
}

// The residuals of the frame mode, of levels 0 to top, from the separation
// of B from A and its two rates, the frame's direction u, the turning of
// A's body (rate w, acceleration al) and of the frame's reference body
// (rate w_ref, 0 for a frame that does not turn with a body). Inline: a
// pin's residuals come straight from its points' levels.
[[gnu::always_inline]] inline void frame_residuals(const vec3& sep, const vec3& rate, const vec3& accel,
                                                   const vec2& u, double w, double al, double w_ref,
                                                   int32_t top, vec3 out[3]) {
  const vec2 d{sep.x, sep.y};
  const vec2 r0 = into_frame(u, d);
  out[0] = {r0.x, r0.y, sep.angle};
  if (top < 1) return;
  // relative velocity of B seen from A's body, in the frame's axes
  const vec2 dv{rate.x, rate.y};
  vec2 rel = dv;
  if (w != 0) rel = {dv.x + w * d.y, dv.y - w * d.x};
  const vec2 r1 = into_frame(u, rel);
  out[1] = {r1.x, r1.y, rate.angle};
  if (top < 2) return;
  // time derivative of the level-1 residual: the relative acceleration
  // seen from A's body, plus the turning of the frame itself
  const vec2 da{accel.x, accel.y};
  vec2 y = da;
  if (w != 0 || al != 0) y = {da.x + al * d.y + w * dv.y, da.y - al * d.x - w * dv.x};
  y = into_frame(u, y);
  if (w_ref != 0) y = {y.x + w_ref * r1.y, y.y - w_ref * r1.x};
  out[2] = {y.x, y.y, accel.angle};
}

// The separation of B from A and its two rates.
struct pair_separation {
  vec3 d, dv, da;
};

// The length's first and second rates and the parts of the rate and of the
// acceleration across the line (d x d' / L, d x d'' / L), for the line of
// direction u and length length (u along -d when minus_d). Coincident points
// have zero length rates; the cross terms then use the kept direction.
struct line_rates {
  double l1 = 0, l2 = 0, across1 = 0, across2 = 0;
};

[[gnu::always_inline]] inline line_rates rates_along_line(bool minus_d, const pair_separation& s, const vec2& u,
                                                          double length) {
  auto dot = [](const vec2& p, const vec2& q) { return p.x * q.x + p.y * q.y; };
  auto cross = [](const vec2& p, const vec2& q) { return p.x * q.y - p.y * q.x; };
  line_rates r;
  const vec2 d{s.d.x, s.d.y}, dv{s.dv.x, s.dv.y}, da{s.da.x, s.da.y};
  if (length < pair_min_length) {
    const vec2 n = minus_d ? vec2{u.x * -1, u.y * -1} : u;
    r.across1 = cross(n, dv);
    r.across2 = cross(n, da);
    return r;
  }
  r.l1 = dot(d, dv) / length;
  r.l2 = (dot(dv, dv) + dot(d, da) - r.l1 * r.l1) / length;
  r.across1 = cross(d, dv) / length;
  r.across2 = cross(d, da) / length;
  return r;
}

// The residuals of a disc against a disc, of levels 0 to top: the gap
// between the circles of radii rA and rB along the line of direction u and
// length length between their centres, and the contact points' slip, from
// the separation and each disc's turning (rate w, acceleration al). Inline:
// a contact's residuals come straight from its points' levels.
[[gnu::always_inline]] inline void circles_residuals(const pair_separation& s, const vec2& u, double length,
                                                     double wA, double alA, double wB, double alB, double rA,
                                                     double rB, int32_t top, vec3 out[3]) {
  out[0] = {length - rB - rA, 0, 0};
  if (top < 1) return;
  const line_rates r = rates_along_line(false, s, u, length);
  out[1] = {r.l1, r.across1 - wA * rA - wB * rB, 0};
  if (top >= 2) out[2] = {r.l2, r.across2 - alA * rA - alB * rB, 0};
}

// The residuals of the edge modes, of levels 0 to top: B's point against the
// edge of A's body of direction u, from the separation and the turning of A
// (rate w, acceleration al) and of B (wB, alB); the circle edge and the
// offset point measure from side (B's radius, the value). Inline: a
// contact's residuals come straight from its points' levels.
[[gnu::always_inline]] inline void edge_residuals(int32_t mode, const pair_separation& s, const vec2& u, double w,
                                                  double al, double wB, double alB, double side, int32_t top,
                                                  vec3 out[3]) {
  auto dot = [](const vec2& p, const vec2& q) { return p.x * q.x + p.y * q.y; };
  const bool offset = mode == pair_circle_edge || mode == pair_edge_value;
  const vec2 d{s.d.x, s.d.y}, t{-u.y, u.x};
  const double along = dot(d, u);
  out[0] = {offset ? along - side : along, 0, 0};
  if (top < 1) return;
  const vec2 dv{s.dv.x, s.dv.y};
  vec3 r{dot(dv, u), dot(dv, t), s.dv.angle};
  if (w != 0) {
    r.x += w * dot(d, t);
    r.y -= w * along;
  }
  if (offset) r.y -= wB * side;
  out[1] = r;
  if (top < 2) return;
  const vec2 da{s.da.x, s.da.y};
  const vec2 dd = offset ? vec2{d.x - u.x * side, d.y - u.y * side} : d;
  vec3 a{dot(da, u) + 2 * w * dot(dv, t) + al * dot(dd, t) - w * w * dot(dd, u),
         dot(da, t) - 2 * w * dot(dv, u) - al * dot(dd, u) - w * w * dot(dd, t), s.da.angle};
  if (offset) a.y -= alB * side;
  out[2] = a;
}

// The residuals of levels 0 to top (0 pose, 1 velocity, 2 acceleration) into
// out, in one pass: the higher levels share what the lower ones compute.
void pair_residuals(int32_t mode, const pair_motion& m, int32_t top, vec3 out[3]);

}  // namespace qleng
