// 2-D similarity transforms: (x, y) maps to (a x - b y + tx, b x + a y + ty),
// where a and b are the scale times the cosine and sine of the angle.
#pragma once

#include <cstdint>

#include "Vector2D.h"

struct Transform2D {
  double a, b, tx, ty, angle, scale;
  int16_t hasScale;  // set exactly when scale differs from 1

  void SetIdentity() { *this = Transform2D{1, 0, 0, 0, 0, 1, 0}; }
  void FromAngle(double theta);
  void SetFromDouble(double k);
  // The product t1 . t2 (t2 applied first).
  void Set(const Transform2D& t1, const Transform2D& t2);
  Transform2D Inverse() const;
  void Invert() { *this = Inverse(); }
  void ScaleBy(double k);
  void RotateBy(double theta);
};

extern const Transform2D gIdentityTransform;

Transform2D TransformFromPose(const Pose2D& pose);
// The rotation-and-translation frame of a pose: its angle's cosine and sine,
// translated to its position, scale 1.
inline Transform2D MakeRotationFrame(const Pose2D& pose) { return TransformFromPose(pose); }
void ComposeTransforms(const Transform2D& t1, const Transform2D& t2, Transform2D& result);
Vector2D ApplyTransformToVector(const Transform2D& t, const Vector2D& v);
Pose2D ApplyTransformToPose(const Transform2D& t, const Pose2D& p);
ZN_CPoint TransformToScreenPoint(const Transform2D& t, const Vector2D& v);
void TransformInverseInto(const Transform2D& t, Transform2D& result);
