// Rigid 2-D frames of the geometry solver: an origin, an angle and the angle's
// cosine and sine. A frame maps a local point p to the world point
// (cos px - sin py + x, sin px + cos py + y). Setting an angle directly calls
// the trigonometric functions; composition and inversion work from the
// operands' cosine and sine alone, so exact quarter and half turns stay exact.
#pragma once

#include "Vector2D.h"

struct Frame2D {
  double x = 0, y = 0, angle = 0, cos = 1, sin = 0;

  void Set(double xx, double yy, double a);
  void SetPose(const Pose2D& pose) { Set(pose.x, pose.y, pose.angle); }
  void SetValues(double xx, double yy, double a, double c, double s) { x = xx, y = yy, angle = a, cos = c, sin = s; }
  void AtPoint(const Vector2D& p) { SetValues(p.x, p.y, 0, 1, 0); }
  Frame2D OffsetBy(double dx, double dy, double dangle);
  Frame2D Translate(double dx, double dy);
  Frame2D TranslateLocal(double dx, double dy);
  void RotateByCosSin(double dangle, double dc, double ds);
  double TransformX(const Vector2D& p) const { return cos * p.x - sin * p.y + x; }
  double TransformY(const Vector2D& p) const { return sin * p.x + cos * p.y + y; }
  Vector2D RotateVector(const Vector2D& v) const { return {cos * v.x - sin * v.y, sin * v.x + cos * v.y}; }
  Vector2D Origin() const { return {x, y}; }
  Frame2D Inverse() const;
  void Invert() { *this = Inverse(); }
  bool IsFinite() const;
};

inline Vector2D TransformPoint(const Frame2D& f, const Vector2D& p) { return {f.TransformX(p), f.TransformY(p)}; }
// The child frame c, given in p's coordinates, expressed in p's parent.
Frame2D ComposeFrames(const Frame2D& p, const Frame2D& c);
// Maps a world point to coordinates along and across the direction from p to
// q, p at the origin; equal points give NaN coordinates.
Frame2D FrameFromTwoPoints(const Vector2D& p, const Vector2D& q);
// Whether x, y or angle differ; a NaN compares equal.
bool PointsDiffer(const Frame2D& f, const Frame2D& g);
