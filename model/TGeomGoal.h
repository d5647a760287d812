// Goals of the geometry solver: small sets of equations between points fixed
// to solver frames. Each equation takes one row of the solver's matrix: in the
// residual pass its value (current minus wanted) as the right-hand side, in
// the derivative pass, in the same order, its partial derivatives by the x, y
// and angle of every movable frame it involves. A goal's error is the largest
// magnitude of its equations; a NaN equation counts as an infinite error.
#pragma once

#include <cstdint>

#include "TCurvePlacement.h"
#include "TGeomList.h"
#include "TLinkedFrame.h"
#include "TSmallMatrix.h"

// The tolerance of the running solve, which the goals' obsolescence test reads.
extern double gGeomTolerance;

// The larger of two errors, a NaN counting as infinity.
double LargerError(double a, double b);
// Adds a derivative row at the columns of frame index i (nothing for i < 0).
void AddRowAt(double* row, int32_t i, const Pose2D& d);
// Stores a derivative row at the columns of frame index i (nothing for i < 0).
void StoreRowAt(double* row, int32_t i, const Pose2D& d);

class TGeomGoal : public TGeomObject {
public:
  static constexpr int16_t kInconsistentGeometry = -25104;

  explicit TGeomGoal(int32_t owner) : fOwner(owner) {}

  virtual void AddDerivatives(TSmallMatrix&) {}
  virtual int32_t RowCount() { return 0; }
  virtual void AddPlacement(TLinkedFrame*, double, double, double) {}
  virtual void InvalidatePlacements() {}
  // The goal's error; with a matrix it also writes its right-hand sides.
  virtual double Residual(TSmallMatrix*) { return 0.0; }
  // Whether the solver drops the goal; an ownerless goal that has become
  // degenerate while unmet fails instead.
  virtual bool IsObsolete();
  virtual bool IsDegenerate() { return false; }
  // Answers whether it moved a frame.
  virtual bool PrepareToSolve() { return false; }

protected:
  int32_t fOwner;
};

// A goal over a list of placements that it owns.
class TPlacementGoal : public TGeomGoal {
public:
  using TGeomGoal::TGeomGoal;
  ~TPlacementGoal() override { fPlacements.FreeAll(); }

  void AddPlacement(TLinkedFrame* frame, double x, double y, double angle) override;
  void InvalidatePlacements() override;
  int32_t PlacementCount() const { return fPlacements.Count(); }

protected:
  TGeomListOf<TCurvePlacement> fPlacements;
};
