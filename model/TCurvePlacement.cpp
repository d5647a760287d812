/*
 * Places a point with a direction in a solver frame and works out its world frame on demand. The
 * constructor re-expresses the placement against the source's anchor, so fParent is always an
 * anchor or null. GetWorldFrame composes the anchor's frame with the placement, and
 * GetInverseFrame inverts that result. Both results stay cached until InvalidateCaches is called.
 */
#include "TCurvePlacement.h"

TCurvePlacement::TCurvePlacement(TLinkedFrame* source, double x, double y, double angle) {
  fPlacement.Set(x, y, angle);
  if (source == nullptr) return;
  fParent = source->GetAnchor();
  // A source that is not its own anchor has its offset frame folded in, so the placement is stored
  // in the anchor's coordinates.
  if (fParent != source) fPlacement = ComposeFrames(source->GetOffsetFrame(), fPlacement);
}

Frame2D TCurvePlacement::GetWorldFrame() {
  if (!fWorldValid) {
    fWorld = fParent != nullptr ? ComposeFrames(fParent->GetFrame(), fPlacement) : fPlacement;
    fWorldValid = true;
  }
  return fWorld;
}

Frame2D TCurvePlacement::GetInverseFrame() {
  if (!fInverseValid) {
    fWorldInverse = GetWorldFrame().Inverse();
    fInverseValid = true;
  }
  return fWorldInverse;
}

double TCurvePlacement::GetWorldAngle() {
  return fParent != nullptr ? fPlacement.angle + fParent->GetFrame().angle : fPlacement.angle;
}

void TCurvePlacement::RotateToWorld(double& c, double& s) {
  const Frame2D p = ParentFrame();
  c = fPlacement.cos * p.cos - fPlacement.sin * p.sin;
  s = fPlacement.sin * p.cos + fPlacement.cos * p.sin;
}

bool TCurvePlacement::SameParent(TCurvePlacement& other) {
  if (fParent != nullptr) return fParent->SameAnchor(other.fParent);
  if (other.fParent != nullptr) return other.SameParent(*this);
  return true;
}

Pose2D TCurvePlacement::DerivativeX() {
  const Frame2D p = ParentFrame();
  // World x is px + cosθ·x − sinθ·y, so its derivative by the parent angle θ is −sinθ·x − cosθ·y.
  // The derivative by the parent's x is 1 and by its y is 0.
  return {1, 0, -p.sin * fPlacement.x - p.cos * fPlacement.y};
}

Pose2D TCurvePlacement::DerivativeY() {
  const Frame2D p = ParentFrame();
  return {0, 1, p.cos * fPlacement.x - p.sin * fPlacement.y};
}
