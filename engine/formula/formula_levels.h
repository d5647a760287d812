// The few ways the objects of a world read their formula-valued fields.
#pragma once

#include "formula/formula_value.h"

namespace qleng {

// The value at order 0.
inline double formula_now(formula_value& f) { return f.value(); }

// Value, rate and second rate, evaluated to the given order (the rest 0).
inline void formula_levels(formula_value& f, int32_t order, double out[3]) {
  f.evaluate(order);
  out[0] = f.stored_value();
  out[1] = order >= 1 ? f.stored_rate() : 0.0;
  out[2] = order >= 2 ? f.stored_accel() : 0.0;
}

inline bool holds_formula(const formula_value& f) { return f.is_formula(); }

// Makes `to` the same constant or formula (with its program) as `from`.
inline void copy_formula(formula_value& to, const formula_value& from) {
  if (!from.is_formula()) {
    to.set_constant(from.stored_value());
    return;
  }
  to.set_text(from.text());
  if (from.program()) to.copy_program(from.program(), from.program_length());
}

}  // namespace qleng
