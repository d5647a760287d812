#include "TPointTable.h"

#include <cmath>

namespace {

// A vertex seen from the probe: the sector code (bit 0 above the probe's
// line, then the octant pair) and the distances along each axis.
struct SectorVertex {
  int code;
  double ax, ay;
};

SectorVertex ClassifyAroundProbe(const Vector2D& v, const Vector2D& p) {
  const double dx = v.x - p.x, dy = v.y - p.y, ax = std::fabs(dx), ay = std::fabs(dy);
  int code = dy > 0 ? 1 : 0;
  if (dx >= 0) code += ay <= ax ? 0 : 2;
  else code += ay > ax ? 4 : 6;
  return {code, ax, ay};
}

// Whether the edge crosses the horizontal ray from the probe to the right.
bool EdgeCrossesProbeRay(const SectorVertex& a, const SectorVertex& b) {
  const int s = a.code + b.code;
  if (s % 2 == 0) return false;
  if (s < 7) return true;
  if (s > 7) return false;
  const SectorVertex& r = a.code < b.code ? a : b;
  const SectorVertex& l = a.code < b.code ? b : a;
  return r.ax * l.ay > r.ay * l.ax;
}

}  // namespace

int16_t PolygonContainsPoint(const Vector2D* points, int32_t count, const Vector2D& point) {
  if (count < 3) return 0;
  int crossings = 0;
  SectorVertex previous = ClassifyAroundProbe(points[count - 1], point);
  for (int32_t i = 0; i < count; ++i) {
    const SectorVertex current = ClassifyAroundProbe(points[i], point);
    if (EdgeCrossesProbeRay(previous, current)) ++crossings;
    previous = current;
  }
  return static_cast<int16_t>(crossings % 2);
}

int16_t TPointTable::ContainsPoint(const Vector2D& point) const {
  const std::vector<Vector2D> points = Points();
  return PolygonContainsPoint(points.data(), static_cast<int32_t>(points.size()), point);
}

std::vector<Vector2D> TPointTable::Points() const {
  std::vector<Vector2D> points;
  const int16_t rows = CountRows();
  points.reserve(rows > 0 ? static_cast<size_t>(rows) : 0);
  for (int16_t i = 1; i <= rows; ++i) points.push_back(GetRow(i));
  return points;
}

void TPointTable::SetPoints(const std::vector<Vector2D>& points) {
  DeleteRows(1, CountRows());
  for (const Vector2D& p : points) AppendPoint(p);
}
