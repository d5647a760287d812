/*
 * Measures the perpendicular distance from the point to the line as the cross product divided by
 * the direction's length.
 */
#include "RayGeometry.h"

#include <cmath>

bool IsPointNearRay(ZN_CPoint point, ZN_CPoint direction) {
  const double px = point.h, py = point.v, dx = direction.h, dy = direction.v;
  const double length = std::hypot(dx, dy);
  if (length == 0) return std::hypot(px, py) <= kNearRayPixels;
  return std::fabs(px * dy - py * dx) / length <= kNearRayPixels;
}
