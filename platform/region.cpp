// Regions: rectangles, ellipses, rounded rectangles and polygons, combined
// and tested in device coordinates.
#include <QPainterPath>
#include <QPolygon>

#include "gdi_internal.h"

namespace platform {
namespace {

// Normalises the corners so either order works, keeping the far edges exclusive. For example,
// Box(10, 20, 0, 5) is the 10 by 15 rectangle at (0, 5).
QRect Box(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QSize(std::abs(right - left), std::abs(bottom - top)));
}

// Wraps the Qt region in a newly allocated Region object, whose pointer is the handle given to the
// caller.
HRGN Make(QRegion region) {
  auto* r = new Region;
  r->region = std::move(region);
  return r;
}

// Guards the handle-taking calls below against null handles and against other GDI objects passed
// where a region is expected.
bool IsRegion(HRGN r) { return r && r->kind == GdiObject::Kind::Region; }

}  // namespace

namespace internal {

// Gives the rest of the layer direct access to the region with no kind check, so the handle must
// already be known to be a region.
QRegion& RegionOf(HRGN region) { return region->region; }

// Maps a region to the Windows complexity codes: empty, exactly one rectangle, or more.
int RegionComplexity(const QRegion& region) {
  if (region.isEmpty()) return NULLREGION;
  return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace internal

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return Make(QRegion(Box(left, top, right, bottom))); }

HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return Make(QRegion(Box(left, top, right, bottom), QRegion::Ellipse));
}

HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  QPainterPath path;
  // The width and height are the diameters of the corner ellipse, halved into Qt's radii. The
  // rounded path is then flattened into a polygon for QRegion.
  path.addRoundedRect(QRectF(Box(left, top, right, bottom)), width / 2.0, height / 2.0);
  return Make(QRegion(path.toFillPolygon().toPolygon()));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 0) return nullptr;
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  // Fewer than three points still yields a valid handle to an empty region, while null points or a
  // negative count yield no handle.
  return Make(count < 3 ? QRegion() : QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
  // b is only required by the modes that read it; RGN_COPY ignores it.
  if (!IsRegion(destination) || !IsRegion(a) || (mode != RGN_COPY && !IsRegion(b))) return ERROR;
  // Building into a temporary lets destination be the same handle as a or b.
  QRegion result;
  switch (mode) {
    case RGN_AND: result = a->region & b->region; break;
    case RGN_OR: result = a->region | b->region; break;
    case RGN_XOR: result = a->region ^ b->region; break;
    case RGN_DIFF: result = a->region - b->region; break;
    case RGN_COPY: result = a->region; break;
    default: return ERROR;
  }
  destination->region = result;
  return internal::RegionComplexity(result);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  if (!IsRegion(region)) return FALSE;
  region->region = QRegion(Box(left, top, right, bottom));
  return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy) {
  if (!IsRegion(region)) return ERROR;
  region->region.translate(dx, dy);
  // Answers the complexity after the move, which translation leaves unchanged.
  return internal::RegionComplexity(region->region);
}

BOOL PtInRegion(HRGN region, int x, int y) { return IsRegion(region) && region->region.contains(QPoint(x, y)); }

BOOL RectInRegion(HRGN region, const RECT* r) {
  return IsRegion(region) && r && region->region.intersects(Box(r->left, r->top, r->right, r->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) { return IsRegion(a) && IsRegion(b) && a->region == b->region; }

int GetRgnBox(HRGN region, RECT* box) {
  if (!IsRegion(region) || !box) return ERROR;
  QRect r = region->region.boundingRect();
  *box = region->region.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return internal::RegionComplexity(region->region);
}

}  // namespace platform
