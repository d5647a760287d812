#include "TOnCurveGoal.h"

#include <cmath>

#include "EngineServices.h"
#include "Numerics.h"

TOnCurveGoal::~TOnCurveGoal() {
  // A spline exists only when the engine made it, so its deletion is there.
  if (fSpline != nullptr) EngineServices().EngineDeleteSpline(fSpline);
}

bool TOnCurveGoal::PrepareToSolve() {
  fWarmStart = 0;
  return false;
}

TOnCurveGoal::Nearest TOnCurveGoal::FindNearest(TCurvePlacement& p) {
  Nearest n{};
  n.local = fReference.WorldToLocal(p.GetWorldOrigin());
  double q[2] = {n.local.x, n.local.y};
  double point[2] = {0, 0};
  double tangent[2] = {0, 0};
  n.found = EngineFunction(&EngineFunctionTable::EngineSplineNearestPoint)(fSpline, q, fTolerance, &fParameter,
                                                                            &fWarmStart, point, tangent, nullptr) >= 0;
  n.point = {point[0], point[1]};
  n.tangent = n.found ? Vector2D{tangent[0], tangent[1]} : Vector2D{1, 0};
  if (n.tangent.x == 0 && n.tangent.y == 0) {
    n.tangent = {1, 0};
  } else {
    n.tangent.DivideBy(n.tangent.Length());
  }
  return n;
}

double TOnCurveGoal::PointResidual(TSmallMatrix* m, TCurvePlacement& p) {
  const Nearest n = FindNearest(p);
  const Vector2D d = n.local - n.point;
  const double e = n.found ? n.tangent.x * d.y - n.tangent.y * d.x : Infinity;
  if (m != nullptr) m->NextRowRhs() = e;
  return std::fabs(e);
}

// The distance moves with the placement's frame along the curve's normal, and
// with the reference's frame, which turns the curve about its own origin.
void TOnCurveGoal::AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) {
  double* row = m.NextRowCoeffs();
  const Nearest n = FindNearest(p);
  const Vector2D w = fReference.GetWorldFrame().RotateVector(n.tangent);
  const Vector2D normal = w.Perpendicular();
  const Vector2D world = p.GetWorldOrigin();
  const int32_t i = p.GetParentId();
  if (i >= 0) StoreRowAt(row, i, {normal.x, normal.y, (world - p.Parent()->GetOrigin()).Dot(w)});
  if (fReferenceIndex >= 0) {
    StoreRowAt(row, fReferenceIndex, {-normal.x, -normal.y, (fReference.Parent()->GetOrigin() - world).Dot(w)});
  }
}
