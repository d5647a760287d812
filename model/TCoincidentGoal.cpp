/*
 * Builds two rows per point, x then y, that pull each point onto the reference origin. The
 * derivatives are the reference's minus the point's. Placements that share a parent with a later
 * one are removed before the solve.
 */
#include "TCoincidentGoal.h"

#include <cmath>

bool TCoincidentGoal::IsDegenerate() {
  for (int32_t k = 0; k < fPlacements.Count();) {
    bool shared = false;
    for (int32_t later = k + 1; later < fPlacements.Count() && !shared; ++later) {
      shared = fPlacements.At(k)->SameParent(*fPlacements.At(later));
    }
    if (shared) {
      // k is not advanced, so the item that slides into place is tested next.
      fPlacements.DeleteAt(k);
    } else {
      ++k;
    }
  }
  return TReferenceGoal::IsDegenerate();
}

void TCoincidentGoal::PrepareReference() {
  TReferenceGoal::PrepareReference();
  if (fReferenceIndex < 0) return;
  fReferenceXRow = fReference.DerivativeX();
  fReferenceYRow = fReference.DerivativeY();
}

double TCoincidentGoal::PointResidual(TSmallMatrix* m, TCurvePlacement& p) {
  const Vector2D v = fReference.GetWorldOrigin() - p.GetWorldOrigin();
  // A point and a reference that both lack a solver index give no rows, as AddPointDerivatives
  // also skips them.
  if (m != nullptr && (p.GetParentId() >= 0 || fReferenceIndex >= 0)) {
    m->NextRowRhs() = v.x;
    m->NextRowRhs() = v.y;
  }
  return LargerError(std::fabs(v.x), std::fabs(v.y));
}

void TCoincidentGoal::AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) {
  const int32_t i = p.GetParentId();
  if (i < 0 && fReferenceIndex < 0) return;
  double* xRow = m.NextRowCoeffs();
  StoreRowAt(xRow, fReferenceIndex, fReferenceXRow);
  StoreRowAt(xRow, i, p.DerivativeX().Negated());
  double* yRow = m.NextRowCoeffs();
  StoreRowAt(yRow, fReferenceIndex, fReferenceYRow);
  StoreRowAt(yRow, i, p.DerivativeY().Negated());
}
