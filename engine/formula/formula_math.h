// Guarded mathematics of the formula language. These functions never fail:
// 1e200 and -1e200 stand for the infinities, the engine's quiet NaN for an
// undefined value, and every input outside a function's domain maps to one of
// them. Other parts of the engine use the guarded root and power as well.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "math/engine_vector.h"

namespace qleng {

inline constexpr double formula_infinity = 1e200;
inline constexpr double formula_pi = 3.141592653589793;
inline constexpr double formula_half_pi = 1.5707963267948966;

// Strictly between the infinities (NaN is not).
inline bool formula_inside(double x) { return x > -formula_infinity && x < formula_infinity; }
// Between the infinities, both included (NaN is not).
inline bool formula_in_range(double x) { return x >= -formula_infinity && x <= formula_infinity; }

double formula_pow(double x, double y);
double formula_sqrt(double x);

// A turn split in two: the high part keeps 32 bits of the significand, so
// that its product by a whole number below 2^21 is exact, as is the product
// of the low part (21 bits at most).
inline constexpr double formula_turn = 2.0 * formula_pi;
inline constexpr double formula_turn_high =
    std::bit_cast<double>(std::bit_cast<uint64_t>(formula_turn) & ~((uint64_t{1} << 21) - 1));
inline constexpr double formula_turn_low = formula_turn - formula_turn_high;
// Below this a count of turns is under 2^21.
inline constexpr double formula_split_turns_below = 1e6;

// Sine and cosine of x from 1e6 on (a is its magnitude): out of line, as
// such arguments are rare.
double formula_far_sin(double x, double a);
double formula_far_cos(double x, double a);

// The remainder of x by 2 pi, as fmod gives it, for x from a turn to below
// 1e6 (a is its magnitude). There turns are counted exactly, and x - n turn
// is the exact remainder, which any operation that rounds gives as it is:
// here from the split turn (a - n high is exact, its magnitude being at most
// a and a multiple of a's last place). The count comes from a product by the
// reciprocal of a turn (no division), which can be one off either way: a
// remainder below 0 or of a whole turn or more shows which.
[[gnu::always_inline]] inline double formula_turns_off(double x, double a) {
  constexpr double turns_per_unit = 1.0 / formula_turn;
  // A count c from 1 to below 2^21 plus 2^52 - 1/2 rounds (once) to the
  // whole number nearest to c - 1/2 plus 2^52: less 2^52, the whole turns
  // in c (or one fewer when c is whole, which the remainder shows), sooner
  // than a conversion to an integer and back gives them.
  constexpr double whole_below = 4503599627370496.0 - 0.5;  // 2^52 - 1/2
  constexpr double whole = 4503599627370496.0;              // 2^52
  auto remainder = [a](double n) __attribute__((always_inline)) {
    return (a - n * formula_turn_high) - n * formula_turn_low;
  };
  const double n = (a * turns_per_unit + whole_below) - whole;
  double r = remainder(n);
  if (r < 0.0) r = remainder(n - 1.0);
  else if (r >= formula_turn) r = remainder(n + 1.0);
  return x < 0.0 ? -r : r;
}

// Sine and cosine of the remainder by a turn (of x itself within one turn,
// where the remainder equals it); undefined outside the infinities. Inline,
// so that the interpreter calls the library function directly.
inline double formula_sin(double x) {
  const double a = std::fabs(x);
  if (a < formula_turn) return std::sin(x);
  return a < formula_split_turns_below ? std::sin(formula_turns_off(x, a)) : formula_far_sin(x, a);
}
inline double formula_cos(double x) {
  const double a = std::fabs(x);
  if (a < formula_turn) return std::cos(x);
  return a < formula_split_turns_below ? std::cos(formula_turns_off(x, a)) : formula_far_cos(x, a);
}

double formula_tan(double x);
double formula_asin(double x);
double formula_acos(double x);
double formula_atan(double x);
double formula_atan2(double y, double x);
double formula_exp(double x);
double formula_ln(double x);
double formula_log10(double x);
double formula_abs(double x);
double formula_ceil(double x);
double formula_floor(double x);
double formula_trunc(double x);
double formula_round(double x);
double formula_sign(double x);

// Succeeds when v lies within tolerance of an integer; the integer goes to
// *rounded (0 on failure).
bool formula_near_integer(double v, double tolerance, double* rounded);

// The language's "rand": a linear congruential sequence per thread, starting
// from state 1, giving values from 0 to 1 inclusive.
double formula_rand();

// A formula number used as an object or record number: rounded to the
// nearest integer; 0 when it has no 32-bit integer value.
int32_t formula_index(double x);

}  // namespace qleng
