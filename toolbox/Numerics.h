// The numeric layer under the geometry types: classification of doubles,
// clamping to screen coordinates, rounding and remainder rules, guarded
// arithmetic, number formatting and 80-bit extended numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "PString.h"

constexpr double Pi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double Infinity = std::numeric_limits<double>::infinity();
// The stall and failed-search answer of the geometry code.
constexpr double PositiveInfinity = Infinity;
// The answer of square roots outside their domain.
double QuietNaN();
// A negative zero, for the curve code.
double NegativeZero();

int16_t ClassifyDouble(double x);  // 0 signalling NaN, 1 quiet NaN, 2 infinite, 3 zero, 4 normal, 5 denormal
int16_t ClampToShort8191(double x);
int16_t ClampToShort32767(double x);
int32_t RoundToLong(double x);
void FormatNumber(double x, int16_t digits, Str255& text);
bool StringToDoubleChecked(ConstStringPtr text, double* value);
inline bool NearlyEqual(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

inline double AddDoubles(double a, double b) { return a + b; }
inline double SubDoubles(double a, double b) { return a - b; }
inline double MulDoubles(double a, double b) { return a * b; }
inline double Negate(double x) { return -x; }
inline double Twice(double x) { return std::ldexp(x, 1); }
inline double MulByShort(double x, int16_t n) { return x * n; }
inline double DivByShort(double x, int16_t n) { return x / n; }
double DivideOrDefault(double x, double y);
double SqrtInDomain(double x);
inline bool IsNaN(double v) { return std::isnan(v); }
// The square root, or the quiet NaN for a NaN or a negative value (-0 passes).
inline double SafeSqrt(double v) { return v >= 0 ? std::sqrt(v) : QuietNaN(); }
inline double Square(double v) { return v * v; }
inline double MaxOf(double a, double b) { return a >= b ? a : b; }

inline bool IsZero(double x) { return !(x < 0 || x > 0); }  // a NaN counts as zero
inline bool IsNonZero(double x) { return x != 0; }
inline bool IsPositive(double x) { return x > 0; }
inline bool IsNotPositive(double x) { return !(x > 0); }
inline bool IsNotNegative(double x) { return !(x < 0); }
inline bool IsNegative(double x) { return x < 0; }
// Comparisons where a NaN makes "less than" true.
inline bool FirstLessThanSecond(double a, double b) { return !(a >= b); }
inline bool SecondLessThanFirst(double a, double b) { return !(b >= a); }
inline bool SecondAtLeastFirst(double a, double b) { return !FirstLessThanSecond(b, a); }
inline bool SecondAtMostFirst(double a, double b) { return !SecondLessThanFirst(b, a); }
inline bool DoublesDiffer(double a, double b) { return a != b; }
inline bool DoublesEqual(double a, double b) { return a == b; }

inline double ApplySignOf(double a, double b) { return a >= 0 ? b : -b; }
inline double PowerOf(double x, int16_t n) { return std::exp(std::log(x) * n); }
inline double LogScaled(double x) { return std::log(x) / 126731192.0; }

// The remainder of x by y nearest to zero (|r| <= |y| / 2), and its quotient.
double RemainderWithQuotient(double x, double y, int16_t* quotient);
double Remainder(double x, double y);
// Rounds x in place to the nearest multiple of the step, halves away from zero.
void RoundToStep(double& x, double step);
double RemainderNear(double x, double step);

inline double Sin(double x) { return std::sin(x); }
inline double Cos(double x) { return std::cos(x); }
inline double Fabs(double x) { return std::fabs(x); }
inline double Hypot(double x, double y) { return std::hypot(x, y); }
inline double Atan2(double y, double x) { return std::atan2(y, x); }
inline double FMod(double x, double y) { return std::fmod(x, y); }
inline double ScaleByPowerOfTwo(double x, int n) { return std::ldexp(x, n); }
inline bool SignBit(double x) { return x < 0; }

// An IEEE 754 80-bit extended value, little-endian (the x87 layout).
struct Extended80 {
  unsigned char bytes[10];
};
double Extended80ToDouble(const unsigned char bytes[10]);
inline double Extended80ToDoubleRecord(const Extended80& value) { return Extended80ToDouble(value.bytes); }
