/*
 * Unions the bounds of the flagged drawn objects with the origin, then scales and centres that box
 * in the view.
 */
#include "FitToObjects.h"

#include <algorithm>

void FitToObjects(TFitView& view) {
  WorldBounds box;  // starts at the origin, so the origin stays in view
  for (int32_t i = view.CountDrawnObjects(); i >= 1; --i) {
    if (!view.HasFlags(i)) continue;
    const WorldBounds b = view.BoundsOf(i);
    box.left = std::min(box.left, b.left);
    box.right = std::max(box.right, b.right);
    box.top = std::max(box.top, b.top);
    box.bottom = std::min(box.bottom, b.bottom);
  }
  const double width = box.right - box.left, height = box.top - box.bottom;
  const int32_t pixelsWide = view.PixelWidth(), pixelsHigh = view.PixelHeight();
  if (!(width > 0 && height > 0 && pixelsWide > 0 && pixelsHigh > 0)) return;
  // Example: a 400 by 300 pixel view and a box 10 wide and 5 high give 0.9 times min(40, 60), a
  // scale of 36.
  const double scale = 0.9 * std::min(pixelsWide / width, pixelsHigh / height);
  // Halving uses integer division, so a 401-pixel width centres on 200.
  const double horizontal = (pixelsWide / 2) - (box.left + box.right) * scale / 2;
  const double vertical = -(pixelsHigh / 2) - (box.bottom + box.top) * scale / 2;
  view.SetTransform(scale, horizontal, vertical, 0.0);
}
