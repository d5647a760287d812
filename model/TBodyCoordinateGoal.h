// Goals that hold one coordinate of a body (its world x, world y or angle) at
// a target. Preparing the solve puts the body there at once.
#pragma once

#include "TGeomGoal.h"

class TBodyCoordinateGoal : public TGeomGoal {
public:
  TBodyCoordinateGoal(TLinkedFrame* frame, double target) : TGeomGoal(0), fFrame(frame), fTarget(target) {}

  int32_t RowCount() override { return 1; }
  double Residual(TSmallMatrix* m) override;
  void AddDerivatives(TSmallMatrix& m) override;
  bool IsDegenerate() override { return fFrame == nullptr || fFrame->IsFixed(); }
  // Moves a movable body to the target; a fixed one stays where it is.
  bool PrepareToSolve() override;

  // Puts 1 at the coordinate's column of the frame's block.
  virtual void SetUnitDerivative(double* block) = 0;
  virtual double Deviation() = 0;
  virtual void MoveToTarget(Frame2D& f) = 0;

protected:
  int32_t Index() { return fFrame != nullptr ? fFrame->GetIndex() : -1; }

  TLinkedFrame* fFrame;
  double fTarget;
};

class TBodyXGoal : public TBodyCoordinateGoal {
public:
  using TBodyCoordinateGoal::TBodyCoordinateGoal;
  void SetUnitDerivative(double* block) override { block[0] = 1.0; }
  double Deviation() override { return fFrame->GetFrame().x - fTarget; }
  void MoveToTarget(Frame2D& f) override { f.x = fTarget; }
};

class TBodyYGoal : public TBodyCoordinateGoal {
public:
  using TBodyCoordinateGoal::TBodyCoordinateGoal;
  void SetUnitDerivative(double* block) override { block[1] = 1.0; }
  double Deviation() override { return fFrame->GetFrame().y - fTarget; }
  void MoveToTarget(Frame2D& f) override { f.y = fTarget; }
};

class TBodyAngleGoal : public TBodyCoordinateGoal {
public:
  using TBodyCoordinateGoal::TBodyCoordinateGoal;
  void SetUnitDerivative(double* block) override { block[2] = 1.0; }
  double Deviation() override { return fFrame->GetFrame().angle - fTarget; }
  void MoveToTarget(Frame2D& f) override { f.SetPose({f.x, f.y, fTarget}); }
};
