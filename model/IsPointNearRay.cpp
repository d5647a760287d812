#include "IsPointNearRay.h"

#include <algorithm>
#include <cstdlib>

bool IsPointNearRay(ZN_CPoint offset, ZN_CPoint direction) {
  if (direction.v == 0) return std::abs(offset.v) < 6;
  if (direction.h == 0) return std::abs(offset.h) < 6;
  const double h = offset.h, v = offset.v, dh = direction.h, dv = direction.v;
  // Each distance is measured along one axis and truncated toward zero.
  const auto across = static_cast<long>(h / dh * dv - v), along = static_cast<long>(dh * (v / dv) - h);
  return std::min(std::labs(across), std::labs(along)) < 5;
}
