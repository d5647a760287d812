// Drawing into device contexts: lines and shapes (QPainter, mixed into the
// surface by the ROP2 mode), block transfers with ternary raster operations
// evaluated per pixel, pixels, text and icons.
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "gdi_internal.h"
#include "window_internal.h"

namespace platform {
namespace {

// The state of one drawing call: the surface, the logical-to-device transform and the device clip,
// built by Open.
struct Target {
  HDC hdc;
  QImage* surface;
  QTransform transform;
  QRegion clip;  // device coordinates, inside the surface
};

// Null when the context has no surface. The clip is the surface rectangle cut by the context's
// clip and by the paint area when either is set, and every drawing path clips against it.
std::optional<Target> Open(HDC hdc) {
  QImage* s = internal::Surface(hdc);
  if (!s) return std::nullopt;
  QRegion clip(s->rect());
  if (hdc->state.clip) clip &= *hdc->state.clip;
  if (hdc->paintArea) clip &= *hdc->paintArea;
  return Target{hdc, s, internal::LogicalToDevice(hdc->state), clip};
}

// Only a memory context can be monochrome, and the answer comes from its selected bitmap.
bool MonochromeSurface(HDC hdc) { return hdc->kind == DeviceContext::Kind::Memory && hdc->bitmap->monochrome; }

// A monochrome bitmap holds black and white only: colours drawn into it go to the nearer.
void Threshold(QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Gray at 128 or above becomes opaque white, and anything darker opaque black.
    for (int x = area.left(); x <= area.right(); ++x) line[x] = qGray(line[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
  }
}

// Runs after each change: it thresholds a monochrome bitmap and pushes a window context's area to
// the screen. The area is first cut to the surface, and nothing happens when it is empty.
void Finish(const Target& t, const QRect& deviceRect) {
  QRect r = deviceRect & t.surface->rect();
  if (r.isEmpty()) return;
  if (MonochromeSurface(t.hdc)) Threshold(*t.surface, r);
  if (t.hdc->kind == DeviceContext::Kind::Window) internal::ShowOnScreen(t.hdc->window, r);
}

// A ternary raster operation: bit i of `rop` gives the result for pattern,
// source and destination bits (i >> 2, i >> 1, i) & 1, applied to every bit.
uint32_t Rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // With rop 0xCC, bits 2, 3, 6 and 7 are all terms with the source bit, so the result is the
  // source; 0xF0 gives the pattern and 0x55 the inverted destination. The mask drops the alpha
  // bits that ~ sets.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((rop >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r & 0xFFFFFF;
}

// The ternary operation that mixes a pen or brush colour as the ROP2 mode does.
uint8_t Rop2AsRop3(int rop2) {
  // ROP2 codes run from 1 to 16. A code of 13 gives table 12 (0b1100), whose result is the pen;
  // the loop maps the pen to the pattern bit and ignores the source, giving 0xF0.
  unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;  // bit (pen << 1 | destination)
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((table >> (((i >> 2) & 1) << 1 | (i & 1))) & 1) r |= static_cast<uint8_t>(1 << i);
  return r;
}

// True when flipping the source bit can change the result. The rop is compared with itself shifted
// by the source stride (2) at the bits where s is 0 (0x33): for 0xF0, (0x3C ^ 0xF0) & 0x33 is 0.
// UsesPattern does the same with stride 4 and mask 0x0F.
bool UsesSource(uint8_t rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
bool UsesPattern(uint8_t rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }

// The tile of a patterned or hatched brush in the context's colours
// (transparent pixels leave the surface alone); null for a solid brush.
QImage BrushTile(const Brush& b, const DCState& s) {
  if (b.style == BS_PATTERN) {
    // A colour pattern is used as it is. In a monochrome one, a non-black pixel takes the back
    // colour and a black pixel the text colour.
    if (!b.monochrome) return b.pattern;
    QImage tile = b.pattern.copy();
    QRgb fore = internal::ToQColor(s.textColour).rgb(), back = internal::ToQColor(s.bkColour).rgb();
    for (int y = 0; y < tile.height(); ++y)
      for (int x = 0; x < tile.width(); ++x) tile.setPixel(x, y, (tile.pixel(x, y) & 0xFFFFFF) ? back : fore);
    return tile;
  }
  if (b.style != BS_HATCHED) return QImage();
  QImage tile(8, 8, QImage::Format_ARGB32);
  QRgb line = internal::ToQColor(b.colour).rgb();
  // In transparent mode the gaps are 0, that is alpha 0, so they leave the surface alone.
  QRgb back = s.bkMode == OPAQUE ? internal::ToQColor(s.bkColour).rgb() : 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // h is the top row, v the left column, f the main diagonal and d the other diagonal; any
      // hatch not named here gets both diagonals.
      bool h = y == 0, v = x == 0, f = x == y, d = x + y == 7;
      bool on = b.hatch == HS_HORIZONTAL ? h
                : b.hatch == HS_VERTICAL ? v
                : b.hatch == HS_FDIAGONAL ? f
                : b.hatch == HS_BDIAGONAL ? d
                : b.hatch == HS_CROSS ? h || v
                                      : f || d;
      tile.setPixel(x, y, on ? line : back);
    }
  return tile;
}

// A modulo that is never negative: Wrap(-3, 8) is 5.
int Wrap(int v, int n) { return ((v % n) + n) % n; }

// Mixes a brush, a source image and the surface by a ternary operation over a device area.
void Blend(const Target& t, const QRegion& area, const Brush* brush, const QImage* source, QPoint sourceOrigin,
           uint8_t rop) {
  // A null brush under an operation that reads the pattern draws nothing.
  if (brush && brush->style == BS_NULL && UsesPattern(rop)) return;
  const DCState& s = t.hdc->state;
  QImage tile = brush ? BrushTile(*brush, s) : QImage();
  // Every value here is a QRgb without its alpha: the operation works bit by bit.
  uint32_t solid = brush ? internal::ToQColor(brush->colour).rgb() & 0xFFFFFF : 0;
  QRegion drawn = area & t.clip;
  for (const QRect& r : drawn) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(t.surface->scanLine(y));
      for (int x = r.left(); x <= r.right(); ++x) {
        uint32_t p = solid;
        if (!tile.isNull()) {
          // The tile is anchored at the brush origin in device pixels. A transparent tile pixel
          // skips the pixel entirely, so the source is not applied there either.
          QRgb c = tile.pixel(Wrap(x - s.brushOrigin.x, tile.width()), Wrap(y - s.brushOrigin.y, tile.height()));
          if (qAlpha(c) == 0) continue;
          p = c & 0xFFFFFF;
        }
        uint32_t src = source ? source->pixel(x - sourceOrigin.x(), y - sourceOrigin.y()) & 0xFFFFFF : 0;
        // The result is always opaque.
        line[x] = 0xFF000000 | Rop3(rop, p, src, line[x] & 0xFFFFFF);
      }
    }
  }
  Finish(t, drawn.boundingRect());
}

QPen QtPen(const Pen& pen, COLORREF colour, bool styled) {
  QPen q{internal::ToQColor(colour)};
  bool thin = pen.width <= 1;
  // A width of 0 or 1 becomes Qt's zero-width cosmetic pen with flat caps; wider pens get round
  // caps and joins. Only thin pens are dashed.
  q.setWidth(thin ? 0 : pen.width);
  q.setCapStyle(thin ? Qt::FlatCap : Qt::RoundCap);
  q.setJoinStyle(thin ? Qt::MiterJoin : Qt::RoundJoin);
  if (!thin || !styled) return q;
  switch (pen.style) {
    case PS_DASH: q.setDashPattern({18, 6}); break;
    case PS_DOT: q.setDashPattern({3, 3}); break;
    case PS_DASHDOT: q.setDashPattern({9, 6, 3, 6}); break;
    case PS_DASHDOTDOT: q.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
  }
  return q;
}

bool Styled(const Pen& pen) { return pen.width <= 1 && pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT; }

// Copies the drawn pixels of a scratch image into the surface by a ternary operation.
void Mix(const Target& t, const QImage& scratch, QPoint origin, uint8_t rop) {
  // Only scratch pixels with nonzero alpha, the ones the painter touched, are mixed, and the
  // source input is 0.
  QRegion drawn = t.clip & QRect(origin, scratch.size());
  for (const QRect& r : drawn)
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(t.surface->scanLine(y));
      auto* from = reinterpret_cast<const QRgb*>(scratch.constScanLine(y - origin.y()));
      for (int x = r.left(); x <= r.right(); ++x) {
        QRgb c = from[x - origin.x()];
        if (qAlpha(c) == 0) continue;
        line[x] = 0xFF000000 | Rop3(rop, c & 0xFFFFFF, 0, line[x] & 0xFFFFFF);
      }
    }
}

// Draws a figure with the selected pen (outline) and brush (inside) as asked,
// mixed into the surface by the ROP2 mode.
BOOL DrawFigure(HDC hdc, bool withPen, bool withBrush, const QRectF& logicalBounds,
                const std::function<void(QPainter&)>& draw) {
  auto t = Open(hdc);
  if (!t) return FALSE;
  const DCState& s = hdc->state;
  // PS_NULL pens and BS_NULL brushes count as absent. With neither present, or under R2_NOP, the
  // call succeeds without drawing.
  const Pen* pen = withPen && s.pen && s.pen->style != PS_NULL ? s.pen : nullptr;
  const Brush* brush = withBrush ? internal::ResolveBrush(s.brush) : nullptr;
  if (brush && brush->style == BS_NULL) brush = nullptr;
  if ((!pen && !brush) || s.rop2 == R2_NOP) return TRUE;
  // The pen width plus two pixels leaves room for wide outlines and rounding beyond the figure's
  // box.
  int margin = (pen ? pen->width : 0) + 2;
  QRect bounds =
      t->transform.mapRect(logicalBounds.normalized()).toAlignedRect().adjusted(-margin, -margin, margin, margin) &
      t->clip.boundingRect();
  if (bounds.isEmpty()) return TRUE;
  // R2_COPYPEN paints straight onto the clipped surface. Other modes draw into a transparent
  // scratch image of the bounds, shifted so that the bounds' top-left is its origin, and Mix then
  // combines it by the mode.
  bool copy = s.rop2 == R2_COPYPEN;
  QImage scratch;
  QPainter p;
  QTransform transform = t->transform;
  QPoint deviceOrigin(0, 0);
  if (copy) {
    p.begin(t->surface);
    p.setClipRegion(t->clip);
  } else {
    scratch = QImage(bounds.size(), QImage::Format_ARGB32);
    scratch.fill(0);
    p.begin(&scratch);
    deviceOrigin = bounds.topLeft();
    transform = transform * QTransform::fromTranslate(-bounds.x(), -bounds.y());
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setTransform(transform);
  // Opaque styled lines take two passes: an undashed line in the back colour, then the dashed pen
  // over it.
  if (pen && Styled(*pen) && s.bkMode == OPAQUE) {  // the gaps of styled lines show the back colour
    p.setPen(QtPen(*pen, s.bkColour, false));
    p.setBrush(Qt::NoBrush);
    draw(p);
  }
  p.setPen(pen ? QtPen(*pen, pen->colour, true) : QPen(Qt::NoPen));
  if (brush) {
    QImage tile = BrushTile(*brush, s);
    p.setBrush(tile.isNull() ? QBrush(internal::ToQColor(brush->colour)) : QBrush(tile));
    // The brush origin is in device pixels: it is shifted by the scratch offset and mapped back
    // through the inverse transform into the painter's coordinates.
    QPointF anchor(s.brushOrigin.x - deviceOrigin.x(), s.brushOrigin.y - deviceOrigin.y());
    p.setBrushOrigin(transform.inverted().map(anchor));
  } else {
    p.setBrush(Qt::NoBrush);
  }
  draw(p);
  p.end();
  if (!copy) Mix(*t, scratch, deviceOrigin, Rop2AsRop3(s.rop2));
  Finish(*t, bounds);
  return TRUE;
}

// round(i * d / steps), halves away from zero, so a line's pixels are the same drawn either way.
int64_t RoundedStep(int64_t i, int64_t d, int64_t steps) {
  // 128-bit arithmetic keeps 2·i·d from overflowing. With i 1, d 3 and steps 2, twice is 6 and q =
  // (6 + 2) / 4 = 2, rounding 1.5 up; with d -3 the answer is -2.
  const __int128 twice = static_cast<__int128>(2) * i * d;
  const __int128 q = ((twice < 0 ? -twice : twice) + steps) / (static_cast<__int128>(2) * steps);
  return static_cast<int64_t>(twice < 0 ? -q : q);
}

// Narrows [first, last] to the steps at which a line's coordinate (from
// `from`, moving d over `steps`) can lie in [low, high], so that a line
// reaching far outside is not walked pixel by pixel.
void NarrowSteps(int64_t from, int64_t d, int64_t steps, int64_t low, int64_t high, int64_t& first, int64_t& last) {
  // A segment with no movement on this axis is either wholly inside or wholly outside; last =
  // first - 1 empties the range.
  if (d == 0) {
    if (from < low || from > high) last = first - 1;
    return;
  }
  const double limit = static_cast<double>(steps);
  // Solves from + i·d/steps for i at one pixel beyond each bound, and floor and ceil widen the
  // range, so rounding cannot lose an edge pixel. The caller checks every pixel again.
  double a = static_cast<double>(low - 1 - from) * limit / static_cast<double>(d);
  double b = static_cast<double>(high + 1 - from) * limit / static_cast<double>(d);
  if (a > b) std::swap(a, b);
  // The values are clamped to [-1, steps] before the conversion, so a huge ratio cannot overflow
  // int64.
  first = std::max(first, static_cast<int64_t>(std::floor(std::clamp(a, -1.0, limit))));
  last = std::min(last, static_cast<int64_t>(std::ceil(std::clamp(b, -1.0, limit))));
}

// Whether pixel i of a dashed line is on (the pattern's even entries are dashes, odd ones gaps).
bool DashOn(const QList<qreal>& pattern, qreal period, int64_t i) {
  qreal at = std::fmod(static_cast<qreal>(i), period);
  for (qsizetype k = 0; k < pattern.size(); ++k) {
    if (at < pattern[k]) return k % 2 == 0;
    at -= pattern[k];
  }
  return false;
}

// Draws a line through the points with the painter's pen as the window system
// does: a thin pen's segments each from its first pixel up to, not including,
// its last, its dashes running on along the whole line, so no pixel is drawn
// twice and every segment ends where the next begins; wide pens as Qt draws them.
void DrawPenLine(QPainter& p, const QPolygon& points) {
  const QPen pen = p.pen();
  if (pen.style() == Qt::NoPen) return;
  // Wide pens are drawn by Qt.
  if (pen.width() > 0) {
    p.drawPolyline(points);
    return;
  }
  const bool dashed = pen.style() == Qt::CustomDashLine;
  const QList<qreal> pattern = dashed ? pen.dashPattern() : QList<qreal>();
  qreal period = 0;
  for (qreal length : pattern) period += length;
  const QRect area(0, 0, p.device()->width(), p.device()->height());
  QPolygon pixels;
  int64_t along = 0;  // the index along the whole line of the segment's first pixel
  for (qsizetype k = 0; k + 1 < points.size(); ++k) {
    // The endpoints are mapped to device pixels first so that the stepping happens in pixels; the
    // transform is reset before the points are drawn.
    const QPoint a = p.transform().map(points[k]), b = p.transform().map(points[k + 1]);
    const int64_t dx = int64_t{b.x()} - a.x(), dy = int64_t{b.y()} - a.y();
    // One pixel per step along the longer axis. Step i runs up to steps - 1, so the end point is
    // left out: (0,0) to (4,2) gives (0,0), (1,1), (2,1) and (3,2). A zero-length segment draws
    // nothing.
    const int64_t steps = std::max(std::abs(dx), std::abs(dy));
    int64_t first = 0, last = steps - 1;
    NarrowSteps(a.x(), dx, steps, area.left(), area.right(), first, last);
    NarrowSteps(a.y(), dy, steps, area.top(), area.bottom(), first, last);
    for (int64_t i = first; i <= last; ++i) {
      const QPoint pixel(static_cast<int>(a.x() + RoundedStep(i, dx, steps)),
                         static_cast<int>(a.y() + RoundedStep(i, dy, steps)));
      // The narrowed range is approximate, so each pixel is checked against the area again. `along
      // + i` carries the dash pattern on across segments.
      if (area.contains(pixel) && (!dashed || DashOn(pattern, period, along + i))) pixels << pixel;
    }
    along += steps;
  }
  p.save();
  p.resetTransform();
  // The pixels are drawn as plain points in the pen's colour, since the dashes were already chosen
  // above.
  p.setPen(QPen(pen.color(), 0));
  p.drawPoints(pixels);
  p.restore();
}

// Right and bottom are exclusive, as in Windows: (0,0,10,5) gives QRect(0,0,9,4), whose thin
// outline covers columns 0 through 9. Reversed corners are swapped, and a degenerate size becomes
// 0.
QRect InclusiveRect(int left, int top, int right, int bottom) {
  int l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom), b = std::max(top, bottom);
  return QRect(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1));
}

QRectF Bounds(int left, int top, int right, int bottom) { return QRectF(QPointF(left, top), QPointF(right, bottom)); }

// Qt angles (sixteenths of a degree, counter-clockwise) of the radials through two points.
std::pair<int, int> ArcAngles(const QRect& box, int xs, int ys, int xe, int ye) {
  // y is negated because device y grows downward while Qt's angles run counter-clockwise. The span
  // is brought into (0, 360], so equal points give a full circle; a start to the right of the
  // centre and an end above it give a start of 0 and a span of 1440.
  QPointF c = QRectF(box).center();
  auto angle = [&](int x, int y) { return std::atan2(-(y - c.y()), x - c.x()) * 180.0 / std::numbers::pi; };
  double a0 = angle(xs, ys), a1 = angle(xe, ye);
  double span = a1 - a0;
  while (span <= 0) span += 360.0;
  return {static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16))};
}

QPolygon ToPolygon(const POINT* points, int count) {
  QPolygon polygon;
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  return polygon;
}

QRect DeviceRect(const Target& t, int left, int top, int right, int bottom) {
  return t.transform.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized()).toRect();
}

QRegion DeviceRegion(const Target& t, HRGN region) { return t.transform.map(region->region); }

const Font* SelectedFont(HDC hdc) {
  // The stock font is looked up once and used whenever no font is selected.
  static const Font* fallback = static_cast<const Font*>(GetStockObject(SYSTEM_FONT));
  return hdc->state.font ? hdc->state.font : fallback;
}

bool IsRegion(HRGN r) { return r && r->kind == GdiObject::Kind::Region; }

using namespace internal::meta;

// Metafiles have no records for framing or inverting a rectangle: its region is framed or inverted.
BOOL RecordAsRegion(HDC hdc, uint16_t function, const RECT& rect, const Brush* brush = nullptr,
                    std::initializer_list<int> words = {}) {
  // The temporary region is deleted once it has been recorded.
  HRGN region = CreateRectRgnIndirect(&rect);
  const bool recorded = internal::RecordRegion(hdc, function, region, const_cast<Brush*>(brush), words);
  DeleteObject(region);
  return recorded;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  // While the context records, the call is only recorded and the current position is not moved
  // here; the parameters go in reverse order, as the records keep them.
  if (internal::Record(hdc, kMoveTo, {y, x})) return TRUE;
  if (!internal::Surface(hdc)) return FALSE;
  if (old) *old = hdc->state.position;
  hdc->state.position = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* position) {
  if (!internal::Surface(hdc) || !position) return FALSE;
  *position = hdc->state.position;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  if (internal::Record(hdc, kLineTo, {y, x})) return TRUE;
  if (!internal::Surface(hdc)) return FALSE;
  POINT from = hdc->state.position;
  // The position moves to the end point after the line is drawn, even when the drawing fails.
  BOOL done = DrawFigure(hdc, true, false, Bounds(from.x, from.y, x, y),
                         [&](QPainter& p) { DrawPenLine(p, QPolygon({QPoint(from.x, from.y), QPoint(x, y)})); });
  hdc->state.position = {x, y};
  return done;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  if (internal::RecordPoints(hdc, kPolyline, points, count)) return TRUE;
  QPolygon polygon = ToPolygon(points, count);
  return DrawFigure(hdc, true, false, QRectF(polygon.boundingRect()), [&](QPainter& p) { DrawPenLine(p, polygon); });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  if (internal::RecordPoints(hdc, kPolygon, points, count)) return TRUE;
  if (!internal::Surface(hdc)) return FALSE;
  QPolygon polygon = ToPolygon(points, count);
  Qt::FillRule rule = hdc->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  return DrawFigure(hdc, true, true, QRectF(polygon.boundingRect()),
                    [&](QPainter& p) { p.drawPolygon(polygon, rule); });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  if (internal::Record(hdc, kRectangle, {bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  return DrawFigure(hdc, true, true, Bounds(left, top, right, bottom), [&](QPainter& p) { p.drawRect(r); });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  if (internal::Record(hdc, kRoundRect, {height, width, bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  // Qt takes radii, so the ellipse's width and height are halved: a width of 20 gives a radius of
  // 10.
  return DrawFigure(hdc, true, true, Bounds(left, top, right, bottom),
                    [&](QPainter& p) { p.drawRoundedRect(r, width / 2.0, height / 2.0); });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  if (internal::Record(hdc, kEllipse, {bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  return DrawFigure(hdc, true, true, Bounds(left, top, right, bottom), [&](QPainter& p) { p.drawEllipse(r); });
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  if (internal::Record(hdc, kArc, {ye, xe, ys, xs, bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  auto [start, span] = ArcAngles(r, xs, ys, xe, ye);
  return DrawFigure(hdc, true, false, Bounds(left, top, right, bottom),
                    [&, start = start, span = span](QPainter& p) { p.drawArc(r, start, span); });
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  if (internal::Record(hdc, kPie, {ye, xe, ys, xs, bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  auto [start, span] = ArcAngles(r, xs, ys, xe, ye);
  return DrawFigure(hdc, true, true, Bounds(left, top, right, bottom),
                    [&, start = start, span = span](QPainter& p) { p.drawPie(r, start, span); });
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  if (internal::Record(hdc, kChord, {ye, xe, ys, xs, bottom, right, top, left})) return TRUE;
  QRect r = InclusiveRect(left, top, right, bottom);
  auto [start, span] = ArcAngles(r, xs, ys, xe, ye);
  return DrawFigure(hdc, true, true, Bounds(left, top, right, bottom),
                    [&, start = start, span = span](QPainter& p) { p.drawChord(r, start, span); });
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour) {
  // The answer is the colour the surface holds afterwards, which on a monochrome bitmap is the
  // black or white left by Finish.
  if (internal::RecordWithColour(hdc, kSetPixel, colour, {y, x})) return colour;
  auto t = Open(hdc);
  if (!t) return CLR_INVALID;
  QPoint d = t->transform.map(QPoint(x, y));
  if (!t->clip.contains(d)) return CLR_INVALID;
  t->surface->setPixel(d, 0xFF000000 | internal::ToQColor(colour).rgb());
  Finish(*t, QRect(d, QSize(1, 1)));
  return internal::ToColorRef(t->surface->pixel(d));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto t = Open(hdc);
  if (!t) return CLR_INVALID;
  QPoint d = t->transform.map(QPoint(x, y));
  return t->clip.contains(d) ? internal::ToColorRef(t->surface->pixel(d)) : CLR_INVALID;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const Brush* b = internal::ResolveBrush(brush);
  // While recording, the brush is selected, a PATCOPY block is recorded and the old brush is
  // selected again.
  if (rect && b && internal::IsRecording(hdc)) {
    // Metafiles have no record for it: the brush paints a pattern block.
    HBRUSH old = SelectObject(hdc, const_cast<Brush*>(b));
    PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATCOPY);
    SelectObject(hdc, old);
    return 1;
  }
  auto t = Open(hdc);
  if (!t || !rect || !b) return 0;
  Blend(*t, DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom), b, nullptr, {}, 0xF0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  const Brush* b = internal::ResolveBrush(brush);
  if (rect && b && internal::IsRecording(hdc)) return RecordAsRegion(hdc, kFrameRegion, *rect, b, {1, 1});
  auto t = Open(hdc);
  if (!t || !rect || !b) return 0;
  QRect r = DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom);
  // A frame one device pixel wide: the rectangle minus itself shrunk by one on each side.
  Blend(*t, QRegion(r) - QRegion(r.adjusted(1, 1, -1, -1)), b, nullptr, {}, 0xF0);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (rect && internal::IsRecording(hdc)) return RecordAsRegion(hdc, kInvertRegion, *rect);
  auto t = Open(hdc);
  if (!t || !rect) return FALSE;
  // 0x55 inverts the destination and uses neither pattern nor source.
  Blend(*t, DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom), nullptr, nullptr, {}, 0x55);
  return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  const Brush* b = internal::ResolveBrush(brush);
  if (internal::IsRecording(hdc))
    return IsRegion(region) && b && internal::RecordRegion(hdc, kFillRegion, region, const_cast<Brush*>(b));
  auto t = Open(hdc);
  if (!t || !IsRegion(region) || !b) return FALSE;
  Blend(*t, DeviceRegion(*t, region), b, nullptr, {}, 0xF0);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region) {
  if (internal::IsRecording(hdc)) return IsRegion(region) && internal::RecordRegion(hdc, kPaintRegion, region);
  auto t = Open(hdc);
  if (!t || !IsRegion(region)) return FALSE;
  const Brush* b = internal::ResolveBrush(hdc->state.brush);
  // PaintRgn uses the selected brush, mixed by the ROP2 mode.
  Blend(*t, DeviceRegion(*t, region), b, nullptr, {}, Rop2AsRop3(hdc->state.rop2));
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  const Brush* b = internal::ResolveBrush(brush);
  if (internal::IsRecording(hdc))
    return IsRegion(region) && b &&
           internal::RecordRegion(hdc, kFrameRegion, region, const_cast<Brush*>(b), {height, width});
  auto t = Open(hdc);
  if (!t || !IsRegion(region) || !b) return FALSE;
  QRegion r = DeviceRegion(*t, region);
  // The inner part is the pixels whose neighbours `width` across and `height` up and down are
  // still in the region. For a 10 × 10 region with width 2 and height 1, that is columns 2–7 and
  // rows 1–8.
  QRegion inner = r & r.translated(width, 0) & r.translated(-width, 0) & r.translated(0, height) &
                  r.translated(0, -height);
  Blend(*t, r - inner, b, nullptr, {}, 0xF0);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN region) {
  if (internal::IsRecording(hdc)) return IsRegion(region) && internal::RecordRegion(hdc, kInvertRegion, region);
  auto t = Open(hdc);
  if (!t || !IsRegion(region)) return FALSE;
  Blend(*t, DeviceRegion(*t, region), nullptr, nullptr, {}, 0x55);
  return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys, int widthSource,
                int heightSource, DWORD rop) {
  // The ternary operation's index sits in bits 16–23 of the raster code.
  auto rop3 = static_cast<uint8_t>(rop >> 16);
  if (internal::RecordStretchBlt(destination, x, y, width, height, source, xs, ys, widthSource, heightSource, rop,
                                 UsesSource(rop3)))
    return TRUE;
  auto t = Open(destination);
  if (!t) return FALSE;
  QRect d = DeviceRect(*t, x, y, x + width, y + height);
  QImage image;
  // The source is read only when the operation uses it, so PatBlt can pass a null source context.
  if (UsesSource(rop3)) {
    QImage* from = internal::Surface(source);
    if (!from) return FALSE;
    QTransform st = internal::LogicalToDevice(source->state);
    // The source rectangle goes through the source context's transform and is copied, then scaled
    // to the destination's size without smoothing.
    QRect s = st.mapRect(QRectF(QPointF(xs, ys), QPointF(xs + widthSource, ys + heightSource)).normalized()).toRect();
    image = from->copy(s).convertToFormat(QImage::Format_RGB32);
    if (image.size() != d.size()) image = image.scaled(d.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Opposite signs between a destination and a source size mirror the image on that axis.
    bool flipH = (width < 0) != (widthSource < 0), flipV = (height < 0) != (heightSource < 0);
    if (flipH || flipV) image = image.mirrored(flipH, flipV);
    bool sourceMono = MonochromeSurface(source), destinationMono = MonochromeSurface(destination);
    const DCState& ds = destination->state;
    // Colours are converted only between monochrome and colour. White monochrome bits take the
    // destination's back colour and black ones its text colour; colour pixels equal to the
    // source's back colour become white and all others black. The loop stops at once when both
    // sides match.
    for (int yy = 0; yy < image.height() && sourceMono != destinationMono; ++yy)
      for (int xx = 0; xx < image.width(); ++xx) {
        COLORREF c = internal::ToColorRef(image.pixel(xx, yy));
        COLORREF mapped = sourceMono ? (c ? ds.bkColour : ds.textColour)  // white bits: back colour
                                     : (c == (source->state.bkColour & 0xFFFFFF) ? RGB(255, 255, 255) : 0);
        image.setPixel(xx, yy, internal::ToQColor(mapped).rgb());
      }
  }
  // The brush is resolved only when the operation reads a pattern.
  const Brush* brush = UsesPattern(rop3) ? internal::ResolveBrush(destination->state.brush) : nullptr;
  Blend(*t, QRegion(d), brush, image.isNull() ? nullptr : &image, d.topLeft(), rop3);
  return TRUE;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int xs, int ys, DWORD rop) {
  return StretchBlt(destination, x, y, width, height, source, xs, ys, width, height, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  // An operation that reads a source is refused, since there is none.
  if (UsesSource(static_cast<uint8_t>(rop >> 16))) return FALSE;
  if (internal::RecordWithColour(hdc, kPatBlt, rop, {height, width, y, x})) return TRUE;
  return StretchBlt(hdc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int length) {
  if (internal::RecordText(hdc, x, y, text, length)) return TRUE;
  auto t = Open(hdc);
  if (!t || !text || length < 0) return FALSE;
  DCState& s = hdc->state;
  const Font* font = SelectedFont(hdc);
  QFontMetrics fm(font->font);
  QString string = QString::fromLatin1(text, length);
  int width = fm.horizontalAdvance(string);
  // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
  POINT at = (s.textAlign & TA_UPDATECP) ? s.position : POINT{x, y};
  // TA_CENTER and TA_BASELINE serve as masks that pick out the horizontal and the vertical choice.
  UINT horizontal = s.textAlign & TA_CENTER, vertical = s.textAlign & TA_BASELINE;
  int left = horizontal == TA_RIGHT ? at.x - width : horizontal == TA_CENTER ? at.x - width / 2 : at.x;
  // The baseline comes from y: top alignment adds the ascent, and bottom alignment subtracts the
  // descent.
  int baseline = vertical == TA_BASELINE ? at.y : vertical == TA_BOTTOM ? at.y - fm.descent() : at.y + fm.ascent();
  QRect cell(left, baseline - fm.ascent(), width, fm.height());
  {
    QPainter p(t->surface);
    p.setClipRegion(t->clip);
    p.setTransform(t->transform);
    // In opaque mode the text's whole cell is filled with the back colour first.
    if (s.bkMode == OPAQUE) p.fillRect(cell, internal::ToQColor(s.bkColour));
    p.setFont(font->font);
    p.setPen(internal::ToQColor(s.textColour));
    p.drawText(QPoint(left, baseline), string);
  }
  // Only x moves: to the left edge for right-aligned text, otherwise to the right edge.
  if (s.textAlign & TA_UPDATECP) s.position.x = horizontal == TA_RIGHT ? left : left + width;
  Finish(*t, t->transform.mapRect(cell));
  return TRUE;
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, int length) {
  // Recording goes ahead even without a surface.
  if (!internal::Surface(hdc) && !internal::IsRecording(hdc)) return FALSE;
  if (rect && (options & ETO_OPAQUE)) {
    // The opaque rectangle is filled even when there is no text.
    HBRUSH back = CreateSolidBrush(hdc->state.bkColour);
    FillRect(hdc, rect, back);
    DeleteObject(back);
  }
  if (!text || length <= 0) return TRUE;
  // SaveDC and RestoreDC keep the clip to this call.
  int saved = SaveDC(hdc);
  if (rect && (options & ETO_CLIPPED)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  BOOL done = TextOut(hdc, x, y, text, length);
  POINT position = hdc->state.position;  // moved by TA_UPDATECP; the clip goes, the position stays
  RestoreDC(hdc, saved);
  hdc->state.position = position;
  return done;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int length, SIZE* size) {
  if (!internal::Surface(hdc) || !text || length < 0 || !size) return FALSE;
  QFontMetrics fm(SelectedFont(hdc)->font);
  *size = SIZE{fm.horizontalAdvance(QString::fromLatin1(text, length)), fm.height()};
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* m) {
  if (!internal::Surface(hdc) || !m) return FALSE;
  const Font* font = SelectedFont(hdc);
  QFontMetrics fm(font->font);
  const LOGFONT& lf = font->logFont;
  *m = TEXTMETRIC{fm.height(),
                  fm.ascent(),
                  fm.descent(),
                  std::max(0, fm.height() - font->font.pixelSize()),
                  fm.leading(),
                  fm.averageCharWidth(),
                  fm.maxWidth(),
                  lf.lfWeight ? lf.lfWeight : FW_NORMAL,
                  lf.lfItalic,
                  lf.lfUnderline,
                  lf.lfStrikeOut};
  return TRUE;
}

int GetTextFace(HDC hdc, int size, LPSTR name) {
  if (!internal::Surface(hdc)) return 0;
  std::string face = SelectedFont(hdc)->font.family().toStdString();
  // With no buffer the answer is the length needed, terminator included. Otherwise at most size -
  // 1 characters are copied and the count copied is answered: a five-letter face with size 4
  // copies 3.
  if (!name || size <= 0) return static_cast<int>(face.size()) + 1;
  int n = std::min(static_cast<int>(face.size()), size - 1);
  face.copy(name, static_cast<size_t>(n));
  name[n] = '\0';
  return n;
}

namespace {

std::string WithoutPrefixes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An '&' is dropped and the next character kept, so "&&" gives "&" and "&File" gives "File"; a
    // lone '&' at the end is dropped.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    else if (text[i] == '&') continue;
    out += text[i];
  }
  return out;
}

// The lines of a text: at '\n', and where a word would pass the width.
std::vector<std::string> TextLines(const std::string& text, UINT format, const QFontMetrics& fm, int width) {
  std::vector<std::string> lines;
  std::string rest = text;
  if (format & DT_SINGLELINE) {
    // A single line turns every line break into a space.
    for (char& c : rest)
      if (c == '\n' || c == '\r') c = ' ';
    return {rest};
  }
  size_t start = 0;
  for (;;) {
    size_t end = rest.find('\n', start);
    std::string line = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A CR before the LF is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!(format & DT_WORDBREAK)) {
      lines.push_back(line);
    } else {
      std::string current;
      size_t i = 0;
      // A word moves to a new line only when the current line is not empty, so an overlong word
      // stands alone on its line without being split. A trailing space yields an empty last word.
      while (i <= line.size()) {
        size_t space = line.find(' ', i);
        std::string word = line.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string candidate = current.empty() ? word : current + " " + word;
        if (!current.empty() && fm.horizontalAdvance(QString::fromLatin1(candidate.c_str())) > width) {
          lines.push_back(current);
          current = word;
        } else {
          current = candidate;
        }
        if (space == std::string::npos) break;
        i = space + 1;
      }
      lines.push_back(current);
    }
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

int DrawText(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
  if (!internal::Surface(hdc) || !text || !rect) return 0;
  std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  if (format & DT_EXPANDTABS)
    for (size_t at = s.find('\t'); at != std::string::npos; at = s.find('\t', at)) s.replace(at, 1, 8, ' ');
  if (!(format & DT_NOPREFIX)) s = WithoutPrefixes(s);
  QFontMetrics fm(SelectedFont(hdc)->font);
  int width = rect->right - rect->left;
  std::vector<std::string> lines = TextLines(s, format, fm, width);
  int lineHeight = fm.height(), height = lineHeight * static_cast<int>(lines.size()), widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(line.c_str())));
  // DT_CALCRECT only measures: right and bottom are set to the widest line and the total height,
  // and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // Vertical centring and bottom alignment apply only to a single line.
    if (format & DT_VCENTER) top = (rect->top + rect->bottom - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  int saved = SaveDC(hdc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  // Every line is placed by its top-left corner; RestoreDC brings back the caller's alignment.
  SetTextAlign(hdc, TA_TOP | TA_LEFT);
  for (const std::string& line : lines) {
    int w = fm.horizontalAdvance(QString::fromLatin1(line.c_str()));
    int left = (format & DT_CENTER) ? rect->left + (width - w) / 2 : (format & DT_RIGHT) ? rect->right - w : rect->left;
    TextOut(hdc, left, top, line.c_str(), static_cast<int>(line.size()));
    top += lineHeight;
  }
  RestoreDC(hdc, saved);
  return height;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  auto t = Open(hdc);
  if (!t || !rect) return FALSE;
  QRect r = DeviceRect(*t, rect->left, rect->top, rect->right, rect->bottom);
  QRegion dots;
  // Only pixels where x + y is even are inverted, each exactly once because the side columns skip
  // the top and bottom rows, so drawing the same rectangle twice restores it.
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y : {r.top(), r.bottom()})
      if ((x + y) % 2 == 0) dots += QRect(x, y, 1, 1);
  for (int y = r.top() + 1; y < r.bottom(); ++y)
    for (int x : {r.left(), r.right()})
      if ((x + y) % 2 == 0) dots += QRect(x, y, 1, 1);
  Blend(*t, dots, nullptr, nullptr, {}, 0x55);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  auto t = Open(hdc);
  // Only bitmap-kind objects are drawn, at their own size, through the context's transform and
  // clip.
  if (!t || !icon || icon->kind != GdiObject::Kind::Bitmap) return FALSE;
  QRect area;
  {
    QPainter p(t->surface);
    p.setClipRegion(t->clip);
    p.setTransform(t->transform);
    p.drawImage(QPoint(x, y), icon->image);
    area = t->transform.mapRect(QRect(QPoint(x, y), icon->image.size()));
  }
  Finish(*t, area);
  return TRUE;
}

}  // namespace platform
