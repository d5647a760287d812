// The force solver's coupling terms: how a unit force of one drive moves the
// separation of another through one body they both act on.
#pragma once

#include <cstdint>

#include "objects/body_base.h"

namespace qleng {

class drive;

// What point_coupling needs of a drive at one attachment, for either side of
// its constraint, in 7 doubles: the direction (x, y) and lever term of side
// 0, the same of side 1, and 1 for a translational drive (else 0); with the
// root of the first attached body's rigid group, which tells the sides
// apart. A solver that couples each drive many times takes these once.
constexpr int32_t coupling_term_count = 7;
body_base* coupling_terms(drive& d, int32_t k, double* terms);

// The coupling term between drive A at attachment a of its constraint and
// drive B at attachment b of its constraint, through one body.
double point_coupling(drive& A, int32_t a, drive& B, int32_t b, body_base& body);

// The same from terms taken beforehand, with the inverses of the body's mass
// and moment of inertia. Inline: the solver's assembly calls it once per
// coupling step.
inline double point_coupling(const double* a_terms, body_base* a_group, const double* b_terms,
                             body_base* b_group, body_base& body, double inverse_mass,
                             double inverse_moment) {
  // The side of each drive's constraint the body is on: 0 the first attached
  // object's rigid group, 1 the second.
  body_base* group = body.root();
  const int32_t sa = a_group == group ? 0 : 1;
  const int32_t sb = b_group == group ? 0 : 1;
  const double* ta = a_terms + 3 * sa;
  const double* tb = b_terms + 3 * sb;
  const bool a_moves = a_terms[6] != 0.0, b_moves = b_terms[6] != 0.0;
  if (a_moves && b_moves)
    return (ta[0] * tb[0] + ta[1] * tb[1]) * inverse_mass + ta[2] * tb[2] * inverse_moment;
  if (a_moves) {
    double term = ta[2] * inverse_moment;
    return sb == 0 ? term : -term;
  }
  if (b_moves) {
    double term = tb[2] * inverse_moment;
    return sa == 0 ? term : -term;
  }
  double term = inverse_moment;
  if (sa != 0) term = -term;
  if (sb != 0) term = -term;
  return term;
}

}  // namespace qleng
