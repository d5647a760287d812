// Chains of points with a length: rods and pistons hold it exactly, ropes at
// most (TMaxChainLengthGoal), struts at least (TMinChainLengthGoal). A chain
// of two points measures their distance; a longer chain the sum of its links.
#pragma once

#include "TGeomGoal.h"

class TChainLengthGoal : public TPlacementGoal {
public:
  TChainLengthGoal(int32_t owner, double length) : TPlacementGoal(owner), fLength(length), fLengthSquared(length * length) {}

  int32_t RowCount() override { return 1; }
  double Residual(TSmallMatrix* m) override;
  void AddDerivatives(TSmallMatrix& m) override;
  bool IsDegenerate() override;
  // Whether the equation holds this pass; read after the residual pass.
  virtual bool IsActive() { return true; }

protected:
  double fLength;
  double fLengthSquared;
  double fCurrentSquared = 0;
};

class TMaxChainLengthGoal : public TChainLengthGoal {
public:
  using TChainLengthGoal::TChainLengthGoal;
  bool IsActive() override { return fCurrentSquared > fLengthSquared; }
};

class TMinChainLengthGoal : public TChainLengthGoal {
public:
  using TChainLengthGoal::TChainLengthGoal;
  bool IsActive() override { return fCurrentSquared < fLengthSquared; }
};
