// Points held onto the reference's origin (pins and joints);
// TCoincidentAngleGoal also keeps each point's frame at the reference's angle.
#pragma once

#include "TReferenceGoal.h"

class TCoincidentGoal : public TReferenceGoal {
public:
  using TReferenceGoal::TReferenceGoal;

  int32_t RowCount() override { return 2 * fPlacements.Count(); }
  // Of two placements on one anchor only the later stays.
  bool IsDegenerate() override;
  void PrepareReference() override;
  double PointResidual(TSmallMatrix* m, TCurvePlacement& p) override;
  void AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) override;

private:
  Pose2D fReferenceXRow{0, 0, 0};
  Pose2D fReferenceYRow{0, 0, 0};
};

class TCoincidentAngleGoal : public TAngleKeepingGoal<TCoincidentGoal> {
public:
  using TAngleKeepingGoal::TAngleKeepingGoal;
};
