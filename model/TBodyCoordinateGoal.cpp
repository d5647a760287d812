/*
 * Fills the goal's single solver row: the deviation from the target is the right-hand side, and
 * the derivative is a 1 in the frame's block.
 */
#include "TBodyCoordinateGoal.h"

#include <cmath>

double TBodyCoordinateGoal::Residual(TSmallMatrix* m) {
  // A frame without a solver index contributes no row and no error.
  if (Index() < 0) return 0.0;
  const double v = Deviation();
  if (m != nullptr) m->NextRowRhs() = v;
  return std::fabs(v);
}

void TBodyCoordinateGoal::AddDerivatives(TSmallMatrix& m) {
  if (Index() < 0) return;
  // Each frame takes three columns: x, y and angle.
  SetUnitDerivative(m.NextRowCoeffs() + 3 * Index());
}

bool TBodyCoordinateGoal::PrepareToSolve() {
  if (IsDegenerate()) return false;
  Frame2D f = fFrame->GetFrame();
  MoveToTarget(f);
  fFrame->SetFrameValues(f);
  return true;
}
