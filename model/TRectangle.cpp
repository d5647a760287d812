/*
 * Keeps a rectangle's width and height as two formula values and derives from them its area,
 * moment, vertices, hot points, screen outline and DXF polyline. When IsEqualSided is true, the
 * width stands for both sides in size, area, moment and dimension edits, and it picks the menu and
 * menu command. ScreenOutline is the shared step: drawing and both hit tests transform the local
 * bounds to four screen corners and their enclosing box. Height and width are written and read
 * under one tag, height first.
 */
#include "TRectangle.h"

#include <algorithm>
#include <cmath>

#include "Menus.h"
#include "PolygonRecord.h"
#include "QDDraw.h"
#include "TDXFWriter.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// Property codes of the height and the width in the dimension list.
constexpr uint32_t kWidthCode = FourCC("rctW"), kHeightCode = FourCC("rctH");
// Labels of the height and width fields, and the commands of their controls.
constexpr int16_t kHeightLabelList = 3453, kWidthLabelList = 3452, kHeightControl = 5226, kWidthControl = 5227;

}  // namespace

TRectangle::~TRectangle() {
  fHeight = DisposeFormulaValue(fHeight);
  fWidth = DisposeFormulaValue(fWidth);
}

void TRectangle::Initialize() {
  TBasicMass::Initialize();
  fHeight = NewPlainFormulaValue();
  fWidth = NewPlainFormulaValue();
}

void TRectangle::SetSize(const Vector2D& size) {
  TBasicMass::SetSize(size);
  StoreWidth(size.x);
  // A square stores its width as its height too, so size (3, 5) stores width 3 and height 3.
  StoreHeight(IsEqualSided() ? size.x : size.y);
}

void TRectangle::CheckDimensions() {
  // Written as !(v > 0) so that zero, negative values and NaN all fail; the height is checked
  // first.
  if (!(fHeight->GetValue() > 0)) FailWithReference(kBadHeight, 0);
  if (!(fWidth->GetValue() > 0)) FailWithReference(kBadWidth, 0);
}

void TRectangle::ComputeArea() {
  const Vector2D size = GetSize();
  // A square uses the width squared: size (3, 5) gives area 9 rather than 15.
  SetArea(IsEqualSided() ? size.x * size.x : size.x * size.y);
}

double TRectangle::MomentMode2() {
  const double w = GetWidth(), h = IsEqualSided() ? GetWidth() : GetHeight();
  // Moment of a uniform plate about its centre, m(w² + h²)/12; for example mass 12 with sides 3
  // and 4 gives 12·25/12 = 25.
  return GetMassValue() * (w * w + h * h) / 12;
}

int16_t TRectangle::GetDimensions(Dimension* dimensions) {
  // Entry 0 is the height and entry 1 the width, the same indices DimensionValue and
  // SizeWithDimension use.
  dimensions[0] = {kHeightCode, fHeight, 19, kHeightLabelList, kHeightControl, 1.0};
  dimensions[1] = {kWidthCode, fWidth, 20, kWidthLabelList, kWidthControl, 1.0};
  return 2;
}

// Index 0 reads the size's y (height); any other index reads x (width).
double TRectangle::DimensionValue(int16_t i) { return i == 0 ? GetSize().y : GetSize().x; }

Vector2D TRectangle::SizeWithDimension(int16_t i, double value) {
  // A square takes the new value on both sides, whichever index changed.
  if (IsEqualSided()) return {value, value};
  const Vector2D size = GetSize();
  return i == 0 ? Vector2D{size.x, value} : Vector2D{value, size.y};
}

platform::HMENU TRectangle::GetInMenu() { return LoadMenuByName(IsEqualSided() ? "InSquareMenu" : "InRectangleMenu"); }

bool TRectangle::GetVertex(int16_t vertex, Vector2D& point) {
  const DRect& b = GetLocalBounds();
  // Corners go from top right to top left, bottom left and bottom right; any other number gives
  // the origin and false.
  switch (vertex) {
    case 1: point = {b.right, b.top}; return true;
    case 2: point = {b.left, b.top}; return true;
    case 3: point = {b.left, b.bottom}; return true;
    case 4: point = {b.right, b.bottom}; return true;
    default: point = {0, 0}; return false;
  }
}

int16_t TRectangle::HitShapeHotPoint(double t, const Vector2D& local, Vector2D& hit) {
  const DRect& b = GetLocalBounds();
  const double L = b.left, T = b.top, R = b.right, B = b.bottom;
  struct Candidate {
    int16_t code;
    Vector2D point;
    bool present;
  };
  // Corners are codes 2 to 5. Codes 10 and 11 lie on the y axis at T − R and R − T and are offered
  // only when T − R exceeds the tolerance. Codes 12 and 13 lie on the x axis at the same offsets
  // and are offered only when R − T exceeds it. For example, T = 3, R = 1 and t = 0.5 offer 10 at
  // (0, 2) and 11 at (0, −2).
  const Candidate candidates[] = {
      {2, {L, T}, true},         {3, {R, T}, true},         {4, {L, B}, true},
      {5, {R, B}, true},         {10, {0, T - R}, T - R > t}, {11, {0, R - T}, T - R > t},
      {12, {T - R, 0}, R - T > t}, {13, {R - T, 0}, R - T > t},
  };
  // The first candidate within the tolerance on both axes wins, so corners come before axis
  // points; no hit returns 0 and leaves hit unchanged.
  for (const Candidate& c : candidates) {
    if (c.present && std::fabs(local.x - c.point.x) <= t && std::fabs(local.y - c.point.y) <= t) {
      hit = c.point;
      return c.code;
    }
  }
  return 0;
}

void TRectangle::ListTags(TObjectWriter& writer) {
  // This object's size tag is listed before the base's tags.
  writer.AddTag(this, tagUIRectSize);
  TBasicMass::ListTags(writer);
}

void TRectangle::WriteTag(int16_t tag, TObjectWriter& writer) {
  // Any other tag goes to the base; the size tag writes height then width, the order ReadTag reads
  // them.
  if (tag != tagUIRectSize) return TBasicMass::WriteTag(tag, writer);
  writer.WriteFormulaValue(fHeight);
  writer.WriteFormulaValue(fWidth);
}

int32_t TRectangle::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIRectSize) return TBasicMass::ReadTag(tag, reader);
  reader.ReadFormulaValue(fHeight);
  reader.ReadFormulaValue(fWidth);
  return kHandled;
}

void TRectangle::ScreenOutline(ZN_CPoint points[4], ZN_CRect& box) {
  const DRect& b = GetLocalBounds();
  Transform2D display;
  GetScreenFrame(display);
  const Vector2D corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
  for (int i = 0; i < 4; ++i) points[i] = TransformToScreenPoint(display, corners[i]);
  // The box starts at the first corner and grows by min and max over the other three, so it
  // encloses a rotated outline.
  box = {points[0].v, points[0].h, points[0].v, points[0].h};
  for (int i = 1; i < 4; ++i) {
    box.top = std::min(box.top, points[i].v), box.bottom = std::max(box.bottom, points[i].v);
    box.left = std::min(box.left, points[i].h), box.right = std::max(box.right, points[i].h);
  }
}

void TRectangle::DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) {
  ZN_CPoint points[4];
  ZN_CRect box;
  ScreenOutline(points, box);
  PolyHandle poly = OpenPoly();
  // Each corner is shifted by inset on both axes, and the path returns to corner 0 to close.
  MoveTo(static_cast<int16_t>(points[0].h + inset), static_cast<int16_t>(points[0].v + inset));
  for (int i : {1, 2, 3, 0}) LineTo(static_cast<int16_t>(points[i].h + inset), static_cast<int16_t>(points[i].v + inset));
  ClosePoly();
  // Bit 1 of flags suppresses the fill even for a filled body; the frame is drawn whenever frame
  // is nonzero, and the base draws afterwards.
  const bool fill = !(flags & 1) && IsFilled();
  const int16_t pattern = GetFillPatternNumber();
  if (fill) FillPoly(poly, pattern);
  if (frame) FramePoly(poly);
  KillPoly(poly);
  TBasicMass::DrawOutline(screenRect, flags, frame, inset);
}

void TRectangle::DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t, int16_t) {
  if (!draw || other == nullptr) return;
  Vector2D p;
  other->GetPosition(p);
  WorldToLocalPoint(p);
  const DRect& b = GetLocalBounds();
  // The other thing's local position is clamped into the bounds, so the line ends on or inside the
  // rectangle: bounds −1..1 and point (3, 0.5) end at (1, 0.5). Clamping y between bottom and top
  // takes bottom as the lower value.
  p = {std::clamp(p.x, b.left, b.right), std::clamp(p.y, b.bottom, b.top)};
  ZN_CPoint end;
  LocalToScreenPoint(p, end);
  // The gray pen is used only for this line and set back to black afterwards.
  PenPat(kGrayPattern);
  MoveTo(screenPoint.h, screenPoint.v);
  LineTo(end.h, end.v);
  PenPat(kBlackPattern);
}

void TRectangle::DrawCreationOutline(ZN_CPoint a, ZN_CPoint b) {
  // A drag with zero width or height draws nothing; otherwise one pixel is added to the far edges
  // so the frame covers both dragged points.
  if (a.h == b.h || a.v == b.v) return;
  ZN_CRect r{std::min(a.v, b.v), std::min(a.h, b.h), static_cast<int16_t>(std::max(a.v, b.v) + 1),
             static_cast<int16_t>(std::max(a.h, b.h) + 1)};
  FrameRect(r);
}

bool TRectangle::HitTestScreen(const ZN_CRect& rect) {
  // An empty rect counts as a hit; otherwise the body is hit only when its whole screen box lies
  // inside rect.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  ZN_CPoint points[4];
  ZN_CRect box;
  ScreenOutline(points, box);
  return rect.left <= box.left && rect.top <= box.top && box.right <= rect.right && box.bottom <= rect.bottom;
}

bool TRectangle::QuickHitTest(ZN_CPoint point) {
  ZN_CPoint points[4];
  ZN_CRect box;
  ScreenOutline(points, box);
  // Tests against the enclosing box, not the rotated outline, so a point in the box beside a
  // rotated corner still hits.
  return box.left <= point.h && point.h <= box.right && box.top <= point.v && point.v <= box.bottom;
}

void TRectangle::WriteDXF(TDXFWriter& writer) {
  // A polyline header whose DXF groups 66 = 1 (vertices follow) and 70 = 1 (closed), then one
  // vertex entity per corner in world coordinates, ended by the sequence end.
  writer.BeginEntity(kDXFPolyline, Str255());
  writer.WriteIntGroup(66, 1);
  writer.WriteIntGroup(70, 1);
  const DRect& b = GetLocalBounds();
  for (Vector2D corner : {Vector2D{b.left, b.top}, Vector2D{b.right, b.top}, Vector2D{b.right, b.bottom},
                          Vector2D{b.left, b.bottom}}) {
    LocalToWorldPoint(corner);
    writer.BeginEntity(kDXFVertex, Str255());
    writer.WritePoint(corner.x, corner.y, 0, kLengthDimension);
  }
  writer.EndSequence();
}
