/*
 * Implements the dimension arithmetic behind the unit rules. Exponents are added, subtracted,
 * doubled, halved or scaled component by component. An unknown operand, or a result that is out of
 * range or fractional, collapses to the unknown dimension. Some rules combine the operands' units,
 * while others ignore the operands and set a fixed dimension for a quantity such as position or
 * force. For vectors, x and y get the linear dimension and r gets one more angle exponent; for
 * force and impulse, r also gets one more length exponent.
 */
#include "formula/unit_rules.h"

#include <cmath>
#include <cstring>

namespace qleng {

namespace {

// Builds a dimension from exponents of mass, length, time, angle and current; the trailing array
// member is zeroed.
constexpr kmsr dimension(int m, int l, int t, int a = 0, int i = 0) {
  return kmsr{static_cast<int8_t>(m), static_cast<int8_t>(l), static_cast<int8_t>(t),
              static_cast<int8_t>(a), static_cast<int8_t>(i), {0, 0, 0}};
}

// Treats the five exponent fields as an array that starts at mass, so every loop below relies on
// mass through current lying next to each other.
int8_t* exponents(kmsr& k) { return &k.mass; }
const int8_t* exponents(const kmsr& k) { return &k.mass; }

// Combines two dimensions exponent by exponent; an unknown operand or an
// exponent outside the signed 8-bit range gives the unknown dimension.
template <class Op>
kmsr combine(const kmsr& a, const kmsr& b, Op op) {
  // Checked before any arithmetic so that the -128 marker is never added or subtracted as if it
  // were a real exponent.
  if (is_unknown(a) || is_unknown(b)) return unknown_dimension;
  kmsr r = dimensionless;
  for (int i = 0; i < 5; ++i) {
    int e = op(exponents(a)[i], exponents(b)[i]);
    // The value -128 itself is rejected because it is the unknown marker; for example, 100 + 30 =
    // 130 fails the upper bound and the whole result becomes unknown.
    if (e <= unknown_exponent || e > 127) return unknown_dimension;
    exponents(r)[i] = static_cast<int8_t>(e);
  }
  return r;
}

void set_parts(unit_record& result, const kmsr& xy, const kmsr& r) {
  result.part[0] = xy;
  result.part[1] = xy;
  result.part[2] = r;
}

void set_scalar(unit_record& result, const kmsr& k) {
  result = unit_record{};
  result.part[0] = k;
}

// A sign of 1 adds exponents (product) and -1 subtracts them (quotient), separately for x, y and
// r. Example: a length (0,1,0) times a force x part (1,1,-2) gives (1,2,-2).
void combine_all(unit_record& result, const parsed_operand* operands, int sign) {
  for (int c = 0; c < 3; ++c)
    result.part[c] = combine(operands[0].units.part[c], operands[1].units.part[c],
                             [sign](int a, int b) { return a + sign * b; });
}

}  // namespace

// One exponent equal to the marker makes the whole dimension unknown; the trailing member is not
// checked.
bool is_unknown(const kmsr& k) {
  for (int i = 0; i < 5; ++i)
    if (exponents(k)[i] == unknown_exponent) return true;
  return false;
}

// Compares the whole record byte for byte, trailing member included.
bool same_dimension(const kmsr& a, const kmsr& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void units_dimensionless(unit_record& result, const parsed_operand*, int32_t) { result = {}; }

void units_angle(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(0, 0, 0, 1));
}

void units_first(unit_record& result, const parsed_operand* operands, int32_t) {
  result = operands[0].units;
}

// Addition keeps a component's dimension only where both operands agree; adding a length to a time
// makes that component unknown while the other components may stay known.
void units_sum(unit_record& result, const parsed_operand* operands, int32_t) {
  for (int c = 0; c < 3; ++c) {
    const kmsr& a = operands[0].units.part[c];
    result.part[c] = same_dimension(a, operands[1].units.part[c]) ? a : unknown_dimension;
  }
}

void units_product(unit_record& result, const parsed_operand* operands, int32_t) {
  combine_all(result, operands, 1);
}

void units_quotient(unit_record& result, const parsed_operand* operands, int32_t) {
  combine_all(result, operands, -1);
}

void units_square(unit_record& result, const parsed_operand* operands, int32_t) {
  // Squares by multiplying the operand by itself, so the exponents double with the same overflow
  // check as a product.
  parsed_operand twice[2] = {operands[0], operands[0]};
  combine_all(result, twice, 1);
}

// Works on the scalar part only and halves each exponent: area (0,2,0) gives length (0,1,0), while
// an odd exponent gives unknown. The y and r parts of the result are dimensionless.
void units_root(unit_record& result, const parsed_operand* operands, int32_t) {
  const kmsr& k = operands[0].units.part[0];
  kmsr r = dimensionless;
  for (int i = 0; i < 5 && !is_unknown(k); ++i) {
    if (exponents(k)[i] % 2 != 0) {
      r = unknown_dimension;
      break;
    }
    exponents(r)[i] = static_cast<int8_t>(exponents(k)[i] / 2);
  }
  set_scalar(result, is_unknown(k) ? unknown_dimension : r);
}

// A dimensionless base stays dimensionless; a constant exponent multiplies the
// exponents when the results are whole; any other power has no known dimension.
void units_power(unit_record& result, const parsed_operand* operands, int32_t) {
  const kmsr& base = operands[0].units.part[0];
  // Returning here also covers a non-constant exponent, since the base has no dimension to scale.
  if (same_dimension(base, dimensionless)) return set_scalar(result, dimensionless);
  kmsr r = unknown_dimension;
  if (!is_unknown(base) && operands[1].is_constant) {
    r = dimensionless;
    for (int i = 0; i < 5; ++i) {
      // Example: a base of length^2 with constant exponent 0.5 gives 1, a whole number, so the
      // result is length; with 0.25 it gives 0.5 and the result is unknown. A NaN fails the range
      // test, because every comparison with NaN is false.
      double e = exponents(base)[i] * operands[1].constant;
      if (!(e > unknown_exponent && e <= 127) || std::floor(e) != e) {
        r = unknown_dimension;
        break;
      }
      exponents(r)[i] = static_cast<int8_t>(e);
    }
  }
  set_scalar(result, r);
}

// Takes one component of a vector as a scalar: x reads part 0 here, r reads part 2 below, and the
// result lands in part 0.
void units_component_x(unit_record& result, const parsed_operand* operands, int32_t) {
  set_scalar(result, operands[0].units.part[0]);
}

void units_component_r(unit_record& result, const parsed_operand* operands, int32_t) {
  set_scalar(result, operands[0].units.part[2]);
}

// Fixed dimensions that ignore the operands: x and y get the linear dimension, and r gets one
// angle exponent; velocity and acceleration divide by time once and twice.
void units_position(unit_record& result, const parsed_operand*, int32_t) {
  set_parts(result, dimension(0, 1, 0), dimension(0, 0, 0, 1));
}

void units_velocity(unit_record& result, const parsed_operand*, int32_t) {
  set_parts(result, dimension(0, 1, -1), dimension(0, 0, -1, 1));
}

void units_acceleration(unit_record& result, const parsed_operand*, int32_t) {
  set_parts(result, dimension(0, 1, -2), dimension(0, 0, -2, 1));
}

void units_force(unit_record& result, const parsed_operand*, int32_t) {
  // For force and impulse, r carries one more length exponent than x and y.
  set_parts(result, dimension(1, 1, -2), dimension(1, 2, -2, 1));
}

void units_impulse(unit_record& result, const parsed_operand*, int32_t) {
  set_parts(result, dimension(1, 1, -1), dimension(1, 2, -1, 1));
}

void units_energy(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(1, 2, -2));
}

void units_mass(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(1, 0, 0));
}

void units_moment(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(1, 2, 0));
}

void units_charge(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(0, 0, 1, 0, 1));
}

void units_time(unit_record& result, const parsed_operand*, int32_t) {
  set_scalar(result, dimension(0, 0, 1));
}

// Leaves result exactly as the caller filled it.
void units_unchanged(unit_record&, const parsed_operand*, int32_t) {}

}  // namespace qleng
