// Dragging out a new constraint: every point starts at the press, the last
// one follows the mouse, and when the drag ends every point is re-attached
// to the body under it and its ends snap to the hot points under the press
// and the release (the snapper leaves the dragged ends out of its targets). The linear tracker also builds pulley systems point
// by point; the rotational one shows the pivot's cursor.
#pragma once

#include <cstdint>

#include "TObjectTracker.h"
#include "TSnapTargetFinder.h"

class TConstraint;
class TObjectList;
class TLinearCnstr;
class TTwoPointCnstr;

class TConstraintTracker : public TObjectTracker {
  ZN_CLASS_ID(TObjectTracker, 705)

public:
  // (command number, view, track mode, constraint).
  void IConstraintTracker(int16_t command, TTrackerView* view, int32_t trackMode, TConstraint* constraint);
  virtual void TrackPoint(const Pose2D& pose, bool moved);
  virtual void BeginTrack();
  // Binds the point to the target through the position equations the
  // snapper builds; the point keeps its angle.
  virtual void SnapPoint(const TSnapTarget& target, TPoint* point);

  // Overrides.
  void TrackPhase(int16_t phase, bool moved) override;
  void DoChange() override;

  TConstraint* GetConstraint() const { return fConstraint; }

protected:
  // The end point goes onto the snap target at the world position, unless it is a joint's base point.
  void SnapEnd(TPoint* point, const Vector2D& where);

  TConstraint* fConstraint = nullptr;
  TObjectList* fPointList = nullptr;
  int16_t fStarted = 0;
};

class TLinearCnstrTracker : public TConstraintTracker {
  ZN_CLASS_ID(TConstraintTracker, 672)

public:
  // The most points a constraint built point by point takes.
  static constexpr int32_t kMostPoints = 13;
  // Clicks this close to the last fixed point add none.
  static constexpr int16_t kSamePlace = 4;

  void ILinearCnstrTracker(int16_t command, TTrackerView* view, int32_t trackMode, TLinearCnstr* constraint);
  // One click while a pulley system is built: a new last point at the world
  // position; answers whether the click was taken.
  virtual bool AddPoint(ZN_CPoint click, const Vector2D& world);
  bool IsCreating() const { return fCreating != 0; }

  void TrackPhase(int16_t phase, bool moved) override;

private:
  int16_t fCreating = 0;
  int16_t fPlaceWithoutSnap = 0;
};

class TRotCnstrTracker : public TConstraintTracker {
  ZN_CLASS_ID(TConstraintTracker, 673)

public:
  static constexpr int16_t kPivotCursor = 13, kLockedPivotCursor = 14;

  void IRotCnstrTracker(int16_t command, TTrackerView* view, int32_t trackMode, TTwoPointCnstr* constraint);
  void TrackPhase(int16_t phase, bool moved) override;
  bool WasPressed() const { return fPressed != 0; }
  void SetPivotCursor(int16_t cursor) { fTrackingCursorId = cursor; }

private:
  int16_t fPressed = 0;
};
