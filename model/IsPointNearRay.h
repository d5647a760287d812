// The near-a-line test of the hit tests of constraints, lines, polygons and
// slots: whether a screen offset lies within 5 units of the infinite line
// through the origin along a direction. Callers bound the segment themselves.
#pragma once

#include "ZN_CRect.h"

// The band of the hit tests: how far from a line a hit may lie, in screen units.
inline constexpr int16_t kHitBand = 5;

bool IsPointNearRay(ZN_CPoint offset, ZN_CPoint direction);
