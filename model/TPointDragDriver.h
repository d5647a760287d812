// Drags a grabbed point of a movable body towards the mouse. In follow mode
// the point is held on the target (and the body at its starting angle while
// the angle is locked); when that cannot be assembled the driver switches to
// approach mode, where the point is asked to come within a distance d of the
// target, d shrinking by halves and by at most the step limit at a time, and
// it returns to follow mode once d is within the tolerance.
#pragma once

#include "TDragDriver.h"

class TPointDragDriver : public TDragDriver {
public:
  // grab in the frame's coordinates; scale the length scale of the view.
  TPointDragDriver(TLinkedFrame* frame, double grabX, double grabY, double scale);

  // The most rows the driver writes from now on: the two point rows, and the
  // angle row while the angle is locked (approach mode takes one of these).
  int32_t RowCount() override { return 2 + (fLockAngle ? 1 : 0); }
  double Residual(TSmallMatrix* m) override;
  void AddDerivatives(TSmallMatrix& m) override;
  void InvalidatePlacements() override { fGrab.InvalidateCaches(); }
  bool IsObsolete() override;

  bool SetTarget(const Vector2D& point) override;
  bool TargetChanged(const Vector2D& point) override;
  bool IsSameTarget(const Vector2D& point) override;
  void Accept() override;
  bool Advance(double tolerance) override;
  bool Retreat(double tolerance) override;
  // (d, a, D): the asked distance, the floor and the distance of the target.
  void GetState(double state[3]) override;

  void SetStep(double v);
  void SetStepLimited(double v, double ref);
  bool Following() const { return fFollow; }
  bool AngleLocked() const { return fLockAngle; }

private:
  TCurvePlacement fGrab;
  Vector2D fAnchor;
  TLinkedFrame* fFrame;
  double fStartAngle;
  bool fFollow = true;
  bool fLockAngle = true;
  double fStep = 0;
  double fStepSquared = 0;
  double fDistance = 0;
  double fFloor = 0;
  double fStepLimit;
  double fCaptureRadius;
  bool fFresh = true;
};
