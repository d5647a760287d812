/*
 * Tests the guarded math functions of the formula engine. A parameterised table runs each one- or
 * two-argument function on edge inputs (infinities, NaN, overflow, points outside the domain) and
 * compares the result with an expected value. Sine and cosine are checked bit for bit against the
 * C library applied to fmod by 2 pi, over values near multiples of k turns and 100000
 * pseudo-random magnitudes. Smaller tests cover the near-integer check, the start of the
 * per-thread random sequence and index rounding.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "formula/formula_math.h"

namespace qleng {
namespace {

constexpr double inf = formula_infinity;
const double nan = std::nan("");

// One table row: `what` labels failure messages, and `f` takes two arguments so that one- and
// two-argument functions share the table.
struct math_case {
  const char* what;
  double (*f)(double, double);
  double x, y;
  double expected;  // NaN: undefined
};

// These wrappers give the two-argument functions the pointer type of math_case::f.
double pow2(double x, double y) { return formula_pow(x, y); }
double atan2_2(double y, double x) { return formula_atan2(y, x); }
// Adapts a one-argument function by ignoring y; its rows pass 0.0 for y.
template <double (*F)(double)>
double one(double x, double) { return F(x); }

class formula_math_table : public ::testing::TestWithParam<math_case> {};

TEST_P(formula_math_table, gives_the_guarded_result) {
  const math_case& c = GetParam();
  double r = c.f(c.x, c.y);
  // NaN never compares equal, so a NaN expectation only checks that the result is some NaN; other
  // rows allow EXPECT_DOUBLE_EQ's few-ulp slack.
  if (std::isnan(c.expected))
    EXPECT_TRUE(std::isnan(r)) << c.what << " gave " << r;
  else
    EXPECT_DOUBLE_EQ(r, c.expected) << c.what;
}

// Among the rows, asin and acos of inputs just past ±1 (1.0005) give the boundary angle, while
// 1.002 gives NaN; round(-1.5) gives -1.
INSTANTIATE_TEST_SUITE_P(
    edges, formula_math_table,
    ::testing::Values(
        math_case{"pow(-8, 1/3)", pow2, -8.0, 1.0 / 3.0, nan},
        math_case{"pow(-8, 3)", pow2, -8.0, 3.0, -512.0},
        math_case{"pow(-1e-6, 0.5)", pow2, -0.000001, 0.5, 0.0},
        math_case{"pow(2, 2000)", pow2, 2.0, 2000.0, inf},
        math_case{"pow(0.5, -2000)", pow2, 0.5, -2000.0, inf},
        math_case{"pow(0, 0)", pow2, 0.0, 0.0, nan},
        math_case{"pow(0, 2)", pow2, 0.0, 2.0, 0.0},
        math_case{"pow(-inf, 3)", pow2, -inf, 3.0, -inf},
        math_case{"pow(-inf, 2)", pow2, -inf, 2.0, inf},
        math_case{"pow(-inf, -2)", pow2, -inf, -2.0, 0.0},
        math_case{"pow(-inf, 0.5)", pow2, -inf, 0.5, nan},
        math_case{"pow(inf, 0)", pow2, inf, 0.0, 1.0},
        math_case{"pow(inf, -1)", pow2, inf, -1.0, 0.0},
        math_case{"pow(0.5, inf)", pow2, 0.5, inf, 0.0},
        math_case{"pow(0.5, -inf)", pow2, 0.5, -inf, inf},
        math_case{"pow(1, inf)", pow2, 1.0, inf, 1.0},
        math_case{"pow(3, -inf)", pow2, 3.0, -inf, 0.0},
        math_case{"pow(-2, inf)", pow2, -2.0, inf, nan},
        math_case{"pow(1e201, 1)", pow2, 1e201, 1.0, nan},
        math_case{"pow(9, 0.5)", pow2, 9.0, 0.5, 3.0},
        math_case{"sqrt(-1)", one<formula_sqrt>, -1.0, 0.0, nan},
        math_case{"sqrt(inf)", one<formula_sqrt>, inf, 0.0, inf},
        math_case{"tan(pi/2)", one<formula_tan>, 1.5707963267948966, 0.0, inf},
        math_case{"tan(-pi/2)", one<formula_tan>, -1.5707963267948966, 0.0, -inf},
        math_case{"tan(pi)", one<formula_tan>, 3.141592653589793, 0.0, 0.0},
        math_case{"tan(inf)", one<formula_tan>, inf, 0.0, nan},
        math_case{"tan(1)", one<formula_tan>, 1.0, 0.0, std::tan(1.0)},
        math_case{"sin(inf)", one<formula_sin>, inf, 0.0, nan},
        math_case{"cos(2 pi + 1)", one<formula_cos>, 2.0 * formula_pi + 1.0, 0.0, std::cos(1.0)},
        math_case{"asin(1.0005)", one<formula_asin>, 1.0005, 0.0, 1.5707963267948966},
        math_case{"asin(-1.0005)", one<formula_asin>, -1.0005, 0.0, -1.5707963267948966},
        math_case{"asin(1.002)", one<formula_asin>, 1.002, 0.0, nan},
        math_case{"acos(1.0005)", one<formula_acos>, 1.0005, 0.0, 0.0},
        math_case{"acos(-1)", one<formula_acos>, -1.0, 0.0, 3.141592653589793},
        math_case{"atan(inf)", one<formula_atan>, inf, 0.0, 1.5707963267948966},
        math_case{"atan(-inf)", one<formula_atan>, -inf, 0.0, -1.5707963267948966},
        math_case{"atan(nan)", one<formula_atan>, nan, 0.0, nan},
        math_case{"atan2(0, 0)", atan2_2, 0.0, 0.0, 0.0},
        math_case{"atan2(1, -inf)", atan2_2, 1.0, -inf, 3.141592653589793},
        math_case{"atan2(1, inf)", atan2_2, 1.0, inf, 0.0},
        math_case{"atan2(inf, 1)", atan2_2, inf, 1.0, 1.5707963267948966},
        math_case{"atan2(inf, inf)", atan2_2, inf, inf, nan},
        math_case{"atan2(-inf, 2)", atan2_2, -inf, 2.0, -1.5707963267948966},
        math_case{"atan2(1, 1)", atan2_2, 1.0, 1.0, std::atan2(1.0, 1.0)},
        math_case{"exp(710)", one<formula_exp>, 710.0, 0.0, inf},
        math_case{"exp(-inf)", one<formula_exp>, -inf, 0.0, 0.0},
        math_case{"exp(inf)", one<formula_exp>, inf, 0.0, inf},
        math_case{"exp(1)", one<formula_exp>, 1.0, 0.0, std::exp(1.0)},
        math_case{"ln(0)", one<formula_ln>, 0.0, 0.0, nan},
        math_case{"ln(inf)", one<formula_ln>, inf, 0.0, inf},
        math_case{"ln(-inf)", one<formula_ln>, -inf, 0.0, nan},
        math_case{"log(1000)", one<formula_log10>, 1000.0, 0.0, 3.0},
        math_case{"abs(-inf)", one<formula_abs>, -inf, 0.0, inf},
        math_case{"abs(inf)", one<formula_abs>, inf, 0.0, inf},
        math_case{"abs(-2)", one<formula_abs>, -2.0, 0.0, 2.0},
        math_case{"ceil(1.2)", one<formula_ceil>, 1.2, 0.0, 2.0},
        math_case{"floor(-1.2)", one<formula_floor>, -1.2, 0.0, -2.0},
        math_case{"floor(-inf)", one<formula_floor>, -inf, 0.0, -inf},
        math_case{"trunc(-1.7)", one<formula_trunc>, -1.7, 0.0, -1.0},
        math_case{"round(-1.5)", one<formula_round>, -1.5, 0.0, -1.0},
        math_case{"sign(-inf)", one<formula_sign>, -inf, 0.0, -1.0},
        math_case{"sign(0)", one<formula_sign>, 0.0, 0.0, 0.0},
        math_case{"sign(-3)", one<formula_sign>, -3.0, 0.0, -1.0}));

// Sine and cosine reduce by the C library remainder: the result must be the
// same to the bit, also where the quotient by 2 pi rounds up to a whole turn
// (245.04..., 339.29...), at exact multiples and far out.
TEST(formula_sin, reduces_exactly_as_the_library_remainder) {
  const double turn = 2.0 * formula_pi;
  std::vector<double> xs = {turn, -turn, 2 * turn, -2 * turn, 1024 * turn, 7.0, 47.4, -31.9,
                            1e6, -1e6 - 0.5, 123456789.123, 9.99e14, 1e15, -3e15, 1e100,
                            245.04422698000386, -339.29200658769764, 464.95571273128934,
                            std::nextafter(1e6, 0.0), -std::nextafter(1e6, 0.0)};
  // k grows by 1.3 while below 2e5 and by 3.7 after that, so the factors are dense for small k and
  // sparse up to 1e15 (1, 1.3, 1.69, ...).
  for (double k = 1; k < 1e15; k *= k < 2e5 ? 1.3 : 3.7) {
    const double near = k * turn;
    // Visits five neighbouring doubles: the one just below k * turn, then four steps upward one
    // ulp at a time, each pushed with its negation.
    for (double x = std::nextafter(near, 0.0), n = 0; n < 5; x = std::nextafter(x, 2 * near), ++n) {
      xs.push_back(x);
      xs.push_back(-x);
    }
  }
  // And numbers spread evenly over the orders of magnitude up to 1e15.
  uint64_t seed = 88172645463325252ull;
  // An xorshift step with shifts 13, 7 and 17. seed >> 11 keeps 53 bits, and dividing by 2^53
  // gives a fraction u in [0, 1), so 10^(15u) spreads evenly in log over 1 to 1e15.
  for (int n = 0; n < 100000; ++n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    xs.push_back(std::pow(10.0, 15.0 * static_cast<double>(seed >> 11) / 9007199254740992.0));
  }
  for (double x : xs) {
    // The reference reduces x by fmod before calling the library; comparing bit patterns makes
    // even a last-bit or zero-sign difference fail.
    const double r = std::fmod(x, turn);
    EXPECT_EQ(std::bit_cast<uint64_t>(formula_sin(x)), std::bit_cast<uint64_t>(std::sin(r))) << x;
    EXPECT_EQ(std::bit_cast<uint64_t>(formula_cos(x)), std::bit_cast<uint64_t>(std::cos(r))) << x;
  }
}

TEST(formula_near_integer, accepts_within_tolerance_only) {
  double r;
  // 2.9999999 is 1e-7 from 3, within the tolerance 1e-6, so r becomes 3.
  EXPECT_TRUE(formula_near_integer(2.9999999, 1e-6, &r));
  EXPECT_EQ(r, 3.0);
  // 2.6 is 0.4 from 3, beyond 0.1, so the call fails and r is set to 0.
  EXPECT_FALSE(formula_near_integer(2.6, 0.1, &r));
  EXPECT_EQ(r, 0.0);
}

TEST(formula_rand, starts_with_the_known_sequence) {
  // The state belongs to the thread: a new thread starts the sequence afresh.
  double r[3];
  // A fresh thread starts the random state at its beginning whatever earlier tests drew on this
  // thread; join makes r readable afterwards.
  std::thread([&r] {
    for (double& x : r) x = formula_rand();
  }).join();
  EXPECT_DOUBLE_EQ(r[0], 41.0 / 32767.0);
  EXPECT_DOUBLE_EQ(r[1], 18467.0 / 32767.0);
  EXPECT_DOUBLE_EQ(r[2], 6334.0 / 32767.0);
}

TEST(formula_index, rounds_and_refuses_what_has_no_integer) {
  // 2.6 rounds to 3, and -2.5 to -2, so halves go up. 1e300 and NaN have no integer and give 0.
  EXPECT_EQ(formula_index(2.6), 3);
  EXPECT_EQ(formula_index(-2.5), -2);
  EXPECT_EQ(formula_index(1e300), 0);
  EXPECT_EQ(formula_index(std::nan("")), 0);
}

}  // namespace
}  // namespace qleng
