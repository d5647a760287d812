/*
 * The circle body keeps its radius in a formula value that Initialize creates and the destructor
 * disposes; size, area, moment and containment come from it or from the base's extent squared.
 * Property and tag handlers deal with the radius-line flag and the radius and pass every other
 * code or tag to TBasicMass. Drawing works in screen coordinates from the screen position and
 * ScreenRadius. The radius line runs from the centre to the local point (r, 0), so it turns with
 * the body. WriteDXF exports a circle with the world centre and the local bounds' right edge as
 * radius.
 */
#include "TOval.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Menus.h"
#include "Numerics.h"
#include "QDDraw.h"
#include "TDXFWriter.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

constexpr uint32_t kRadiusCode = FourCC("Radu"), kRadiusLineCode = FourCC("shwO");
constexpr int16_t kRadiusLabelList = 3450, kRadiusControl = 5228;

}  // namespace

TOval::~TOval() { fRadius = DisposeFormulaValue(fRadius); }

void TOval::Initialize() {
  // fRadius stays null while the base initializes; the formula value is created only as the last
  // step.
  fRadius = nullptr;
  fRadiusLine = 1;
  TBasicMass::Initialize();
  SetEqualSided();
  fRadius = NewPlainFormulaValue();
}

// The radius's control reaches half as far as a side's.
int16_t TOval::GetDimensions(Dimension* dimensions) {
  dimensions[0] = {kRadiusCode, fRadius, 19, kRadiusLabelList, kRadiusControl, 0.5};
  return 1;
}

platform::HMENU TOval::GetInMenu() { return LoadMenuByName("InCircleMenu"); }

// Only the width sets the radius: a size of (4, 6) stores radius 2 and the height is ignored.
void TOval::SetSize(const Vector2D& size) {
  TBasicMass::SetSize(size);
  StoreRadius(size.x / 2);
}

void TOval::CheckDimensions() {
  // Written as !(r > 0) so that zero, negative and NaN radii all fail.
  if (!(fRadius->GetValue() > 0)) FailWithReference(kBadRadius, 0);
}

// The squared extent serves as r², so an extent of 2 gives 4π, about 12.57.
void TOval::ComputeArea() { SetArea(std::numbers::pi * GetExtentSquared()); }

// The 0.5% slack is on the squared distance, so the radius grows by about 0.25%. With r = 1, the
// point (1.002, 0) gives 1.004, which counts as inside.
bool TOval::ContainsLocalPoint(const Vector2D& p) { return p.x * p.x + p.y * p.y <= 1.005 * GetExtentSquared(); }

// Scales the local vector to length r. With r = 2, the point (3, 4) has norm 5 and maps to (1.2,
// 1.6).
Vector2D TOval::RimPointToward(const Vector2D& local) {
  const double r = std::sqrt(GetExtentSquared());
  const double norm = std::hypot(local.x, local.y);
  // A point at the centre has no direction: any rim point will do.
  if (!(norm > 0) || !std::isfinite(norm)) return {r, 0};
  return {local.x * r / norm, local.y * r / norm};
}

int32_t TOval::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kRadiusLineCode) return TBasicMass::GetBoolProperty(code, value, enabled);
  value = fRadiusLine, enabled = 1;
  return kHandled;
}

void TOval::SetBoolProperty(uint32_t code, int16_t value) {
  if (code != kRadiusLineCode) return TBasicMass::SetBoolProperty(code, value);
  // Any nonzero value is stored as 1; the display is invalidated so the radius line appears or
  // disappears.
  fRadiusLine = value != 0;
  InvalidateDisplay();
}

// The oval's two tags are listed before the base's; WriteTag and ReadTag handle them before
// deferring.
void TOval::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIOval);
  writer.AddTag(this, tagUIRadius);
  TBasicMass::ListTags(writer);
}

void TOval::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIOval) return writer.WriteShort(fRadiusLine);
  if (tag == tagUIRadius) return writer.WriteFormulaValue(fRadius);
  TBasicMass::WriteTag(tag, writer);
}

int32_t TOval::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagUIOval) {
    fRadiusLine = reader.ReadShort() != 0;
    return kHandled;
  }
  if (tag == tagUIRadius) {
    reader.ReadFormulaValue(fRadius);
    // Reported after reading so that anything depending on the radius sees the loaded value.
    ValueChanged(fRadius);
    return kHandled;
  }
  return TBasicMass::ReadTag(tag, reader);
}

int16_t TOval::ScreenRadius() {
  Transform2D display;
  GetScreenFrame(display);
  // The world radius times the display scale, passed through ClampToShort8191 before it is used as
  // an int16.
  return ClampToShort8191(std::sqrt(GetExtentSquared()) * display.scale);
}

void TOval::DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) {
  const ZN_CPoint c = GetScreenPosition();
  const int16_t s = ScreenRadius();
  const int16_t pen = GetOutlineThickness();
  // The rectangle is top, left, bottom, right, grown by inset and by the pen at the bottom-right.
  // With centre h 100, v 50, s 10, inset 2 and pen 1 it gives 38, 88, 63, 113.
  const ZN_CRect r{static_cast<int16_t>(c.v - (s + inset)), static_cast<int16_t>(c.h - (s + inset)),
                   static_cast<int16_t>(c.v + s + inset + pen), static_cast<int16_t>(c.h + s + inset + pen)};
  // Bit 1 of flags suppresses the fill even for a filled body.
  const bool fill = !(flags & 1) && IsFilled();
  if (fill) FillOval(r, GetFillPatternNumber());
  if (frame) FrameOval(r);
  TBasicMass::DrawOutline(screenRect, flags, frame, inset);
  // Both ends of the radius line are shifted up-left by inset, like the outline rectangle.
  if (frame && fRadiusLine) {
    ZN_CPoint rim;
    LocalToScreenPoint({std::sqrt(GetExtentSquared()), 0}, rim);
    MoveTo(static_cast<int16_t>(c.h - inset), static_cast<int16_t>(c.v - inset));
    LineTo(static_cast<int16_t>(rim.h - inset), static_cast<int16_t>(rim.v - inset));
  }
}

void TOval::DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t, int16_t) {
  if (!draw || other == nullptr) return;
  Vector2D p;
  // The other thing's world position is brought into local coordinates so RimPointToward can aim
  // at it; the leader line then ends on the rim facing it.
  other->GetPosition(p);
  WorldToLocalPoint(p);
  ZN_CPoint end;
  LocalToScreenPoint(RimPointToward(p), end);
  PenPat(kGrayPattern);
  MoveTo(screenPoint.h, screenPoint.v);
  LineTo(end.h, end.v);
  // The pen pattern goes back to black so later drawing is not gray.
  PenPat(kBlackPattern);
}

void TOval::DrawCreationOutline(ZN_CPoint a, ZN_CPoint b) {
  if (a == b) return;
  // Built for any drag direction, with a offset by one pixel. For a = (h 10, v 10) and b = (h 30,
  // v 40) this gives top 11, left 11, bottom 40, right 30.
  const ZN_CRect r{std::min(static_cast<int16_t>(a.v + 1), b.v), std::min(static_cast<int16_t>(a.h + 1), b.h),
                   std::max(static_cast<int16_t>(a.v + 1), b.v), std::max(static_cast<int16_t>(a.h + 1), b.h)};
  FrameOval(r);
  // The preview radius runs from the centre to the right edge: centre (20, 25) to h 28 in the
  // example above.
  const int16_t h = static_cast<int16_t>((r.left + r.right) / 2), v = static_cast<int16_t>((r.top + r.bottom) / 2);
  MoveTo(h, v);
  LineTo(static_cast<int16_t>(h + (r.right - r.left) / 2 - 1), v);
}

bool TOval::HitTestScreen(const ZN_CRect& rect) {
  const ZN_CPoint c = GetScreenPosition();
  const int16_t s = ScreenRadius();
  // True only when the whole circle lies inside the rectangle, not when it merely overlaps it.
  return c.h - s >= rect.left && c.v - s >= rect.top && c.h + s <= rect.right && c.v + s <= rect.bottom;
}

void TOval::WriteDXF(TDXFWriter& writer) {
  writer.BeginEntity(kDXFCircle, Str255());
  Vector2D centre;
  GetPosition(centre);
  writer.WritePoint(centre.x, centre.y, 0, kLengthDimension);
  // Group 40 is the DXF circle radius, taken here from the local bounds' right edge.
  writer.WriteRealGroup(40, GetLocalBounds().right, kLengthDimension);
}
