/*
 * Moves one parameter toward a wanted value by repeated halving with back-off. TargetChanged sets
 * the goal; Advance accepts the current value and halves the remaining gap; Retreat pulls back
 * toward the last accepted value. TRotateDriver turns the parameter into a turn about a pivot,
 * keeps the wanted angle near the accepted one through AngleNear, and writes the frame only when
 * it changed.
 */
#include "TParameterDriver.h"

#include <cmath>

#include "Numerics.h"

namespace {
// Whether n is not strictly between t and a.
bool OutsideInterval(double t, double a, double n) { return (t >= n && n <= a) || (t < n && n >= a); }
}  // namespace

bool TParameterDriver::SetCurrent(double v) {
  if (fCurrent == v) return false;
  fCurrent = v;
  ApplyParameter();
  return true;
}

bool TParameterDriver::TargetChanged(const Vector2D& point) {
  double wanted, firstStep;
  ParameterFor(point, wanted, firstStep);
  // Restarts when the driver is at rest or when the current value no longer lies strictly between
  // the old wanted and accepted values.
  const bool restart = fAccepted == fWanted || OutsideInterval(fWanted, fAccepted, fCurrent);
  fWanted = wanted;
  if (restart) SetCurrent(firstStep);
  return true;
}

bool TParameterDriver::Advance(double) {
  if (fCurrent == fWanted) return false;
  fAccepted = fCurrent;
  // With accepted 0, current 1 and wanted 2, accepted becomes 1 and current becomes 1.5.
  return SetCurrent((fCurrent + fWanted) * 0.5);
}

bool TParameterDriver::Retreat(double) {
  if (fAccepted == fCurrent) return false;
  fWanted = fCurrent;
  // With accepted 0 and current 1, the wanted value becomes 1 and current becomes 0.25.
  return SetCurrent(0.25 * fCurrent + 0.75 * fAccepted);
}

TRotateDriver::TRotateDriver(TLinkedFrame* frame, const Vector2D& start, const Vector2D& pivot)
    : TParameterDriver(frame), fPivot(pivot) {
  const Frame2D f = frame->GetFrame();
  fPivotWorld = TransformPoint(f, pivot);
  fAngle = fBaseAngle = f.angle;
  fAngleCos = f.cos;
  fAngleSin = f.sin;
  fStartDirection = (start - fPivotWorld).Direction();
}

void TRotateDriver::ParameterFor(const Vector2D& point, double& wanted, double& firstStep) {
  // Unwrapped near the accepted turn so that crossing ±π does not add a whole turn.
  wanted = AngleNear((point - fPivotWorld).Direction() - fStartDirection, fAccepted);
  firstStep = 0.75 * fAccepted + 0.25 * wanted;
}

void TRotateDriver::ApplyParameter() {
  fAngle = fBaseAngle + fCurrent;
  fAngleCos = std::cos(fAngle);
  fAngleSin = std::sin(fAngle);
}

bool TRotateDriver::ApplyToFrames() {
  Frame2D g;
  g.AtPoint(fPivotWorld);
  g.RotateByCosSin(fAngle, fAngleCos, fAngleSin);
  // Rotating about the world pivot and then shifting by minus the local pivot keeps the pivot
  // point fixed.
  g.TranslateLocal(-fPivot.x, -fPivot.y);
  if (!PointsDiffer(g, fFrame->GetFrame())) return false;
  fFrame->SetFrameValues(g);
  return true;
}

double AngleNear(double x, double ref) {
  if (std::fabs(x - ref) <= Pi) return x;
  double near = RemainderWithQuotient(x, 2 * Pi, nullptr);
  int16_t turns = 0;
  const double refNear = RemainderWithQuotient(ref, 2 * Pi, &turns);
  if (SignBit(near) != SignBit(refNear) && std::fabs(near - refNear) > Pi) near += near < 0 ? 2 * Pi : -2 * Pi;
  return near + 2 * Pi * turns;
}
