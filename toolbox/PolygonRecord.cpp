/*
 * Keeps a polygon's point list and its polySize field in step, recomputing polySize as 12 plus 8
 * per point on each resize or append. Out-of-range point reads give (0, 0) and writes do nothing.
 * The free functions ignore a null handle.
 */
#include "PolygonRecord.h"

#include <algorithm>

#include "ZNException.h"

void PolygonRecord::SetSize(int count) {
  points.resize(static_cast<size_t>(std::max(count, 0)));
  // Example: three points give 12 + 24 = 36. A negative count empties the list.
  polySize = static_cast<int16_t>(kHeaderSize + kPointSize * points.size());
}

platform::POINT PolygonRecord::GetPoint(int i) const {
  return i >= 0 && i < GetSize() ? points[static_cast<size_t>(i)] : platform::POINT{};
}

void PolygonRecord::SetPoint(int i, platform::POINT p) {
  if (i >= 0 && i < GetSize()) points[static_cast<size_t>(i)] = p;
}

void PolygonRecord::Append(platform::POINT p) {
  try {
    points.push_back(p);
  } catch (const std::bad_alloc&) {
    Failure(-108, 0);
  }
  polySize = static_cast<int16_t>(kHeaderSize + kPointSize * points.size());
}

void PolygonRecord::SetBounds() {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  for (const platform::POINT& p : points) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  polyBBox = ZN_CRect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                      static_cast<int16_t>(right)};
}

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
  if (!poly) return;
  // The box moves by the same offset rather than being recomputed.
  for (platform::POINT& p : (*poly)->points) p.x += dh, p.y += dv;
  (*poly)->polyBBox += ZN_CPoint(dh, dv);
}

void SetPolyPoint(PolyHandle poly, int i, platform::POINT p) {
  if (poly) (*poly)->SetPoint(i, p);
}
