/*
 * Holds points on a straight line, the reference's x axis turned to the world by fAxisCos and
 * fAxisSin. Each equation is the point's signed distance from that axis.
 */
#include "TOnLineGoal.h"

#include <cmath>

void TOnLineGoal::PrepareReference() {
  TReferenceGoal::PrepareReference();
  fReference.RotateToWorld(fAxisCos, fAxisSin);
  // The offset is the parent's origin measured along the axis.
  if (fReferenceIndex >= 0) fAnchorOffset = fReference.LocalX(fReference.Parent()->GetOrigin());
}

double TOnLineGoal::PointResidual(TSmallMatrix* m, TCurvePlacement& p) {
  const double e = fReference.GetInverseFrame().TransformY(p.GetWorldOrigin());
  if (m != nullptr) m->NextRowRhs() = e;
  return std::fabs(e);
}

void TOnLineGoal::AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) {
  double* row = m.NextRowCoeffs();
  const double along = fReference.LocalX(p.GetWorldOrigin());
  const int32_t i = p.GetParentId();
  if (i >= 0) StoreRowAt(row, i, {-fAxisSin, fAxisCos, along - fReference.LocalX(p.Parent()->GetOrigin())});
  StoreRowAt(row, fReferenceIndex, {fAxisSin, -fAxisCos, fAnchorOffset - along});
}
