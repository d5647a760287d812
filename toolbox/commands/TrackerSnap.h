// The arithmetic of trackers: press-and-hold delays, mouse points into world
// points, rounding to the grid and to the pixel step.
#pragma once

#include <cstdint>

#include "LongRect.h"
#include "Transform2D.h"

// Ticks of holding before the snap mode switches: never (32767) for the
// world's snap setting 0, at once for 1, 20 for 2.
inline constexpr int32_t kNeverSwitch = 32767, kHoldSwitchTicks = 20;
int32_t HoldDelayForSnapSetting(int16_t setting);
// The snap mode shown at the press: 1 for setting 1, else 2.
int8_t PressSnapMode(int16_t setting);

// The mouse point (h, v), taken as (h, -v), through the frame.
Vector2D MouseToFramePoint(const Transform2D& frame, LongPoint mouse);

// The spacing when it is positive and finite, else 0 (no grid).
double UsableGridSpacing(double spacing);
// Each coordinate rounded to the nearest multiple of the spacing; a spacing
// that is not positive and finite leaves the point as it is.
Vector2D RoundToGrid(const Vector2D& point, double spacing);
// Rounded in the grid's frame: taken into the frame, rounded, brought back.
Vector2D RoundToGridFrame(const Vector2D& point, double spacing, const Transform2D& gridFrame);
// Each coordinate rounded down to a multiple of the step when it exceeds 1.
LongPoint RoundDownToStep(LongPoint point, int16_t step);
