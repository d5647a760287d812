// Placing a new point with the mouse: the point goes onto the top-most body
// under the press, coordinates within a hundredth of a grid step of the
// body's origin become exactly 0, and it follows the (snapped) mouse. The
// anchor tracker then applies the anchor rules as part of the change, so
// that Undo brings back every anchor the drop removed.
#pragma once

#include <cstdint>

#include "TObjectTracker.h"
#include "TSnapTargetFinder.h"

class TAnchor;
class TObjectList;
class TPoint;

class TPointTracker : public TObjectTracker {
  ZN_CLASS_ID(TObjectTracker, 701)

public:
  static constexpr int16_t kPointCursor = 11, kSquarePointCursor = 16;

  // (command number, view, track mode, point).
  void IPointTracker(int16_t command, TTrackerView* view, int32_t trackMode, TPoint* point);
  bool WasPlaced() const { return fPlaced != 0; }

  bool HoldsSnapTarget() const { return fHasTarget != 0; }

  // Overrides.
  void TrackPhase(int16_t phase, bool moved) override;
  // A target of the world's snapper first: the point goes onto it.
  bool SnapToHotPoint(Vector2D& point, int16_t flag) override;

protected:
  TPoint* TrackedPoint() const;

private:
  void PlaceAtPress();
  // A point dropped on a target keeps to it through two position equations.
  void BindToTarget();
  int16_t fPlaced = 0;
  int16_t fHasTarget = 0;
  TSnapTarget fTarget;
};

class TAnchorTracker : public TPointTracker {
  ZN_CLASS_ID(TPointTracker, 800)

public:
  static constexpr int16_t kAnchorCursor = 26000, kAnchorModeTwoCursor = 26001;

  virtual void IAnchorTracker(int16_t command, TTrackerView* view, int32_t trackMode, TAnchor* anchor);
  // The change, then the anchor rules: the anchors they take away are noted
  // whole in the undo snapshot and deleted in the redo snapshot, then removed.
  void DoChange() override;

private:
  void RemoveDroppedAnchors(TObjectList* remove);
};
