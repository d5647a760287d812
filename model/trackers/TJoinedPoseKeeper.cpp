/*
 * Records the point poses at init; RestorePoses puts them back by index and has the world check
 * each one.
 */
#include "TJoinedPoseKeeper.h"

#include <algorithm>

#include "TMass.h"
#include "TModelRoot.h"

void TJoinedPoseKeeper::IJoinedPoseKeeper(TMass* body, TModelRoot* world) {
  fBody = body;
  fWorld = world;
  // Clearing first lets the keeper be initialised again.
  fPoses.clear();
  TObjectList* points = body ? body->GetPoints() : nullptr;
  if (!points) return;
  for (int32_t i = 1; i <= points->GetSize(); ++i) {
    Pose2D pose{0, 0, 0};
    static_cast<TThing*>(points->At(i))->GetPose(pose);
    fPoses.push_back(pose);
  }
}

void TJoinedPoseKeeper::RestorePoses() {
  TObjectList* list = fBody ? fBody->GetPoints() : nullptr;
  if (!list) return;
  // The world's check may move a point to another body: take the list first.
  std::vector<TThing*> points;
  // Only indices present in both are restored. For example, with 5 poses recorded and 3 points
  // left, the first 3 are restored.
  const int32_t count = std::min<int32_t>(list->GetSize(), static_cast<int32_t>(fPoses.size()));
  for (int32_t i = 1; i <= count; ++i) points.push_back(static_cast<TThing*>(list->At(i)));
  for (size_t i = 0; i < points.size(); ++i) {
    points[i]->SetPose(fPoses[i]);
    if (fWorld) fWorld->PointMoved(points[i], 1);
  }
}
