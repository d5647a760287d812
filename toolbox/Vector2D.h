// World values in doubles with y growing upward: vectors, poses, rectangles
// and 2 x 2 matrices, and the conversion of world points to screen points.
#pragma once

#include "ZN_CRect.h"

struct Vector2D {
  double x, y;

  void Set(double xx, double yy) { x = xx, y = yy; }
  void Copy(const Vector2D& o) { *this = o; }
  void Assign(const Vector2D& o) { *this = o; }
  ZN_CPoint ToScreenPoint() const;
  void FromScreenPoint(int32_t packed);
  double Angle() const;  // direction in [0, 2 pi)
  double Norm() const;
  void ToPolar();    // (x, y) becomes (length, angle)
  void FromPolar();  // (length, angle) becomes (x, y)
  double Length() const;     // the safe square root of x^2 + y^2
  double Direction() const;  // atan2(y, x); the quiet NaN when a component is a NaN
  Vector2D Perpendicular() const { return {-y, x}; }
  double Dot(const Vector2D& v) const { return x * v.x + y * v.y; }
  Vector2D ScaleBy(double k) {
    x *= k, y *= k;
    return *this;
  }
  Vector2D DivideBy(double k) { return ScaleBy(1 / k); }
  Vector2D Normalize() { return DivideBy(Length()); }  // a zero vector gives NaNs
  Vector2D operator-(const Vector2D& o) const { return {x - o.x, y - o.y}; }
  Vector2D operator+(const Vector2D& o) const { return {x + o.x, y + o.y}; }
};

inline Vector2D ScaledVector(double k, const Vector2D& v) { return {k * v.x, k * v.y}; }
inline Vector2D NegatedVector(const Vector2D& v) { return {-v.x, -v.y}; }
inline double SumOfSquares(const Vector2D& v) { return v.x * v.x + v.y * v.y; }

Vector2D VectorFromScreenPoint(int32_t packed);
inline bool VectorsEqualXY(const Vector2D& a, const Vector2D& b) { return a.x == b.x && a.y == b.y; }
void RoundVectorToStep(Vector2D& v, double step);

struct Pose2D {
  double x, y, angle;

  void Set(double xx, double yy, double a) { x = xx, y = yy, angle = a; }
  void SetXY(double xx, double yy) { Set(xx, yy, 0); }
  void FromVector(const Vector2D& v, double a) { Set(v.x, v.y, a); }
  void FromVectorNoAngle(const Vector2D& v) { Set(v.x, v.y, 0); }
  void Copy(const Pose2D& o) { *this = o; }
  void AddInPlace(const Pose2D& t) { x += t.x, y += t.y, angle += t.angle; }
  Pose2D Negated() const { return {-x, -y, -angle}; }
};

inline void PoseAddVector(Pose2D& p, const Vector2D& v) {
  p.x += v.x;
  p.y += v.y;
}

struct DRect {
  double left, top, right, bottom;

  bool ContainsXY(double x, double y) const { return left <= x && x <= right && bottom <= y && y <= top; }
  bool Contains(const Vector2D& v) const { return ContainsXY(v.x, v.y); }
  void Normalize();
  Vector2D Corner(bool second) const { return second ? SecondCorner() : FirstCorner(); }
  Vector2D FirstCorner() const { return {left, top}; }
  Vector2D SecondCorner() const { return {right, bottom}; }
};

// Maps (x, y) to (a x + d y, b x + c y); the identity is (1, 0, 1, 0).
struct Matrix2x2 {
  double a, b, c, d;

  void Set(double aa, double bb, double cc, double dd) { a = aa, b = bb, c = cc, d = dd; }
  void Copy(const Matrix2x2& o) { *this = o; }
  void SetIdentity() { Set(1, 0, 1, 0); }
  Matrix2x2 Inverse() const;
};

inline Vector2D ApplyMatrixToVector(const Matrix2x2& m, const Vector2D& v) {
  return {m.a * v.x + m.d * v.y, m.b * v.x + m.c * v.y};
}

extern const Vector2D gZeroVector;
extern const DRect gZeroRect;
extern const Pose2D gZeroPose;
extern const Matrix2x2 gIdentityMatrix;
