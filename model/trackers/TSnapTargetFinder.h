// What the point tracker needs beyond hot points of the world's snapper:
// the object and place under the dragged point, and the two position
// equations that keep a dropped point on that place. The world's snapper
// implements it beside THotPointSnapper.
#pragma once

#include "PString.h"
#include "Vector2D.h"

class TLink;
class TPoint;

// An object hit by a snap and the place on it, in its own coordinates.
struct TSnapTarget {
  TLink* object = nullptr;
  Vector2D local{0, 0};
};

class TSnapTargetFinder {
public:
  virtual ~TSnapTargetFinder() = default;
  // Whether the snapper follows a drag.
  virtual bool DragInProgress() const = 0;
  // The target near the world point other than the dragged object, and its world position.
  virtual bool FindSnapTarget(const Vector2D& near, Vector2D& world, TSnapTarget& target, TLink* dragged) = 0;
  // When snapping is on: connects the dragged point to the target's object
  // and gives the two position equations; answers whether it did.
  virtual bool SnapObject(const TSnapTarget& target, Str255& textX, Str255& textY) = 0;
  // Gives the point's x and y the equations as formulas of dimension length.
  virtual void SetPositionEquations(TPoint* point, const Str255& textX, const Str255& textY) = 0;
  // Leaves the object out of the targets until the drag ends.
  virtual void ExcludeTarget(TLink* object) = 0;
};
