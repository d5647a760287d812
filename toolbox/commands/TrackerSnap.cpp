/*
 * Stateless helpers. They map the world's snap setting to a hold delay and a press snap mode, turn
 * mouse points into world vectors, round points to the grid in world axes or in the grid's frame,
 * and round integer points down to a pixel step.
 */
#include "TrackerSnap.h"

#include <algorithm>
#include <climits>
#include <cmath>

int32_t HoldDelayForSnapSetting(int16_t setting) {
  switch (setting) {
    case 0: return kNeverSwitch;
    case 1: return 0;
    default: return kHoldSwitchTicks;
  }
}

int8_t PressSnapMode(int16_t setting) { return setting == 1 ? 1 : 2; }

Vector2D MouseToFramePoint(const Transform2D& frame, LongPoint mouse) {
  // v is negated, so a larger mouse v gives a smaller y before the frame is applied.
  return ApplyTransformToVector(frame, {static_cast<double>(mouse.h), -static_cast<double>(mouse.v)});
}

double UsableGridSpacing(double spacing) { return std::isfinite(spacing) && spacing > 0 ? spacing : 0; }

Vector2D RoundToGrid(const Vector2D& point, double spacing) {
  const double step = UsableGridSpacing(spacing);
  if (step == 0) return point;
  // Example: spacing 10 turns (14, -26) into (10, -30).
  return {std::round(point.x / step) * step, std::round(point.y / step) * step};
}

Vector2D RoundToGridFrame(const Vector2D& point, double spacing, const Transform2D& gridFrame) {
  const Vector2D local = ApplyTransformToVector(gridFrame.Inverse(), point);
  return ApplyTransformToVector(gridFrame, RoundToGrid(local, spacing));
}

namespace {

// C++ % truncates toward zero, so a negative remainder needs one more step down. Value -7 with
// step 4 has remainder -3 and gives -7 + 3 - 4 = -8; value 7 gives 7 - 3 = 4.
int32_t FloorToStep(int32_t value, int32_t step) {
  const int64_t remainder = value % step;
  // The 64-bit arithmetic and the clamp keep values near INT32_MIN in range: INT32_MIN + 1 with
  // step 4 would go below it.
  return static_cast<int32_t>(std::max<int64_t>(remainder < 0 ? value - remainder - step : value - remainder, INT32_MIN));
}

}  // namespace

LongPoint RoundDownToStep(LongPoint point, int16_t step) {
  if (step <= 1) return point;
  return {FloorToStep(point.h, step), FloorToStep(point.v, step)};
}
