/*
 * Implements the shared hot-point-or-grid snap and the anchor frame setup.
 */
#include "TrackerSteps.h"

Vector2D SnapToHotPointOrGrid(TTracker& tracker, const Vector2D& point, int16_t skipHotPoints, bool& onHotPoint) {
  Vector2D snapped = point;
  // Hot points are tried on a copy, so the grid rounds the original point.
  onHotPoint = !skipHotPoints && tracker.SnapToHotPoint(snapped, 0);
  return onHotPoint ? snapped : tracker.SnapToGrid(point);
}

void AnchorFrame::Set(const Vector2D& origin, double angle) {
  frame = MakeRotationFrame({origin.x, origin.y, angle});
  // The inverse is computed once, here.
  inverse = frame.Inverse();
}
