// The force solver's coupling terms: how a unit force of one drive moves the
// separation of another through one body they both act on.
#pragma once

#include <cstdint>
#include <cstring>

#include "math/vec2_ops.h"
#include "objects/body_base.h"

namespace qleng {

class drive;

// What point_coupling needs of a drive at one attachment, for either side of
// its constraint, in 6 doubles: the direction (x, y) and lever term of side
// 0, then the same of side 1; with the root of the first attached body's
// rigid group, which tells the sides apart. A rotational drive moves no
// point: its direction is zero and its lever term 1 on side 0, -1 on side 1,
// so one formula couples every pair of drives. A solver that couples each
// drive many times takes these once.
constexpr int32_t coupling_term_count = 6;
constexpr double turning_terms[coupling_term_count] = {0, 0, 1, 0, 0, -1};
body_base* coupling_terms(drive& d, int32_t k, double* terms);
// A copy of one drive's terms: inline, of a known size (every slot of an
// assembly takes one).
inline void copy_coupling_terms(const double* from, double* to) {
  std::memcpy(to, from, sizeof(double) * coupling_term_count);
}

// The terms of a force along dir acting at lever arms r0 and r1 from the
// centres of the two sides' bodies: each side's direction and lever term,
// side 1's the direction reversed, which reverses its terms exactly. The
// directions and the lever terms also apart, for a solver that keeps the
// directions.
inline void direction_terms(const vec2& dir, double* out) {
  out[0] = dir.x;
  out[1] = dir.y;
  out[3] = -dir.x;
  out[4] = -dir.y;
}
inline void lever_terms(const vec2& dir, const vec2& r0, const vec2& r1, double* out) {
  out[2] = vec2_cross(r0, dir);
  out[5] = -vec2_cross(r1, dir);
}
inline void terms_along(const vec2& dir, const vec2& r0, const vec2& r1, double* out) {
  direction_terms(dir, out);
  lever_terms(dir, r0, r1, out);
}

// The coupling term between drive A at attachment a of its constraint and
// drive B at attachment b of its constraint, through one body.
double point_coupling(drive& A, int32_t a, drive& B, int32_t b, body_base& body);

// The product of the directions of two drives' terms at one side each.
inline double direction_product(const double* ta, const double* tb) { return ta[0] * tb[0] + ta[1] * tb[1]; }

// A coupling through a body from its terms' direction product and their
// lever terms, with the inverses of its mass and moment of inertia.
inline double coupling_of(double directions, double lever_a, double lever_b, double inverse_mass,
                          double inverse_moment) {
  return directions * inverse_mass + lever_a * lever_b * inverse_moment;
}

// The coupling of two drives' terms at the sides of their constraints that
// one body is on, with the inverses of its mass and moment of inertia.
// Inline: the solver's assembly sums one per coupling step, its sides placed
// beforehand.
inline double side_coupling(const double* ta, const double* tb, double inverse_mass, double inverse_moment) {
  return coupling_of(direction_product(ta, tb), ta[2], tb[2], inverse_mass, inverse_moment);
}

// The same from terms taken beforehand, through the body whose rigid group's
// root is group: each drive's side is 0 where the body is in its first
// attached object's rigid group, else 1.
inline double point_coupling(const double* a_terms, const body_base* a_group, const double* b_terms,
                             const body_base* b_group, const body_base* group, double inverse_mass,
                             double inverse_moment) {
  return side_coupling(a_group == group ? a_terms : a_terms + 3, b_group == group ? b_terms : b_terms + 3,
                       inverse_mass, inverse_moment);
}

}  // namespace qleng
