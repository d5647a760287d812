/*
 * Implements the similarity transforms declared in the header: composition, inversion, scaling and
 * rotation, plus helpers that build a transform from a pose and apply one to vectors, poses and
 * screen points. Each transform carries the matrix terms a and b and a translation, along with an
 * angle and scale that are tracked separately. Set keeps hasScale in step with the composed scale.
 * The free functions forward to the members or to ApplyTransformToVector.
 */
#include "Transform2D.h"

#include <cmath>

#include "Numerics.h"

const Transform2D gIdentityTransform{1, 0, 0, 0, 0, 1, 0};

namespace {

// f * x, leaving the product out when the factor is exactly 0 so that
// axis-aligned transforms give exact results.
double Times(double f, double x) { return f == 0 ? 0 : f * x; }

}  // namespace

// A pure rotation with no translation: the scale stays 1 and hasScale stays 0, so Inverse takes
// its fast branch.
void Transform2D::FromAngle(double theta) { *this = Transform2D{std::cos(theta), std::sin(theta), 0, 0, theta, 1, 0}; }

// A uniform scale with no rotation. For k = 2 this gives a = 2, b = 0, scale 2 and hasScale 1,
// while k = 1 gives the identity.
void Transform2D::SetFromDouble(double k) { *this = Transform2D{k, 0, 0, 0, 0, k, static_cast<int16_t>(k != 1)}; }

// Multiplies like complex numbers: (a1 + i b1)(a2 + i b2) gives the linear part, and t2's
// translation is rotated and scaled by t1 before t1's translation is added. The scale is a product
// only when either input is marked scaled, so two unscaled inputs give exactly 1.
void Transform2D::Set(const Transform2D& t1, const Transform2D& t2) {
  // The result is built in a temporary so that t1 or t2 may be this transform itself.
  Transform2D r;
  r.a = Times(t1.a, t2.a) - Times(t1.b, t2.b);
  r.b = Times(t1.a, t2.b) + Times(t2.a, t1.b);
  r.tx = Times(t1.a, t2.tx) - Times(t1.b, t2.ty) + t1.tx;
  r.ty = Times(t1.b, t2.tx) + Times(t1.a, t2.ty) + t1.ty;
  r.angle = t1.angle + t2.angle;
  const bool scaled = t1.hasScale != 0 || t2.hasScale != 0;
  r.scale = scaled ? t1.scale * t2.scale : 1;
  r.hasScale = static_cast<int16_t>(r.scale != 1);
  *this = r;
}

Transform2D Transform2D::Inverse() const {
  Transform2D r = *this;
  r.angle = -angle;
  // Without scale, a^2 + b^2 is taken as 1, so the inverse is the conjugate. Example: a = 0, b =
  // 1, tx = 2, ty = 0 gives b = -1, tx = 0, ty = 2, which maps (x, y) to (y, 2 - x).
  if (hasScale == 0) {
    r.b = -b;
    r.tx = -(Times(a, tx) + Times(b, ty));
    r.ty = Times(b, tx) - Times(a, ty);
    r.scale = 1;
    return r;
  }
  // With scale k, a^2 + b^2 is k^2, so the conjugate terms divided by k^2 form the inverse, and
  // its scale becomes 1/k.
  const double k2 = scale * scale;
  r.a = a / k2;
  r.b = -b / k2;
  r.tx = -(Times(a, tx) + Times(b, ty)) / k2;
  r.ty = (Times(b, tx) - Times(a, ty)) / k2;
  r.scale = 1 / scale;
  return r;
}

void Transform2D::ScaleBy(double k) {
  // Scaling by exactly 1 leaves the transform untouched, hasScale included.
  if (k == 1) return;
  a *= k;
  b *= k;
  tx *= k;
  ty *= k;
  // The translation is scaled as well, so the scale is applied after this transform. When hasScale
  // is 0, the stored scale is treated as 1 and replaced by k.
  scale = hasScale != 0 ? scale * k : k;
  hasScale = 1;
}

// Rotates the linear terms a and b by theta as a complex product and adds theta to the angle; the
// translation and scale are left as they are.
void Transform2D::RotateBy(double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  const double na = a * c - b * s;
  b = a * s + b * c;
  a = na;
  angle += theta;
}

Transform2D TransformFromPose(const Pose2D& pose) {
  return Transform2D{std::cos(pose.angle), std::sin(pose.angle), pose.x, pose.y, pose.angle, 1, 0};
}

void ComposeTransforms(const Transform2D& t1, const Transform2D& t2, Transform2D& result) { result.Set(t1, t2); }

Vector2D ApplyTransformToVector(const Transform2D& t, const Vector2D& v) {
  return {Times(t.a, v.x) - Times(t.b, v.y) + t.tx, Times(t.b, v.x) + Times(t.a, v.y) + t.ty};
}

// Only the position goes through the transform; the heading turns by the transform's angle.
Pose2D ApplyTransformToPose(const Transform2D& t, const Pose2D& p) {
  const Vector2D moved = ApplyTransformToVector(t, {p.x, p.y});
  return {moved.x, moved.y, p.angle + t.angle};
}

ZN_CPoint TransformToScreenPoint(const Transform2D& t, const Vector2D& v) {
  return ApplyTransformToVector(t, v).ToScreenPoint();
}

void TransformInverseInto(const Transform2D& t, Transform2D& result) { result = t.Inverse(); }
