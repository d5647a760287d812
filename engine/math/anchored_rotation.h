// A body's rotation at an angle from the sine and cosine of a nearby anchor
// angle: by the angle-addition formulas, with the sine and cosine of the
// small difference from their Taylor series. The anchor is a function of the
// angle alone (0 near 0, else the nearest multiple of 1/8), so a frame is too:
// what a body turned through before, or what else asked for its frame, never
// changes its bits. A body keeps its last anchor's sine and cosine, so that
// the library is asked once per anchor while the body turns within it.
#pragma once

#include <cmath>

#include "math/engine_vector.h"

namespace qleng {

// An anchor angle with the library's sine and cosine there (or 0, whose are
// exact), and how far from it a rotation is derived. None yet: a
// not-a-number angle, which no anchor angle equals.
struct rotation_anchor {
  double angle = quiet_nan;
  double sin = 0;
  double cos = 1;
  double reach = 0;
};

// How far from an anchor a rotation is derived: at most 1/8, and at most a
// quarter of the anchor's sine and of its cosine in size.
//
// Why these bounds keep the derived sine s and cosine c within about 2 units
// in the last place of the library's, for d = angle - anchor.angle:
// - |d| <= |sin a| / 4 <= |a| / 4, so the angle lies within a factor of 2 of
//   the anchor's and d is exact.
// - sin d = d - d^3/3! + ... + d^9/9! leaves out at most |d|^11/11!, which is
//   below 2^-55 |d| for |d| <= 1/8; cos d - 1 = -d^2/2! + ... - d^10/10!
//   leaves out at most d^12/12!, below 2^-61 |d|.
// - |s - sin a| <= |d| <= |sin a| / 4, so s keeps the anchor's sign, |s| >=
//   3 |sin a| / 4 and |d| <= |s| / 3: the anchor's own rounding (at most one
//   unit of s), the rounding of the correction, whose terms are at most |s| / 3
//   in size, and that of the final sum come to about 2 units of s. The same
//   holds for c. Without the quarter bounds, a sine or cosine near 0 derived
//   from a larger anchor would lose the digits that cancel.
// The angle 0 is the one anchor whose sine and cosine are exact: within 1/8
// of it, d is the angle itself, and the series and their rounding are all
// the error there is.
inline double rotation_reach(double sin_a, double cos_a) {
  const double smaller = std::abs(sin_a) < std::abs(cos_a) ? std::abs(sin_a) : std::abs(cos_a);
  return smaller < 0.5 ? smaller / 4 : 0.125;
}

// The anchor angle of an angle: 0 within 1/8 of 0, else the nearest multiple
// of 1/8 (exact in binary). An angle too large to hold a fraction of 1/8, or
// not finite, is its own.
inline double anchor_angle(double angle) {
  // Adding and taking away 1.5 * 2^52 rounds a number below 2^51 in size to
  // an integer.
  constexpr double to_integer = 0x1.8p52;
  const double eighths = angle * 8;
  if (!(std::abs(eighths) < 0x1p51)) return angle;
  if (std::abs(angle) <= 0.125) return 0.0;
  return ((eighths + to_integer) - to_integer) * 0.125;
}

// The library's sine and cosine at an anchor angle.
inline rotation_anchor anchor_at(double at) {
  if (at == 0.0) return {0.0, 0.0, 1.0, 0.125};
  const double sin_a = std::sin(at), cos_a = std::cos(at);
  return {at, sin_a, cos_a, rotation_reach(sin_a, cos_a)};
}

// The rotation of out by angle: derived from its anchor when the angle lies
// within the anchor's reach, else the library's at the angle itself. anchor
// holds the last anchor's values and is taken anew for another anchor angle.
// At an anchor's own angle, the derivation gives its sine and cosine
// unchanged; the angle 0 is exactly the identity.
inline void anchored_rotation(frame& out, rotation_anchor& anchor, double angle) {
  const double at = anchor_angle(angle);
  if (!(anchor.angle == at)) anchor = anchor_at(at);
  const double d = angle - at;
  if (!(std::abs(d) <= anchor.reach)) {
    out = {std::cos(angle), std::sin(angle), 0.0, 0.0, angle};
    return;
  }
  const double d2 = d * d;
  const double sin_d = d + d * d2 * (-1.0 / 6 + d2 * (1.0 / 120 + d2 * (-1.0 / 5040 + d2 * (1.0 / 362880))));
  const double cos_d_less_1 =
      d2 * (-1.0 / 2 + d2 * (1.0 / 24 + d2 * (-1.0 / 720 + d2 * (1.0 / 40320 + d2 * (-1.0 / 3628800)))));
  out = {anchor.cos + (anchor.cos * cos_d_less_1 - anchor.sin * sin_d),
         anchor.sin + (anchor.sin * cos_d_less_1 + anchor.cos * sin_d), 0.0, 0.0, angle};
}

// The frame at a pose, its rotation taken as anchored_rotation does.
inline void anchored_frame(frame& out, rotation_anchor& anchor, double x, double y, double angle) {
  anchored_rotation(out, anchor, angle);
  out.x = x;
  out.y = y;
}

}  // namespace qleng
