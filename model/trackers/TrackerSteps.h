// Steps that the model's trackers share: the hot-point-then-grid snap of a
// tracked point and the anchor frame that creation and resizing work in.
#pragma once

#include <cstdint>

#include "TTracker.h"
#include "Transform2D.h"

// The point moved onto a hot point near it unless hot points are skipped;
// otherwise rounded to the tracker's grid. `onHotPoint` tells which.
Vector2D SnapToHotPointOrGrid(TTracker& tracker, const Vector2D& point, int16_t skipHotPoints, bool& onHotPoint);

// A frame with its origin at an anchor and its inverse.
struct AnchorFrame {
  Transform2D frame = gIdentityTransform;
  Transform2D inverse = gIdentityTransform;
  // Origin at the point, turned by the angle.
  void Set(const Vector2D& origin, double angle);
};
