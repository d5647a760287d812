/*
 * Grows the box to hold a point; the first point sets all four edges.
 */
#include "TImportBounds.h"

#include <algorithm>

void TImportBounds::Include(const double& h, const double& v) {
  if (!set) {
    top = bottom = v;
    left = right = h;
    set = 1;
    return;
  }
  top = std::max(top, v);
  bottom = std::min(bottom, v);
  left = std::min(left, h);
  right = std::max(right, h);
}
