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

rotation_anchor anchored_at(double angle) {
  rotation_anchor anchor;
  frame f{};
  anchored_rotation(f, anchor, angle);
  return anchor;
}

// Angles over several turns, near every multiple of a quarter turn (where a
// sine or cosine cancels), on both sides of the anchors' cells and their
// reaches, tiny and large: every sine and cosine lies within 2 units in the
// last place of the library's and about as near the exact values, and most
// are derived.
TEST(AnchoredRotation, ValuesStayWithinTwoUnitsOfTheLibrary) {
  std::vector<double> angles;
  for (int i = -200000; i <= 200000; ++i) angles.push_back(i * 1.37e-4 + 1e-11 * i * i);
  for (int k = -12; k <= 12; ++k)
    for (double off : {-0.3, -0.02, -1e-4, -1e-9, 1e-12, 3e-6, 0.01, 0.2})
      angles.push_back(k * std::numbers::pi / 2 + off);
  for (int k = -40; k <= 40; ++k) {
    const double at = k * 0.125;
    for (double off : {-0.0625, -0.031, 1e-15, 0.0312, 0.0625}) angles.push_back(std::nextafter(at + off, at));
  }
  for (double tiny : {1e-300, 1e-20, 3e-9, 1e-3}) angles.insert(angles.end(), {tiny, -tiny});
  for (double large = 10.3; large < 1e16; large *= 7.9) angles.insert(angles.end(), {large, -large});

  int derived = 0;
  rotation_anchor anchor;
  for (double angle : angles) {
    frame f{};
    anchored_rotation(f, anchor, angle);
    if (std::fabs(angle - anchor.angle) <= anchor.reach && angle != anchor.angle) ++derived;
    EXPECT_LE(units_apart(f.sin, std::sin(angle)), 2) << "angle " << angle;
    EXPECT_LE(units_apart(f.cos, std::cos(angle)), 2) << "angle " << angle;
    EXPECT_LE(units_off(f.sin, sinl(angle)), 2.5) << "angle " << angle;
    EXPECT_LE(units_off(f.cos, cosl(angle)), 2.5) << "angle " << angle;
    EXPECT_EQ(f.angle, angle);
  }
  EXPECT_GT(derived, static_cast<int>(angles.size() / 2));
}

// The anchor: 0 within 1/8 of 0, else the nearest multiple of 1/8, with the
// library's sine and cosine there, reaching 1/8 or a quarter of its smaller
// sine or cosine. Up to the reach a rotation is derived; past it the
// library answers at the angle itself, bit for bit, and the anchor stays.
TEST(AnchoredRotation, PastTheReachTheLibraryAnswers) {
  struct reach_case {
    double angle, anchor, reach;
  };
  for (const reach_case c : {reach_case{1.01, 1.0, 0.125}, reach_case{-2.45, -2.5, 0.125},
                             reach_case{0.2, 0.25, std::sin(0.25) / 4},
                             reach_case{1.5, 1.5, std::cos(1.5) / 4}, reach_case{-0.125, 0, 0.125},
                             reach_case{1e-6, 0, 0.125}}) {
    SCOPED_TRACE(c.angle);
    rotation_anchor anchor = anchored_at(c.angle);
    EXPECT_EQ(anchor.angle, c.anchor);
    EXPECT_DOUBLE_EQ(anchor.reach, c.reach);
    EXPECT_EQ(anchor.sin, c.anchor == 0 ? 0.0 : std::sin(c.anchor));
    EXPECT_EQ(anchor.cos, c.anchor == 0 ? 1.0 : std::cos(c.anchor));
    for (double sign : {1.0, -1.0}) {
      const double past = std::nextafter(c.anchor + sign * anchor.reach, sign * HUGE_VAL);
      if (anchor_angle(past) != c.anchor) continue;  // in the next cell
      frame f{};
      anchored_rotation(f, anchor, past);
      EXPECT_EQ(f.sin, std::sin(past));
      EXPECT_EQ(f.cos, std::cos(past));
      EXPECT_EQ(anchor.angle, c.anchor);
    }
  }
}

// A frame is a function of its angle alone: whatever anchor a body held
// before (the angles it turned through, in any order), the same angle gives
// the same bits, so a run does not depend on what else asked for frames.
TEST(AnchoredRotation, AFrameDependsOnItsAngleAlone) {
  const double angles[] = {0.71, -1.5707, 0.1249, 0.1251, 3.2, 1e-9, -0.0625, 57.3, 0.6};
  for (double angle : angles) {
    rotation_anchor fresh;
    frame expected{};
    anchored_rotation(expected, fresh, angle);
    for (double before : angles) {
      rotation_anchor anchor = anchored_at(before);
      frame f{};
      anchored_rotation(f, anchor, angle);
      EXPECT_EQ(std::bit_cast<uint64_t>(f.sin), std::bit_cast<uint64_t>(expected.sin)) << angle << " " << before;
      EXPECT_EQ(std::bit_cast<uint64_t>(f.cos), std::bit_cast<uint64_t>(expected.cos)) << angle << " " << before;
    }
  }
}

// The zero angle is exactly the identity, whatever the anchor was; after a
// non-finite angle (its sine and cosine not numbers), the next finite one
// takes its own anchor.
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
    EXPECT_EQ(anchor.sin, std::sin(0.5));
  }
}

}  // namespace
}  // namespace qleng
