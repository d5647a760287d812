// Screen-space tests of a point against a line through an origin, shared by
// the lines, polygon edges and linear constraints that are hit-tested on the
// screen.
#pragma once

#include "ZN_CRect.h"

// Pixels within which a point counts as on the line.
inline constexpr double kNearRayPixels = 5.0;

// Whether the point (relative to the ray's start) lies within 5 units of the
// line through the origin in the direction; a zero direction holds only
// points within 5 units of the origin.
bool IsPointNearRay(ZN_CPoint point, ZN_CPoint direction);
