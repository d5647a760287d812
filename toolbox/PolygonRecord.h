// Polygons recorded from lines drawn while a polygon is open: points in 32-bit
// coordinates and their bounding box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZN_CRect.h"
#include "platform/windef.h"

struct PolygonRecord {
  static constexpr int16_t kHeaderSize = 12, kPointSize = 8;

  int16_t polySize = kHeaderSize;  // 12 + 8 per point
  ZN_CRect polyBBox{0, 0, 0, 0};
  std::vector<platform::POINT> points;

  int GetSize() const { return static_cast<int>(points.size()); }
  void SetSize(int count);
  void Reserve(int count) { points.reserve(static_cast<std::size_t>(count)); }
  // (0, 0) outside 0 <= i < count.
  platform::POINT GetPoint(int i) const;
  void SetPoint(int i, platform::POINT p);
  void Append(platform::POINT p);
  // The box from (0, 0, 0, 0) widened to every point.
  void SetBounds();
};
using PolyHandle = PolygonRecord**;

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv);
void SetPolyPoint(PolyHandle poly, int i, platform::POINT p);
