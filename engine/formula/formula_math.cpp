/*
 * Implements the guarded functions declared in formula_math.h, so that no input makes them fail: a
 * NaN, the infinities 1e200 and -1e200 and any value outside a function's domain map to quiet_nan
 * or a bounded result. Each function first sorts out NaN, out-of-range and infinite arguments with
 * formula_in_range and formula_inside, then handles domain edges, and only then calls the standard
 * library. formula_pow recurses to move negative bases and bases below 1 onto the case of a base
 * above 1, where overflow is caught before std::pow runs. The rounding helpers back formula_pow,
 * formula_tan and formula_near_integer, and formula_rand keeps its own state per thread.
 */
#include "formula/formula_math.h"

#include <cmath>

#include "math/engine_vector.h"

namespace qleng {

namespace {

constexpr double exp_limit = 709.7822;

// Whole when truncation leaves it unchanged; the infinities count as whole because formula_trunc
// passes them through.
bool is_integer(double y) { return formula_trunc(y) == y; }
// For whole y the remainder by 2 is 0 or ±1, so the 0.5 threshold splits even from odd; e.g. -3
// gives |-1| and counts as odd.
bool is_odd(double y) { return std::fabs(std::fmod(y, 2.0)) >= 0.5; }

}  // namespace

double formula_pow(double x, double y) {
  // A NaN or a value beyond ±1e200 in either argument gives NaN before any case below is tried.
  if (!formula_in_range(x) || !formula_in_range(y)) return quiet_nan;
  if (x == formula_infinity) {
    if (y > 0.0) return formula_infinity;
    // An infinite base gives infinity for a positive exponent, 1 for a zero exponent and 0 for a
    // negative one.
    return y == 0.0 ? 1.0 : 0.0;
  }
  if (x == -formula_infinity) {
    if (!formula_inside(y) || !is_integer(y)) return quiet_nan;
    if (y == 0.0) return 1.0;
    if (y < 0.0) return 0.0;
    return is_odd(y) ? -formula_infinity : formula_infinity;
  }
  // A negative base needs a finite, whole exponent: the power of -x is taken and negated for odd
  // y, e.g. pow(-2, 3) = -8.
  if (x < 0.0) {
    if (!formula_inside(y)) return quiet_nan;
    if (is_integer(y)) {
      double r = formula_pow(-x, y);
      return is_odd(y) ? -r : r;
    }
    // A non-whole exponent on a base just below zero (above -1e-5) with a positive y gives 0
    // rather than NaN.
    return (x > -1e-5 && y > 0.0) ? 0.0 : quiet_nan;
  }
  if (x == 0.0) return y > 0.0 ? 0.0 : quiet_nan;
  if (x < 1.0) {
    if (y == formula_infinity) return 0.0;
    if (y == -formula_infinity) return formula_infinity;
    // A negative exponent moves to the reciprocal base, which is above 1, so the overflow test
    // below applies: pow(0.5, -3) becomes pow(2, 3) = 8.
    if (y < 0.0) return formula_pow(1.0 / x, -y);
    return std::pow(x, y);
  }
  if (x == 1.0) return 1.0;
  if (y == formula_infinity) return formula_infinity;
  if (y == -formula_infinity) return 0.0;
  // log(x)·y estimates the result's logarithm, so overflow is caught before std::pow runs: pow(10,
  // 400) gives about 921 here and returns formula_infinity.
  if (std::log(x) * y >= exp_limit) return formula_infinity;
  return std::pow(x, y);
}

double formula_sqrt(double x) { return formula_pow(x, 0.5); }

namespace {

// The remainder of x by 2 pi, as fmod gives it, for x from 1e6 to the
// infinities: below 1e15 turns are counted exactly and the remainder comes
// exact from a fused multiply-add (see formula_turns_off), above from fmod.
double far_turn_remainder(double x, double a) {
  // At 1e15 and above, or for NaN, fmod does the work.
  if (!(a < 1e15)) return std::fmod(x, formula_turn);
  auto remainder = [a](double n) { return std::fma(-n, formula_turn, a); };
  // The count comes from a product by the reciprocal of a turn and can be one off; fma gives a -
  // n·turn with a single rounding, and a remainder below 0 or of a whole turn or more moves n by
  // one.
  const double n = static_cast<double>(static_cast<int64_t>(a * (1.0 / formula_turn)));
  double r = remainder(n);
  if (r < 0.0) r = remainder(n - 1.0);
  else if (r >= formula_turn) r = remainder(n + 1.0);
  return std::copysign(r, x);
}

}  // namespace

double formula_far_sin(double x, double a) {
  // Infinite arguments and NaN give quiet_nan.
  return a < formula_infinity ? std::sin(far_turn_remainder(x, a)) : quiet_nan;
}

double formula_far_cos(double x, double a) {
  return a < formula_infinity ? std::cos(far_turn_remainder(x, a)) : quiet_nan;
}

double formula_tan(double x) {
  if (!formula_inside(x)) return quiet_nan;
  // r lies strictly between -pi and pi, keeping x's sign.
  double r = std::fmod(x, formula_pi);
  double quarter_turns;
  // When the count named quarter_turns lies within 1e-13 of a whole number, k, its remainder by 2
  // rounded, is -1, 0 or 1: odd counts give an infinity with k's sign and even counts give 0, so
  // the poles and zeros come out exact; otherwise std::tan of r.
  if (formula_near_integer(r * 0.6366197723675814, 1e-13, &quarter_turns)) {
    double k = formula_round(std::fmod(quarter_turns, 2.0));
    if (k == -1.0) return -formula_infinity;
    if (k == 0.0) return 0.0;
    if (k == 1.0) return formula_infinity;
  }
  return std::tan(r);
}

double formula_asin(double x) {
  // Up to 1.001 in magnitude is accepted, and anything at or beyond ±1 clamps to the end of the
  // range, so rounding just past 1 still gives ±pi/2.
  if (!formula_inside(x) || std::fabs(x) > 1.001) return quiet_nan;
  if (x >= 1.0) return formula_half_pi;
  if (x <= -1.0) return -formula_half_pi;
  return std::asin(x);
}

double formula_acos(double x) {
  if (!formula_inside(x) || std::fabs(x) > 1.001) return quiet_nan;
  if (x >= 1.0) return 0.0;
  if (x <= -1.0) return formula_pi;
  return std::acos(x);
}

double formula_atan(double x) {
  if (!formula_in_range(x)) return quiet_nan;
  if (x == formula_infinity) return formula_half_pi;
  if (x == -formula_infinity) return -formula_half_pi;
  return std::atan(x);
}

double formula_atan2(double y, double x) {
  if (!formula_in_range(y) || !formula_in_range(x)) return quiet_nan;
  if (y == formula_infinity) return formula_inside(x) ? formula_half_pi : quiet_nan;
  if (y == -formula_infinity) return formula_inside(x) ? -formula_half_pi : quiet_nan;
  if (x == formula_infinity) return 0.0;
  if (x == -formula_infinity) return formula_pi;
  // Both zero gives 0 by definition here.
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

double formula_exp(double x) {
  // NaN and out-of-range values pass through unchanged, as does +infinity.
  if (!formula_in_range(x) || x == formula_infinity) return x;
  if (x == -formula_infinity) return 0.0;
  // Above exp_limit the result is formula_infinity rather than a value std::exp would overflow on.
  if (x > exp_limit) return formula_infinity;
  return std::exp(x);
}

double formula_ln(double x) {
  if (!formula_in_range(x) || x == -formula_infinity) return quiet_nan;
  if (x == formula_infinity) return formula_infinity;
  // Zero and negative arguments give NaN, not -infinity.
  return x > 0.0 ? std::log(x) : quiet_nan;
}

double formula_log10(double x) {
  if (!formula_in_range(x) || x == -formula_infinity) return quiet_nan;
  if (x == formula_infinity) return formula_infinity;
  return x > 0.0 ? std::log10(x) : quiet_nan;
}

// The magnitude of minus infinity is plus infinity; other values outside the
// finite range pass through.
double formula_abs(double x) {
  if (x == -formula_infinity) return formula_infinity;
  return formula_inside(x) ? std::fabs(x) : x;
}

double formula_ceil(double x) { return formula_inside(x) ? std::ceil(x) : x; }
double formula_floor(double x) { return formula_inside(x) ? std::floor(x) : x; }

double formula_trunc(double x) {
  if (!formula_inside(x)) return x;
  return x > 0.0 ? std::floor(x) : std::ceil(x);
}

// Ties round upward: 2.5 gives 3 and -2.5 gives -2.
double formula_round(double x) { return formula_inside(x) ? std::floor(x + 0.5) : x; }

double formula_sign(double x) {
  // NaN and values beyond ±1e200 pass through; the infinities themselves give ±1.
  if (!formula_in_range(x)) return x;
  if (x > 0.0) return 1.0;
  if (x < 0.0) return -1.0;
  return 0.0;
}

bool formula_near_integer(double v, double tolerance, double* rounded) {
  double f = std::fabs(std::fmod(v, 1.0));
  // The distance to the nearest integer: the fractional part is folded at 0.5, so both
  // -3.00000000000001 and 2.99999999999999 give about 1e-14.
  if (f > 0.5) f = 1.0 - f;
  bool near = f <= tolerance;
  *rounded = near ? formula_round(v) : 0.0;
  return near;
}

double formula_rand() {
  // Every thread starts from state 1, so each thread gets the same sequence.
  thread_local uint32_t state = 1;
  state = state * 214013u + 2531011u;
  // The 15 bits from 16 to 30 of the state are scaled to the result.
  return static_cast<double>((state >> 16) & 0x7FFFu) * 3.051850947599719e-5;
}

int32_t formula_index(double x) {
  double r = std::floor(x + 0.5);
  // A NaN fails both comparisons, so it gives 0 as well; 2.5 gives 3 and -2.5 gives -2.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<int32_t>(r);
}

}  // namespace qleng
