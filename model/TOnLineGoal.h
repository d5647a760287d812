// Points held on the reference's x axis (slots); TOnLineAngleGoal also keeps
// each point's frame at the reference's angle (keyed slots).
#pragma once

#include "TReferenceGoal.h"

class TOnLineGoal : public TReferenceGoal {
public:
  using TReferenceGoal::TReferenceGoal;

  void PrepareReference() override;
  // The signed distance from the line, positive on the left of its direction.
  double PointResidual(TSmallMatrix* m, TCurvePlacement& p) override;
  void AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) override;

protected:
  double fAxisCos = 1, fAxisSin = 0;
  double fAnchorOffset = 0;
};

class TOnLineAngleGoal : public TAngleKeepingGoal<TOnLineGoal> {
public:
  using TAngleKeepingGoal::TAngleKeepingGoal;
};
