// Goals that hold every placement to a reference carried by a frame: onto its
// x axis, onto a curve given in its coordinates, or onto its origin. Each
// placement's equations come from the three point operations.
#pragma once

#include "TGeomGoal.h"

class TReferenceGoal : public TPlacementGoal {
public:
  TReferenceGoal(int32_t owner, TLinkedFrame* frame, double x, double y, double angle)
      : TPlacementGoal(owner), fReference(frame, x, y, angle) {}

  int32_t RowCount() override { return fPlacements.Count(); }
  double Residual(TSmallMatrix* m) override;
  void AddDerivatives(TSmallMatrix& m) override;
  void InvalidatePlacements() override;
  bool IsDegenerate() override;

  virtual void AddPointDerivatives(TSmallMatrix&, TCurvePlacement&) {}
  virtual void PrepareReference() { fReferenceIndex = fReference.GetParentId(); }
  virtual double PointResidual(TSmallMatrix*, TCurvePlacement&) { return 0.0; }

protected:
  // The angle equation of the angle-keeping goals: the relative angle of the
  // reference and the placement, within half a turn, times the weight.
  double AngleResidual(TSmallMatrix* m, TCurvePlacement& p, double weight);
  void AddAngleDerivatives(TSmallMatrix& m, TCurvePlacement& p, double weight);

  TCurvePlacement fReference;
  int32_t fReferenceIndex = -1;
};

// A reference goal that also keeps each placement's frame at the reference's
// angle: an angle row before the goal's own rows of every placement.
template <class Goal>
class TAngleKeepingGoal : public Goal {
public:
  TAngleKeepingGoal(int32_t owner, TLinkedFrame* frame, double x, double y, double angle, double weight)
      : Goal(owner, frame, x, y, angle), fAngleWeight(weight) {}

  int32_t RowCount() override { return Goal::RowCount() + this->fPlacements.Count(); }
  double PointResidual(TSmallMatrix* m, TCurvePlacement& p) override {
    const double a = this->AngleResidual(m, p, fAngleWeight);
    return LargerError(a, Goal::PointResidual(m, p));
  }
  void AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) override {
    this->AddAngleDerivatives(m, p, fAngleWeight);
    Goal::AddPointDerivatives(m, p);
  }

private:
  double fAngleWeight;
};
