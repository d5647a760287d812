// The body frames' sine and cosine against the long double library's,
// rounded to double: within one unit in the last place over the angles
// bodies take, at the edges of the reduction and beyond it.
#include "math/sin_cos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>

using namespace qleng;

namespace {

// Steps of the double grid from value to the correctly rounded reference;
// a sign apart counts as far off.
int64_t units_apart(double value, long double reference) {
  const double rounded = static_cast<double>(reference);
  if (value == rounded) return 0;
  if (std::signbit(value) != std::signbit(rounded)) return INT64_MAX;
  int64_t a, b;
  std::memcpy(&a, &value, sizeof a);
  std::memcpy(&b, &rounded, sizeof b);
  return a > b ? a - b : b - a;
}

// The largest distance over the angles checked, the angle it was at, and
// how many of the values are not the correctly rounded ones.
struct sweep {
  int64_t worst = 0;
  double at = 0;
  int64_t values = 0, rounded_off = 0;

  void check(double angle) {
    double s, c;
    sin_cos(angle, s, c);
    const long double wide = angle;
    for (const int64_t apart : {units_apart(s, std::sin(wide)), units_apart(c, std::cos(wide))}) {
      ++values;
      if (apart != 0) ++rounded_off;
      if (apart > worst) {
        worst = apart;
        at = angle;
      }
    }
  }
  // The angle and its neighbours on the double grid, count steps either way.
  void check_around(double angle, int32_t count) {
    double up = angle, down = angle;
    check(angle);
    for (int32_t i = 0; i < count; ++i) {
      check(up = std::nextafter(up, INFINITY));
      check(down = std::nextafter(down, -INFINITY));
    }
  }
};

}  // namespace

TEST(SinCos, WithinOneUnitOverTheTurnsBodiesTake) {
  sweep s;
  for (double angle = -60; angle <= 60; angle += 1.37e-4) s.check(angle);
  std::mt19937_64 random(7);
  for (const double range : {1e-6, 1.0, 1e3, 8e5, 1e8}) {
    std::uniform_real_distribution<double> within(-range, range);
    for (int32_t i = 0; i < 50000; ++i) s.check(within(random));
  }
  EXPECT_LE(s.worst, 1) << "at " << s.at;
  // Most are the correctly rounded values: a reduction whose tail were
  // lost would still stay within one unit, but miss one value in eight.
  EXPECT_LT(s.rounded_off, s.values / 20);
}

// Multiples of a quarter turn up to the end of the reduction (where it
// cancels most, and where the nearest multiple changes) and the angles at
// which the reduction starts and ends.
TEST(SinCos, WithinOneUnitAtTheEdgesOfTheReduction) {
  sweep s;
  const long double eighth_turn = std::numbers::pi_v<long double> / 4;
  for (int64_t k = -(int64_t{1} << 21); k <= (int64_t{1} << 21); k += (k > -64 && k < 64) ? 1 : 4093) {
    s.check_around(static_cast<double>(k * eighth_turn), 3);
  }
  for (const double edge : {sin_cos_terms::quarter_pi, sin_cos_terms::reduction_limit, 1e-300, 5e-324}) {
    s.check_around(edge, 3);
    s.check_around(-edge, 3);
  }
  EXPECT_LE(s.worst, 1) << "at " << s.at;
  // The doubles closest to a multiple of pi/2 within the reduction (73 of
  // their bits cancel): the value that is left is correctly rounded.
  for (const double closest : {0x1.39c6fd67805a7p+18, 0x1.39c6fd67805a7p+19, -0x1.39c6fd67805a7p+19}) {
    double sine, cosine;
    sin_cos(closest, sine, cosine);
    const long double wide = closest;
    EXPECT_EQ(sine, static_cast<double>(std::sin(wide))) << closest;
    EXPECT_EQ(cosine, static_cast<double>(std::cos(wide))) << closest;
  }
}

TEST(SinCos, ExactAtZeroAndNotANumberBeyondTheFinite) {
  for (const double zero : {0.0, -0.0}) {
    double s, c;
    sin_cos(zero, s, c);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(std::signbit(s), std::signbit(zero));
  }
  for (const double wrong : {INFINITY, -INFINITY, NAN}) {
    double s, c;
    sin_cos(wrong, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << wrong;
  }
}
