// Dragging out a gear from one body to the other: the ends never snap to hot
// points, each end goes to its body's centre as it is placed, and two circles
// give the gear the ratio of their radii. The drag ends as a plain object
// tracker's does: the constraint tracker's re-attaching is not wanted, the
// ends already sit on their bodies' centres.
#pragma once

#include "TConstraintTracker.h"

class TGear;

class TGearTracker : public TLinearCnstrTracker {
  ZN_CLASS_ID(TLinearCnstrTracker, 805)

public:
  // (command number, view, track mode, gear).
  void IGearTracker(int16_t command, TTrackerView* view, int32_t trackMode, TGear* gear);

  // Overrides.
  bool WantsHotPointSnap() override { return false; }
  void TrackPhase(int16_t phase, bool moved) override;
  void DoChange() override { TObjectTracker::DoChange(); }

private:
  // Point 1 or 2 goes onto the body under it, then to that body's centre.
  void PlaceEnd(int index);

  TGear* fGear = nullptr;
};
