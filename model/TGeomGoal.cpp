/*
 * Helpers of the solver's goals: error combining, a frame's three derivative columns in a matrix
 * row, the obsolescence test and placement ownership.
 */
#include "TGeomGoal.h"

#include <memory>

#include "Numerics.h"
#include "ZNException.h"

double gGeomTolerance = 0;

double LargerError(double a, double b) {
  if (IsNaN(a) || IsNaN(b)) return Infinity;
  return MaxOf(a, b);
}

// Frame i owns columns 3i to 3i+2 (x, y, angle): i = 1 gives 3, 4 and 5.
void AddRowAt(double* row, int32_t i, const Pose2D& d) {
  if (i < 0) return;
  row[3 * i] += d.x;
  row[3 * i + 1] += d.y;
  row[3 * i + 2] += d.angle;
}

void StoreRowAt(double* row, int32_t i, const Pose2D& d) {
  if (i < 0) return;
  row[3 * i] = d.x;
  row[3 * i + 1] = d.y;
  row[3 * i + 2] = d.angle;
}

bool TGeomGoal::IsObsolete() {
  // An owned goal is dropped only when degenerate; an ownerless one never is.
  if (fOwner != 0) return IsDegenerate();
  const double error = LargerError(0.0, Residual(nullptr));
  if (IsDegenerate() && error > gGeomTolerance) Failure(kInconsistentGeometry, MessageNumber(32609, 85));
  return false;
}

void TPlacementGoal::AddPlacement(TLinkedFrame* frame, double x, double y, double angle) {
  // Freed here if Append throws; the list owns it after.
  auto placement = std::make_unique<TCurvePlacement>(frame, x, y, angle);
  fPlacements.Append(placement.get());
  placement.release();
}

void TPlacementGoal::InvalidatePlacements() {
  for (int32_t k = 0; k < fPlacements.Count(); ++k) fPlacements.At(k)->InvalidateCaches();
}
