/*
 * Stores a new drag target and reports whether the driver's request changed.
 */
#include "TDragDriver.h"

bool TDragDriver::SetTarget(const Vector2D& point) {
  if (IsSameTarget(point)) return false;
  fTarget = point;
  return TargetChanged(point);
}

bool TDragDriver::TargetChanged(const Vector2D& point) {
  fTarget = point;
  return true;
}
