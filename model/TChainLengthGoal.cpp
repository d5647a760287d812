/*
 * Computes the chain's length and its gradient for the solver. Two points use their distance, and
 * longer chains sum their links. The squared length is kept so that IsActive of the one-sided
 * goals can compare it. Chains of fewer than two points add no row.
 */
#include "TChainLengthGoal.h"

#include <cmath>

#include "Numerics.h"

double TChainLengthGoal::Residual(TSmallMatrix* m) {
  const int32_t n = fPlacements.Count();
  if (n < 2) return 0.0;
  double length;
  if (n == 2) {
    fCurrentSquared = SumOfSquares(fPlacements.At(0)->GetWorldOrigin() - fPlacements.At(1)->GetWorldOrigin());
    length = SafeSqrt(fCurrentSquared);
  } else {
    length = 0;
    for (int32_t k = 1; k < n; ++k) {
      length += (fPlacements.At(k - 1)->GetWorldOrigin() - fPlacements.At(k)->GetWorldOrigin()).Length();
    }
    fCurrentSquared = Square(length);
  }
  // fCurrentSquared is refreshed before this test even when m is null, so IsActive sees the
  // current length.
  if (!IsActive() || m == nullptr) return 0.0;
  m->NextRowRhs() = length - fLength;
  return std::fabs(length - fLength);
}

// Each link adds the gradient of its length |R - Q| by the unknowns of the
// frames its ends ride on.
void TChainLengthGoal::AddDerivatives(TSmallMatrix& m) {
  const int32_t n = fPlacements.Count();
  if (n < 2 || !IsActive()) return;
  double* row = m.NextRowCoeffs();
  for (int32_t k = 1; k < n; ++k) {
    TCurvePlacement& q = *fPlacements.At(k - 1);
    TCurvePlacement& r = *fPlacements.At(k);
    const Vector2D qw = q.GetWorldOrigin();
    const Vector2D rw = r.GetWorldOrigin();
    const Frame2D g = FrameFromTwoPoints(qw, rw);
    Vector2D u = rw - qw;
    u.Normalize();
    // The angle column takes the parent origin's y coordinate in the frame built on the link from
    // Q to R.
    if (q.GetParentId() >= 0) AddRowAt(row, q.GetParentId(), {-u.x, -u.y, -g.TransformY(q.Parent()->GetOrigin())});
    if (r.GetParentId() >= 0) AddRowAt(row, r.GetParentId(), {u.x, u.y, g.TransformY(r.Parent()->GetOrigin())});
  }
}

bool TChainLengthGoal::IsDegenerate() {
  for (int32_t k = 1; k < fPlacements.Count(); ++k) {
    if (!fPlacements.At(k)->SameParent(*fPlacements.At(0))) return false;
  }
  // When every point shares the first one's parent the length cannot change, so the placements are
  // dropped.
  fPlacements.FreeAll();
  return true;
}
