/*
 * Couples two drives through one body. Each drive's six terms are gathered with the root of its
 * first body's rigid group, which picks the side that body is on. The two sides are then combined
 * with the body's inverse mass and inverse moment.
 */
#include "objects/point_coupling.h"

#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/point_pair.h"

namespace qleng {

double point_coupling(drive& A, int32_t a, drive& B, int32_t b, body_base& body) {
  double a_terms[coupling_term_count], b_terms[coupling_term_count];
  body_base* a_first = coupling_terms(A, a, a_terms);
  body_base* b_first = coupling_terms(B, b, b_terms);
  return point_coupling(a_terms, a_first, b_terms, b_first, body.root(), 1 / body.mass(), 1 / body.moment());
}

// A translational drive's terms are its pair's at the drive's component.
body_base* coupling_terms(drive& d, int32_t k, double* terms) {
  body_base *first, *second;
  d.owner->points_of(k, first, second);
  // An angle component, or a constraint with no pair at k, takes the turning terms.
  point_pair* pair = d.component != component_angle ? d.owner->pair_for(k) : nullptr;
  if (pair) {
    pair->coupling_terms(d.component == component_second, terms);
  } else {
    for (int32_t t = 0; t < coupling_term_count; ++t) terms[t] = turning_terms[t];
  }
  return first ? first->root() : nullptr;
}

}  // namespace qleng
