/*
 * Implements the world-value helpers: screen-point conversion with y flipped, angle and polar
 * conversion, lengths, rectangle normalising and 2 x 2 inversion. It also defines the shared zero
 * and identity constants.
 */
#include "Vector2D.h"

#include <cmath>
#include <utility>

#include "Numerics.h"

const Vector2D gZeroVector{0, 0};
const DRect gZeroRect{0, 0, 0, 0};
const Pose2D gZeroPose{0, 0, 0};
const Matrix2x2 gIdentityMatrix{1, 0, 1, 0};

// World y grows upward and screen v grows downward, so y is negated. Both coordinates pass through
// ClampToShort8191 before being narrowed to 16 bits.
ZN_CPoint Vector2D::ToScreenPoint() const {
  return ZN_CPoint(ClampToShort8191(x), static_cast<int16_t>(-ClampToShort8191(y)));
}

void Vector2D::FromScreenPoint(int32_t packed) { *this = VectorFromScreenPoint(packed); }

Vector2D VectorFromScreenPoint(int32_t packed) {
  const ZN_CPoint p = PointFromLong(packed);
  return {static_cast<double>(p.h), -static_cast<double>(p.v)};
}

// The axes are answered exactly before calling atan. Elsewhere, atan's result is shifted into [0,
// 2 pi): for (-1, -1), atan gives pi/4 and adding pi gives 5 pi/4.
double Vector2D::Angle() const {
  if (y == 0) return x >= 0 ? 0 : Pi;
  if (x == 0) return y >= 0 ? Pi / 2 : 4.71238898038469;
  const double t = std::atan(y / x);
  if (x >= 0) return t >= 0 ? t : t + 2 * Pi;
  return t + Pi;
}

double Vector2D::Norm() const {
  if (x == 0) return std::fabs(y);
  if (y == 0) return std::fabs(x);
  return std::sqrt(x * x + y * y);
}

double Vector2D::Length() const { return SafeSqrt(x * x + y * y); }

double Vector2D::Direction() const { return IsNaN(x) || IsNaN(y) ? QuietNaN() : std::atan2(y, x); }

void Vector2D::ToPolar() { Set(Norm(), Angle()); }

// Reads x as the length and y as the angle; an angle of exactly 0 keeps (length, 0) free of
// trigonometric rounding.
void Vector2D::FromPolar() {
  if (y == 0) return;  // (length, 0) exactly
  Set(x * std::cos(y), x * std::sin(y));
}

void RoundVectorToStep(Vector2D& v, double step) {
  RoundToStep(v.x, step);
  RoundToStep(v.y, step);
}

void DRect::Normalize() {
  if (left > right) std::swap(left, right);
  if (bottom > top) std::swap(bottom, top);
}

Matrix2x2 Matrix2x2::Inverse() const {
  // The determinant of the map (a x + d y, b x + c y), stored negated. A singular matrix answers
  // infinities instead of dividing by zero.
  const double det = b * d - a * c;
  if (det == 0) return {-Infinity, Infinity, -Infinity, Infinity};
  return {-c / det, b / det, -a / det, d / det};
}
