#include "math/anchored_rotation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace qleng {
namespace {

// Doubles in order as integers: the distance of two in units in the last place.
int64_t ordered(double x) {
  const auto bits = std::bit_cast<int64_t>(x);
  return bits < 0 ? INT64_MIN - bits : bits;
}
int64_t units_apart(double a, double b) { return std::llabs(ordered(a) - ordered(b)); }

// The error of a double against a long double reference in units in the last
// place of the reference rounded to double.
long double units_off(double value, long double reference) {
  const double r = static_cast<double>(reference);
  const long double unit = std::nextafter(std::fabs(r), INFINITY) - std::fabs(r);
  return std::fabs(static_cast<long double>(value) - reference) / unit;
}

// The angle nearest a + d that lies no further than |d| from a.
double moved_by(double a, double d) {
  const double angle = a + d;
  return std::fabs(angle - a) > std::fabs(d) ? std::nextafter(angle, a) : angle;
}

rotation_anchor anchored_at(double angle) {
  rotation_anchor anchor;
  frame f{};
  anchored_rotation(f, anchor, angle);
  return anchor;
}

// Anchors over several turns, near every multiple of a quarter turn there
// (where a sine or cosine cancels), tiny and large; at each, differences up
// to the reach both ways and the reach itself: every derived sine and cosine
// lies within 2 units in the last place of the library's and about as near
// the exact values.
TEST(AnchoredRotation, DerivedValuesStayWithinTwoUnitsOfTheLibrary) {
  std::vector<double> anchors;
  for (int i = -4000; i <= 4000; ++i) anchors.push_back((i + 0.5) * 0.0021 + 1e-7 * i * i);
  for (int k = -12; k <= 12; ++k)
    for (double off : {-0.3, -0.02, -1e-4, -1e-9, 1e-12, 3e-6, 0.01, 0.2})
      anchors.push_back(k * std::numbers::pi / 2 + off);
  for (double tiny : {1e-300, 1e-20, 3e-9, 1e-3}) anchors.insert(anchors.end(), {tiny, -tiny});
  for (double large = 10.3; large < 1e16; large *= 7.9) anchors.insert(anchors.end(), {large, -large});

  int derived = 0;
  for (double a : anchors) {
    for (double part : {-1.0, -0.999, -0.61, -0.25, -1e-3, 1e-8, 0.13, 0.5, 0.87, 1.0}) {
      rotation_anchor anchor = anchored_at(a);
      const double base = anchor.angle;
      const double angle = moved_by(base, part * anchor.reach);
      if (angle == base) continue;
      frame f{};
      anchored_rotation(f, anchor, angle);
      ASSERT_EQ(anchor.angle, base) << "anchor " << a << " angle " << angle << " reach " << anchor.reach;
      ++derived;
      EXPECT_LE(units_apart(f.sin, std::sin(angle)), 2) << "anchor " << a << " angle " << angle;
      EXPECT_LE(units_apart(f.cos, std::cos(angle)), 2) << "anchor " << a << " angle " << angle;
      EXPECT_LE(units_off(f.sin, sinl(angle)), 2.5) << "anchor " << a << " angle " << angle;
      EXPECT_LE(units_off(f.cos, cosl(angle)), 2.5) << "anchor " << a << " angle " << angle;
      EXPECT_EQ(f.angle, angle);
    }
  }
  EXPECT_GT(derived, 80000);
}

// The reach: at most 1/8, and a quarter of the anchor's smaller sine or
// cosine near a quarter turn; within 1/8 of 0, the anchor is 0. Up to the
// reach a rotation is derived; past it the library answers, bit for bit, and
// its angle becomes the anchor.
TEST(AnchoredRotation, PastTheReachTheLibraryAnswersAndAnchors) {
  struct reach_case {
    double angle, anchor, reach;
  };
  const double quarter = std::numbers::pi / 2;
  for (const reach_case c : {reach_case{1.0, 1.0, 0.125}, reach_case{-2.5, -2.5, 0.125},
                             reach_case{0.2, 0.2, std::sin(0.2) / 4},
                             reach_case{quarter - 0.1, quarter - 0.1, std::cos(quarter - 0.1) / 4},
                             reach_case{-0.125, 0, 0.125}, reach_case{1e-6, 0, 0.125}}) {
    SCOPED_TRACE(c.angle);
    for (double sign : {1.0, -1.0}) {
      rotation_anchor anchor = anchored_at(c.angle);
      EXPECT_EQ(anchor.angle, c.anchor);
      EXPECT_DOUBLE_EQ(anchor.reach, c.reach);
      frame f{};
      anchored_rotation(f, anchor, moved_by(c.anchor, sign * anchor.reach));
      EXPECT_EQ(anchor.angle, c.anchor);
      const double past = std::nextafter(c.anchor + sign * anchor.reach, sign * HUGE_VAL);
      anchored_rotation(f, anchor, past);
      EXPECT_EQ(f.sin, std::sin(past));
      EXPECT_EQ(f.cos, std::cos(past));
      EXPECT_EQ(anchor.angle, past);
      EXPECT_EQ(anchor.sin, f.sin);
      EXPECT_EQ(anchor.cos, f.cos);
    }
  }
}

// A body turning on in small steps through several quarter turns: each
// anchor is 0 or holds the library's values at its own angle, never a
// derived one, so the error stays as small after a thousand frames as after
// the first.
TEST(AnchoredRotation, AnchorsAreNeverDerivedValues) {
  rotation_anchor anchor;
  frame f{};
  int anchors = 0;
  double last_anchor = quiet_nan;
  for (int i = 1; i <= 1000; ++i) {
    const double angle = -1.0 + 0.011 * i;
    anchored_rotation(f, anchor, angle);
    if (!(anchor.angle == last_anchor)) {
      ++anchors;
      last_anchor = anchor.angle;
      EXPECT_TRUE(anchor.angle == angle || anchor.angle == 0) << i;
    }
    EXPECT_EQ(anchor.sin, std::sin(anchor.angle)) << i;
    EXPECT_EQ(anchor.cos, std::cos(anchor.angle)) << i;
    EXPECT_LE(units_apart(f.sin, std::sin(angle)), 2) << i;
    EXPECT_LE(units_apart(f.cos, std::cos(angle)), 2) << i;
  }
  EXPECT_GT(anchors, 50);  // the anchor follows: a new one at most every 1/8 turned
  EXPECT_LT(anchors, 500);
}

// The zero angle is exactly the identity, whatever the anchor was; after a
// non-finite angle (its sine and cosine not numbers), the next finite one
// takes the library's values and anchors.
TEST(AnchoredRotation, ZeroAndNonFiniteAngles) {
  for (double zero : {0.0, -0.0}) {
    for (double before : {quiet_nan, 0.5, -0.1, -3.2, 1e-9}) {
      rotation_anchor anchor = anchored_at(before);
      frame f{};
      anchored_rotation(f, anchor, zero);
      EXPECT_EQ(f.cos, 1.0) << before;
      EXPECT_EQ(f.sin, 0.0) << before;
      EXPECT_FALSE(std::signbit(f.sin)) << before;
      EXPECT_EQ(anchor.angle, 0.0) << before;
    }
  }

  rotation_anchor anchor;
  frame f{};
  for (double odd : {quiet_nan, HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(odd);
    for (int twice = 0; twice < 2; ++twice) {
      anchored_rotation(f, anchor, odd);
      EXPECT_TRUE(std::isnan(f.sin) && std::isnan(f.cos));
    }
    anchored_rotation(f, anchor, 0.5);
    EXPECT_EQ(f.sin, std::sin(0.5));
    EXPECT_EQ(f.cos, std::cos(0.5));
    EXPECT_EQ(anchor.angle, 0.5);
  }
}

}  // namespace
}  // namespace qleng
