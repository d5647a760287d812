// The sine and cosine of one angle together, within one unit in the last
// place of the correctly rounded values, in fewer instructions than the
// library's (about 90 against 125 for an angle beyond an eighth of a turn):
// every body frame takes both at every evaluation that turns the body. An
// angle beyond an eighth of a turn is reduced by its nearest multiple of a
// quarter turn, taken in three parts whose products with the multiple are
// exact (multiples below 2^20); an angle of 2^19 quarter turns or more, or
// one that is not finite, is left to the library.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The reduction and the rounding to an integer take every operation as
// IEEE arithmetic rounds it, as fast-math would not.
#ifdef __FAST_MATH__
#error "sin_cos.h needs IEEE arithmetic"
#endif

namespace qleng {

namespace sin_cos_terms {

inline constexpr double quarter_pi = 0x1.921fb54442d18p-1;
inline constexpr double inverse_half_pi = 0x1.45f306dc9c883p-1;
// Angles below 2^19 quarter turns.
inline constexpr double reduction_limit = 0x1.921fb54442d18p+19;
// Adding and taking away this rounds a double below 2^51 to an integer.
inline constexpr double integer_rounding = 0x1.8p52;
// pi/2 in three 33-bit parts, each with the rest below it.
inline constexpr double half_pi_1 = 0x1.921fb54400000p+0, half_pi_1_rest = 0x1.0b4611a626331p-34;
inline constexpr double half_pi_2 = 0x1.0b4611a600000p-34, half_pi_2_rest = 0x1.3198a2e037073p-69;
inline constexpr double half_pi_3 = 0x1.3198a2e000000p-69, half_pi_3_rest = 0x1.b839a252049c1p-104;
// sin r = r + r^3 (s1 + r^2 s2 + ... + r^10 s6) and
// cos r = 1 - r^2/2 + r^4 (c1 + r^2 c2 + ... + r^10 c6) on [-pi/4, pi/4],
// each within 2^-58 (minimax polynomials).
inline constexpr double s1 = -0x1.5555555555549p-3, s2 = 0x1.111111110f8a6p-7, s3 = -0x1.a01a019c161d5p-13,
                        s4 = 0x1.71de357b1fe7dp-19, s5 = -0x1.ae5e68a2b9cebp-26, s6 = 0x1.5d93a5acfd57cp-33;
inline constexpr double c1 = 0x1.555555555554cp-5, c2 = -0x1.6c16c16c15177p-10, c3 = 0x1.a01a019cb1590p-16,
                        c4 = -0x1.27e4f809c52adp-22, c5 = 0x1.1ee9ebdb4b1c4p-29, c6 = -0x1.8fae9be8838d4p-37;

// Two doubles that the processor's vector unit takes as one: the sine's
// and the cosine's polynomial go through Horner's steps side by side.
using double_pair = double __attribute__((vector_size(16)));

// The sine and cosine of r + tail, for |r| up to about pi/4 and a tail
// below half a unit in the last place of r; the tail's first-order terms
// carry the bits that r cannot hold.
inline void sine_cosine(double r, double tail, double& sine, double& cosine) {
  const double z = r * r, v = z * r;
  const double_pair zz = {z, z};
  // p = s2 + z (s3 + ... + z s6) and q = c1 + z (c2 + ... + z c6).
  double_pair pq = {s6, c6 * z + c5};
  pq = pq * zz + double_pair{s5, c4};
  pq = pq * zz + double_pair{s4, c3};
  pq = pq * zz + double_pair{s3, c2};
  pq = pq * zz + double_pair{s2, c1};
  sine = r - ((z * (0.5 * tail - v * pq[0]) - tail) - v * s1);
  const double half_z = 0.5 * z, rest = 1.0 - half_z;
  cosine = rest + (((1.0 - rest) - half_z) + ((z * z) * pq[1] - r * tail));
}

inline int32_t exponent_bits(double x) { return static_cast<int32_t>((std::bit_cast<uint64_t>(x) >> 52) & 0x7ff); }

// One more part of pi/2 taken away from r (and its rounding into w), when
// what is left has lost more than bits of the angle's leading bit: head is
// r - w again.
inline void take_part(double n, double part, double part_rest, int32_t angle_exponent, int32_t bits,
                      double& r, double& w, double& head) {
  if (angle_exponent - exponent_bits(head) <= bits) return;
  const double t = r;
  w = n * part;
  r = t - w;
  w = n * part_rest - ((t - r) - w);
  head = r - w;
}

}  // namespace sin_cos_terms

inline void sin_cos(double angle, double& sine_out, double& cosine_out) {
  using namespace sin_cos_terms;
  const double magnitude = std::fabs(angle);
  if (magnitude <= quarter_pi) {
    sine_cosine(angle, 0.0, sine_out, cosine_out);
    return;
  }
  if (!(magnitude < reduction_limit)) {
    sine_out = std::sin(angle);
    cosine_out = std::cos(angle);
    return;
  }
  // angle - n pi/2 as head + tail: to 85 bits after the first part, which
  // stands unless the angle is close to a multiple of pi/2.
  const double n = (angle * inverse_half_pi + integer_rounding) - integer_rounding;
  double r = angle - n * half_pi_1;
  double w = n * half_pi_1_rest;
  double head = r - w;
  const int32_t angle_exponent = exponent_bits(angle);
  take_part(n, half_pi_2, half_pi_2_rest, angle_exponent, 16, r, w, head);
  take_part(n, half_pi_3, half_pi_3_rest, angle_exponent, 49, r, w, head);
  const double tail = (r - head) - w;
  double s, c;
  sine_cosine(head, tail, s, c);
  switch (static_cast<int64_t>(n) & 3) {
    case 0:
      sine_out = s;
      cosine_out = c;
      break;
    case 1:
      sine_out = c;
      cosine_out = -s;
      break;
    case 2:
      sine_out = -s;
      cosine_out = -c;
      break;
    default:
      sine_out = -c;
      cosine_out = s;
      break;
  }
}

}  // namespace qleng
