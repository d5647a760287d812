/*
 * Places a dragged point on a mass's hot point or at the mouse, then zeroes near-zero coordinates.
 * At the end of the drag it asks the snapper for position formulas.
 */
#include "PointDragStep.h"

#include "Numerics.h"
#include "TLink.h"

bool BeginPointDrag(TDraggedPoint& point, const HotPoint* hot, const Vector2D& mouse, TDragWorld& world) {
  if (hot && hot->owner && hot->owner->IsMass()) {
    point.AttachToBody(hot->owner);
    point.SetPose({hot->position.x, hot->position.y, 0.0});
  } else {
    point.SetPose({mouse.x, mouse.y, 0.0});
    world.AttachPoint(point);
  }
  // With a grid spacing of 10 the tolerance is 0.1, so a coordinate of 0.05 becomes 0.
  const double tolerance = world.GridSpacing() * 0.01;
  Vector2D position = point.GetPosition();
  bool changed = false;
  for (double* coordinate : {&position.x, &position.y}) {
    // Exact zeros are skipped, so SetPosition runs only on a real change.
    if (*coordinate != 0 && NearlyEqual(*coordinate, 0.0, tolerance)) {
      *coordinate = 0;
      changed = true;
    }
  }
  if (changed) point.SetPosition(position);
  return true;
}

void EndPointDrag(TDraggedPoint& point, const HotPoint* hot, THotPointSnapper* snapper) {
  // Nothing happens without both a snapper and a hot point, or when SnapObject declines.
  if (!snapper || !hot) return;
  Str255 xText, yText;
  if (!snapper->SnapObject(*hot, xText, yText)) return;
  uint32_t xCode = 0, yCode = 0;
  point.GetPositionCodes(xCode, yCode);
  snapper->SetPositionEquations(point, xText, yText, xCode, yCode);
}
