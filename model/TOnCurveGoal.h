// Points held on a curve (curved slots): an engine spline given in the
// reference's coordinates. Each equation is the signed distance from the
// nearest point of the curve, found by the engine with a warm start from the
// last parameter; a failed search is an infinite error.
#pragma once

#include "TReferenceGoal.h"

class TOnCurveGoal : public TReferenceGoal {
public:
  // Takes over the spline, which it deletes.
  TOnCurveGoal(int32_t owner, TLinkedFrame* frame, double x, double y, double angle, void* spline, double tolerance)
      : TReferenceGoal(owner, frame, x, y, angle), fSpline(spline), fTolerance(tolerance) {}
  ~TOnCurveGoal() override;

  bool PrepareToSolve() override;
  double PointResidual(TSmallMatrix* m, TCurvePlacement& p) override;
  void AddPointDerivatives(TSmallMatrix& m, TCurvePlacement& p) override;

private:
  struct Nearest {
    bool found;
    Vector2D local;    // the placement in the reference's coordinates
    Vector2D point;    // the nearest point of the curve
    Vector2D tangent;  // unit; (1, 0) when the search failed or it was zero
  };
  Nearest FindNearest(TCurvePlacement& p);

  void* fSpline;
  double fParameter = 0;
  int16_t fWarmStart = 0;
  double fTolerance;
};
