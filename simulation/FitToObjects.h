// Fits the world view's drawing to its window: the scale and offsets that
// show the bounds of every drawn object (and the origin) in 90 % of the view.
#pragma once

#include <cstdint>

struct WorldBounds {
  double left = 0, top = 0, right = 0, bottom = 0;  // world units, y upward
};

// What fitting asks of the main world view.
class TFitView {
public:
  virtual int32_t CountDrawnObjects() = 0;
  // Objects counted from 1 in drawing order; only objects with a non-zero flag word take part.
  virtual bool HasFlags(int32_t index) = 0;
  virtual WorldBounds BoundsOf(int32_t index) = 0;
  virtual int32_t PixelWidth() = 0;
  virtual int32_t PixelHeight() = 0;
  // Sets the transform's scale, offsets and rotation, recomputes it and redraws.
  virtual void SetTransform(double scale, double horizontal, double vertical, double rotation) = 0;

protected:
  ~TFitView() = default;
};

// Leaves the view as it is when the objects have no extent or the view has no pixels.
void FitToObjects(TFitView& view);
