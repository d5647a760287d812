/*
 * Builds on the linear tracker: the press places the first end, the release places the second, and
 * then the ratio is cached when both circles give one.
 */
#include "TGearTracker.h"

#include "TGear.h"
#include "TModelRoot.h"

void TGearTracker::IGearTracker(int16_t command, TTrackerView* view, int32_t trackMode, TGear* gear) {
  ILinearCnstrTracker(command, view, trackMode, gear);
  fGear = gear;
}

void TGearTracker::PlaceEnd(int index) {
  // The point is re-attached first, so the centre used is that of the body under it.
  if (TModelRoot* world = fGear->GetOwner()) world->ReattachPoint(fGear->PointAt(index));
  fGear->MovePointToBodyCentre(index);
}

void TGearTracker::TrackPhase(int16_t phase, bool moved) {
  TLinearCnstrTracker::TrackPhase(phase, moved);
  // With fewer than two points only the linear tracker's step runs.
  if (fGear->PointCount() < 2) return;
  if (phase == kTrackPress) PlaceEnd(1);
  if (phase != kTrackRelease) return;
  PlaceEnd(2);
  double ratio = 1;
  // When CircleRatio fails, the ratio and value keep their earlier cached values.
  if (!fGear->CircleRatio(ratio)) return;
  fGear->GetRatio()->SetCachedValue(ratio);
  fGear->GetValue()->SetCachedValue(ratio);
}
