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

class TCoincidentAngleGoal : public TCoincidentGoal {
public:
  TCoincidentAngleGoal(int32_t owner, TLinkedFrame* frame, double x, double y, double angle, double weight)
      : TCoincidentGoal(owner, frame, x, y, angle), fAngleWeight(weight) {}

  // An angle row and two coincidence rows for every placement.
  int32_t RowCount() override { return 3 * fPlacements.Count(); }
  double PointResidual(TSmallMatrix* m, TCurvePlacement& p) override;
  void AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) override;

private:
  double fAngleWeight;
};
