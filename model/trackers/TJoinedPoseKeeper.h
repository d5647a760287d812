// Keeps a body's points where they are in the world while the body's
// outline changes: it records each point's world pose and puts the points
// back afterwards, then has the world check each point against the new
// outline.
#pragma once

#include <vector>

#include "TObject.h"
#include "Vector2D.h"

class TMass;
class TModelRoot;

class TJoinedPoseKeeper : public TObject {
  ZN_CLASS_ID(TObject, 842)

public:
  // Records the world poses of the body's points.
  void IJoinedPoseKeeper(TMass* body, TModelRoot* world);
  // Puts every recorded point back at its world pose and checks it (forced).
  void RestorePoses();

private:
  TMass* fBody = nullptr;
  TModelRoot* fWorld = nullptr;
  std::vector<Pose2D> fPoses;
};
