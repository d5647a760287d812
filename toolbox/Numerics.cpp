/*
 * Implements the numeric helpers declared in the header: classification, clamping and rounding of
 * doubles, guarded division and square root, fixed-or-exponent formatting, a nearest-remainder
 * rule that RoundToStep builds on through RemainderNear and Remainder, and the conversion of
 * 80-bit extended bytes to a double.
 */
#include "Numerics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

double QuietNaN() {
  const uint64_t bits = 0x7FF8002000000000ull;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

double NegativeZero() { return -0.0; }

int16_t ClassifyDouble(double x) {
  switch (std::fpclassify(x)) {
    case FP_NAN: {
      uint64_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      // A NaN with this mask bit set reports 1 (quiet); any other NaN reports 0 (signalling).
      return (bits & 0x0008000000000000ull) != 0 ? 1 : 0;
    }
    case FP_INFINITE: return 2;
    case FP_ZERO: return 3;
    case FP_SUBNORMAL: return 5;
    default: return 4;
  }
}

namespace {

int16_t ClampToShort(double x, double limit) {
  // The negated test also sends a NaN to the upper limit: with limit 8191, both 9000 and NaN give
  // 8191, and -9000 gives -8191.
  if (!(x < limit)) return static_cast<int16_t>(limit);
  if (x <= -limit) return static_cast<int16_t>(-limit);
  return static_cast<int16_t>(RoundToLong(x));
}

}  // namespace

int16_t ClampToShort8191(double x) { return ClampToShort(x, 8191); }
int16_t ClampToShort32767(double x) { return ClampToShort(x, 32767); }

int32_t RoundToLong(double x) {
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3; a NaN fails the next test and
  // comes back as INT32_MIN.
  const double r = x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(r);
}

void FormatNumber(double x, int16_t digits, Str255& text) {
  static const double thresholds[4] = {0.95, 0.0995, 0.009995, 0.00099995};
  const int n = digits < 0 ? 0 : digits > 40 ? 40 : digits;
  const double magnitude = std::fabs(x);
  // Fixed notation is used only for zero, or for at most three digits with a magnitude between
  // thresholds[n] and 10000. With one digit, 0.5 prints "0.5" but 0.05 prints "5.0e-02".
  const bool fixed = x == 0 || (n <= 3 && magnitude <= 10000 && magnitude >= thresholds[n]);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, fixed ? "%.*f" : "%.*e", n, x);
  text.AssignCString(buffer);
}

bool StringToDoubleChecked(ConstStringPtr text, double* value) {
  *value = std::atof(Str255::FromPString(text).Text());
  return !std::isnan(*value);
}

double DivideOrDefault(double x, double y) { return y == 0 || std::isnan(y) ? Infinity : x / y; }

double SqrtInDomain(double x) { return x >= 0 && x <= Infinity ? std::sqrt(x) : QuietNaN(); }

double RemainderWithQuotient(double x, double y, int16_t* quotient) {
  double r = std::fmod(x, y);
  double q = std::trunc(x / y);
  const double half = std::fabs(y) / 2;
  // Example: x = 7, y = 2 gives fmod 1 and q 3. Because 1 reaches half of 2, r becomes -1 and q
  // becomes 4.
  if (r > 0 && r >= half) {
    r -= std::fabs(y);
    q += 1;
  } else if (r <= 0 && r <= -half) {
    r += std::fabs(y);
    q -= 1;
  }
  if (quotient != nullptr) {
    auto low = static_cast<int16_t>(std::isfinite(q) ? static_cast<int32_t>(std::fmod(q, 65536.0)) : 0);
    if (q < 0) low = static_cast<int16_t>(low | 0xFF00);
    *quotient = low;
  }
  return r;
}

double Remainder(double x, double y) { return RemainderWithQuotient(x, y, nullptr); }

double RemainderNear(double x, double step) {
  if (x == 0 || step == 0) return x;
  if (std::fabs(step) >= std::fabs(2 * x)) return 0;
  // x minus its nearest remainder is the nearest multiple: x = 7, step = 2 gives 7 - (-1) = 8.
  return x - Remainder(x, step);
}

void RoundToStep(double& x, double step) { x = RemainderNear(x, step); }

double Extended80ToDouble(const unsigned char bytes[10]) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | bytes[i];
  // The exponent comes from the low 7 bits of byte 9 and from byte 8. For example, 1.0 has
  // exponent 16383 and mantissa 2^63, which scales by 2^(16383 - 16383 - 63) to 1.
  const int exponent = (bytes[9] & 0x7F) << 8 | bytes[8];
  const bool negative = (bytes[9] & 0x80) != 0;
  double value;
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? Infinity : std::numeric_limits<double>::quiet_NaN();
  } else {
    // A denormal extended (exponent 0) has the same scale as exponent 1.
    value = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -value : value;
}
