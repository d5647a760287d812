/*
 * Pulls a grabbed point of a body toward a target, in one of two modes. In follow mode, Residual
 * and AddDerivatives write the grab point's x and y offsets from the target, plus the body's turn
 * since the start while the angle is locked. In approach mode they write a single row that asks
 * the squared distance to the target to equal the step squared. TargetChanged, Advance and Retreat
 * move that step between the floor and the target's distance by bisection. Accept re-anchors at
 * the grab point's present world position, and fFresh lets only one new target be taken between
 * accepts.
 */
#include "TPointDragDriver.h"

#include <cmath>

#include "ZNException.h"

// The step limit and capture radius grow with the view scale: scale 2 gives a limit of 24 and a
// capture radius of 8.
TPointDragDriver::TPointDragDriver(TLinkedFrame* frame, double grabX, double grabY, double scale)
    : fGrab(frame, grabX, grabY, 0),
      fAnchor(fGrab.GetWorldOrigin()),
      fFrame(frame),
      fStartAngle(frame->GetFrame().angle),
      fStepLimit(12 * scale),
      fCaptureRadius(4 * scale) {
  fTarget = fAnchor;
}

double TPointDragDriver::Residual(TSmallMatrix* m) {
  if (!fActive) return 0.0;
  const Vector2D grab = fGrab.GetWorldOrigin();
  if (!fFollow) {
    const double g = (fTarget - grab).Length();
    // The row holds g² − d² rather than g − d, so it matches the derivative row AddDerivatives
    // writes, which is the gradient of g².
    if (m != nullptr) m->NextRowRhs() = g * g - fStepSquared;
    // The reported error is in plain distance units, unlike the squared row.
    return LargerError(0.0, std::fabs(g - fStep));
  }
  const Vector2D e = grab - fTarget;
  double error = LargerError(std::fabs(e.x), std::fabs(e.y));
  if (m != nullptr) {
    m->NextRowRhs() = e.x;
    m->NextRowRhs() = e.y;
  }
  if (fLockAngle) {
    const double turn = fFrame->GetFrame().angle - fStartAngle;
    if (m != nullptr) m->NextRowRhs() = turn;
    error = LargerError(error, std::fabs(turn));
  }
  return error;
}

void TPointDragDriver::AddDerivatives(TSmallMatrix& m) {
  if (!fActive) return;
  const int32_t i = fGrab.GetParentId();
  if (!fFollow) {
    const Vector2D grab = fGrab.GetWorldOrigin();
    const Vector2D e = fTarget - grab;
    // Gradient of g² = |target − grab|²: −2e along x and y, and along the angle −2e dotted with
    // the perpendicular of the arm from the frame's origin to the grab point.
    StoreRowAt(m.NextRowCoeffs(), i, {-2 * e.x, -2 * e.y, -2 * e.Dot((grab - fFrame->GetOrigin()).Perpendicular())});
    return;
  }
  StoreRowAt(m.NextRowCoeffs(), i, fGrab.DerivativeX());
  StoreRowAt(m.NextRowCoeffs(), i, fGrab.DerivativeY());
  // The angle row is an identity row, matching the plain turn that Residual writes.
  if (fLockAngle) StoreRowAt(m.NextRowCoeffs(), i, SetIdentityRow());
}

bool TPointDragDriver::IsObsolete() {
  if (fFrame->IsFixed()) Failure(kInconsistentGeometry, 0);
  return false;
}

void TPointDragDriver::SetStep(double v) {
  // Clamps v into [fFloor, fDistance], with the distance checked first. With floor 2 and distance
  // 10: v 12 gives 10, v 5 gives 5, v 1 gives 2.
  if (fDistance < v) {
    fStep = fDistance;
  } else if (fFloor <= v) {
    fStep = v;
  } else {
    fStep = fFloor;
  }
  fStepSquared = fStep * fStep;
}

void TPointDragDriver::SetStepLimited(double v, double ref) {
  // With w = ref − limit, the step is v unless v is below w and w is above the floor; then it is
  // fDistance − limit. Example: limit 12, ref 40, v 20, floor 0 gives w 28, so the step becomes D
  // − 12.
  const double w = ref - fStepLimit;
  if (w <= fFloor || w <= v) {
    SetStep(v);
  } else {
    SetStep(fDistance - fStepLimit);
  }
}

bool TPointDragDriver::IsSameTarget(const Vector2D& point) {
  // Once a target has been taken (fFresh false), every later point counts as the same until
  // Accept.
  if (!fFresh) return true;
  if (fFollow) return false;
  // In approach mode, a point within the capture radius on both axes keeps the current target.
  return std::fabs(point.x - fTarget.x) <= fCaptureRadius && std::fabs(point.y - fTarget.y) <= fCaptureRadius;
}

// At most one new target point is taken between two accepted states.
bool TPointDragDriver::SetTarget(const Vector2D& point) {
  // The choice is made against the target held before the base call runs.
  const bool taken = !IsSameTarget(point);
  const bool changed = TDragDriver::SetTarget(point);
  if (taken) fFresh = false;
  return changed;
}

bool TPointDragDriver::TargetChanged(const Vector2D& point) {
  fTarget = point;
  const double previous = fDistance;
  fDistance = (fTarget - fAnchor).Length();
  if (fFollow) {
    if (fDistance < fStep) SetStep(fDistance);
    return true;
  }
  // A negative delta means the target came closer. The floor drops by that amount and stops at 0:
  // floor 5 with the distance going from 10 to 8 gives floor 3.
  const double delta = fDistance - previous;
  if (delta > 0) {  // the mouse moved away: no distance is known to fail
    fFloor = 0;
    return false;
  }
  if (delta == 0) return false;
  fFloor = fFloor > -delta ? fFloor + delta : 0;
  if (fDistance != fFloor) {
    // Bisects between the new floor and distance: floor 3 and distance 8 ask for 5.5.
    const double middle = (fDistance + fFloor) * 0.5;
    if (middle == fStep) return false;
    SetStep(middle);
    return true;
  }
  if (fDistance == fStep) return false;
  SetStep(fDistance);
  return true;
}

void TPointDragDriver::Accept() {
  fFresh = true;
  fAnchor = fGrab.GetWorldOrigin();
}

bool TPointDragDriver::Advance(double tolerance) {
  if (fFollow) return false;
  // The step just succeeded, so the target is now that far away. Within tolerance, the driver
  // returns to follow mode.
  fDistance = fStep;
  if (fStep <= tolerance) {
    fFollow = true;
    fFloor = 0;
    return true;
  }
  if (fStep == fFloor) return false;
  const double before = fStep;
  // Example: step 8, floor 2, limit 12. The middle is 5, and w = −4 is at or below the floor, so
  // SetStep(5) applies.
  SetStepLimited((fStep + fFloor) * 0.5, fStep);
  return fStep != before;
}

bool TPointDragDriver::Retreat(double tolerance) {
  if (fFollow) {
    // A follow failure far from the target starts approach mode at three quarters of the distance
    // and drops the angle lock. Close to the target, only the lock is left to drop; false means
    // nothing more can be tried.
    if (fDistance >= tolerance) {
      fFollow = false;
      fFloor = 0;
      fStep = 0;
      SetStepLimited(0.75 * fDistance, fDistance);
      fLockAngle = false;
      return true;
    }
    if (!fLockAngle) return false;
    fLockAngle = false;
    return true;
  }
  // The failed step becomes the floor, and the next step lies three quarters of the way toward the
  // distance. Distance 10 and step 6 give 9, subject to the limit.
  fFloor = fStep;
  if (fDistance == fStep) return false;
  const double before = fStep;
  SetStepLimited(0.75 * fDistance + 0.25 * fStep, fDistance);
  return fStep != before;
}

void TPointDragDriver::GetState(double state[3]) {
  state[0] = fStep;
  state[1] = fFloor;
  state[2] = fDistance;
}
