// A point with a direction fixed to one of the solver's frames (or to the
// world), with cached world frame and inverse. The caches do not follow the
// parent by themselves: goals invalidate them after every solver step.
#pragma once

#include <cstdint>

#include "Frame2D.h"
#include "TGeomObject.h"
#include "TLinkedFrame.h"

class TCurvePlacement : public TGeomObject {
public:
  // (x, y, angle) in the coordinates of source; a null source means the world.
  TCurvePlacement(TLinkedFrame* source, double x, double y, double angle);

  Frame2D GetWorldFrame();
  Frame2D GetInverseFrame();
  Vector2D GetWorldOrigin() { return GetWorldFrame().Origin(); }
  double GetWorldAngle();
  void RotateToWorld(double& c, double& s);
  Vector2D WorldToLocal(const Vector2D& p) { return TransformPoint(GetInverseFrame(), p); }
  double LocalX(const Vector2D& p) { return GetInverseFrame().TransformX(p); }
  int32_t GetParentId() { return fParent != nullptr ? fParent->GetIndex() : -1; }
  bool SameParent(TCurvePlacement& other);
  TLinkedFrame* Parent() const { return fParent; }
  // Derivative rows of the world x and y of the origin by the parent's unknowns.
  Pose2D DerivativeX();
  Pose2D DerivativeY();
  void InvalidateCaches() { fWorldValid = fInverseValid = false; }

private:
  Frame2D ParentFrame() { return fParent != nullptr ? fParent->GetFrame() : Frame2D(); }

  TLinkedFrame* fParent = nullptr;
  Frame2D fPlacement;
  Frame2D fWorld;
  bool fWorldValid = false;
  Frame2D fWorldInverse;
  bool fInverseValid = false;
};

// The derivative of an angle by its own frame's unknowns.
inline Pose2D SetIdentityRow() { return {0, 0, 1}; }
