/*
 * Builds a reference goal's residual and derivative rows by running the per-placement operations
 * over every placement, and supplies the shared angle row.
 */
#include "TReferenceGoal.h"

#include <cmath>

#include "Numerics.h"

double TReferenceGoal::Residual(TSmallMatrix* m) {
  // The reference's index is refreshed first; the result is the largest error over the placements,
  // 0 when there are none.
  PrepareReference();
  double largest = 0.0;
  for (int32_t k = 0; k < fPlacements.Count(); ++k) largest = LargerError(largest, PointResidual(m, *fPlacements.At(k)));
  return largest;
}

void TReferenceGoal::AddDerivatives(TSmallMatrix& m) {
  for (int32_t k = 0; k < fPlacements.Count(); ++k) AddPointDerivatives(m, *fPlacements.At(k));
}

void TReferenceGoal::InvalidatePlacements() {
  TPlacementGoal::InvalidatePlacements();
  fReference.InvalidateCaches();
}

bool TReferenceGoal::IsDegenerate() {
  // Walks backwards so deletions leave the remaining indices valid; placements with the
  // reference's parent are dropped.
  for (int32_t k = fPlacements.Count() - 1; k >= 0; --k) {
    if (fPlacements.At(k)->SameParent(fReference)) fPlacements.DeleteAt(k);
  }
  return fPlacements.Count() == 0;
}

double TReferenceGoal::AngleResidual(TSmallMatrix* m, TCurvePlacement& p, double weight) {
  // The angle difference is reduced by 2π, the quotient discarded, before weighting.
  const double a = RemainderWithQuotient(fReference.GetWorldAngle() - p.GetWorldAngle(), 2 * Pi, nullptr) * weight;
  if (m != nullptr) m->NextRowRhs() = a;
  return std::fabs(a);
}

void TReferenceGoal::AddAngleDerivatives(TSmallMatrix& m, TCurvePlacement& p, double weight) {
  double* row = m.NextRowCoeffs();
  // Column 3·id + 2 is the third of each body's three columns; a negative id adds no coefficient.
  if (p.GetParentId() >= 0) row[3 * p.GetParentId() + 2] = -weight;
  if (fReferenceIndex >= 0) row[3 * fReferenceIndex + 2] = weight;
}
