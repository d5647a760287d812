/*
 * Handles a body fixed as number 0 that can draw the local x and y axes across a view rectangle.
 * Two flags chain the work. A new view size marks the extent stale, and UpdateScreenOutline then
 * maps the view rectangle into local bounds and marks the axes stale, after which ComputeAxes
 * converts them into screen segments. Draw always brings the outline up to date first. The body's
 * only record holds the axes flag.
 */
#include "TZeroMass.h"

#include <algorithm>

#include "Menus.h"
#include "QDDraw.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// The colour of the axes.
constexpr RGBColor kAxisColour{577, 60159, 43860};

// When either a or b of the display transform is zero, the axes are drawn as full screen-aligned
// lines through the image of the origin.
bool KeepsAxesParallel(const Transform2D& t) { return t.a == 0 || t.b == 0; }

}  // namespace

void TZeroMass::Initialize() {
  fAxesShown = 0;
  fViewRect = {0, 0, 1024, 1024};
  fExtentStale = fAxesStale = 1;
  fXAxisVisible = fYAxisVisible = 0;
  TMass::Initialize();
  // Set after the base class initializes so that this number is the one that remains.
  SetNumber(0);
}

void TZeroMass::SetShowAxes(int16_t value) {
  if (value == fAxesShown) return;
  fAxesShown = value;
  // Only turning the axes on needs them recomputed, since hidden axes are not drawn.
  if (value) fAxesStale = 1;
  InvalidateCaches();
}

int32_t TZeroMass::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIZeroMass) return TMass::ReadTag(tag, reader);
  SetShowAxes(reader.ReadShort() != 0);
  return kHandled;
}

void TZeroMass::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUIZeroMass) return TMass::WriteTag(tag, writer);
  writer.WriteShort(fAxesShown);
}

bool TZeroMass::ListTagsFor(TObjectWriter& writer, bool deleteMark) {
  // A reference to the background writes nothing.
  if (deleteMark) return false;
  return TMass::ListTagsFor(writer, deleteMark);
}

// Only this body's own record is listed, not the base class's.
void TZeroMass::ListTags(TObjectWriter& writer) { writer.AddTag(this, tagUIZeroMass); }

void TZeroMass::NoteNotSaved(TObjectWriter& writer) {
  writer.AddTag(this, tagUIZeroMass);
  TMass::NoteNotSaved(writer);
}

TCommand* TZeroMass::DoMenuCommand(int16_t command, int16_t& handled) {
  if (command != kToggleAxesCommand) return TMass::DoMenuCommand(command, handled);
  SetShowAxes(!fAxesShown);
  InvalidateDisplay();
  handled = 1;
  return nullptr;
}

void TZeroMass::SetupMenus() {
  TMass::SetupMenus();
  EnableCheckCommand(kToggleAxesCommand, true, fAxesShown != 0);
}

void TZeroMass::UpdateFrame() {
  // An existing valid placement is kept; otherwise the placement is filled at the origin.
  if (PlacementValid()) return;
  FillPlacement({0, 0, 0}, 1, 0);
}

void TZeroMass::DrawLeaderLine(TThing*, ZN_CPoint screenPoint, int16_t, int16_t, int16_t b) {
  if (b) PlotIconAt(GetIconByName("BasePointIcon"), screenPoint.h, screenPoint.v);
}

void TZeroMass::SetJoinParent(TMass* other) {
  // The join is set from the other body toward this one, and a null or self argument does nothing.
  if (other && other != this) other->SetJoinParent(this);
}

bool TZeroMass::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                                int16_t& code) {
  // The hot points can be hit only while the axes are shown.
  return fAxesShown && TMass::HitBodyHotPoint(tolerance, world, worldOut, localOut, code);
}

void TZeroMass::SetViewSize(double size) {
  const int32_t packed = static_cast<int32_t>(size);
  // The size holds the right edge in its high 16 bits and the bottom edge in its low 16 bits; for
  // example, 41943520 gives right 640 and bottom 480.
  fViewRect = {0, 0, static_cast<int16_t>(packed >> 16), static_cast<int16_t>(packed & 0xFFFF)};
  fExtentStale = 1;
  InvalidateCaches();
}

void TZeroMass::UpdateScreenOutline(int16_t flag) {
  TMass::UpdateScreenOutline(flag);
  if (fExtentStale) {
    // Cleared first: the view transform brings the outline up to date again.
    fExtentStale = 0;
    Transform2D inverse;
    GetViewTransform(inverse);
    Vector2D a, b;
    ScreenToLocalPoint(ZN_CPoint(fViewRect.left, fViewRect.top), a);
    ScreenToLocalPoint(ZN_CPoint(fViewRect.right, fViewRect.bottom), b);
    // The corners are sorted so that top holds the larger y and bottom the smaller, which is how
    // ComputeAxes tests whether zero lies between them.
    SetLocalBounds({std::min(a.x, b.x), std::max(a.y, b.y), std::max(a.x, b.x), std::min(a.y, b.y)});
    if (fAxesShown) fAxesStale = 1;
  }
  if (fAxesStale) ComputeAxes();
}

void TZeroMass::ComputeAxes() {
  // Cleared first: the screen conversions below bring the outline up to date again.
  fAxesStale = 0;
  const DRect& w = GetLocalBounds();
  const Transform2D& display = DisplayTransform();
  if (KeepsAxesParallel(display)) {
    ZN_CPoint o;
    LocalToScreenPoint({0, 0}, o);
    // Each axis counts as visible only when the origin's screen row or column falls inside the
    // view rectangle.
    fXAxisVisible = fViewRect.top <= o.v && o.v <= fViewRect.bottom;
    fXAxis[0] = ZN_CPoint(fViewRect.left, o.v), fXAxis[1] = ZN_CPoint(fViewRect.right, o.v);
    fYAxisVisible = fViewRect.left <= o.h && o.h <= fViewRect.right;
    fYAxis[0] = ZN_CPoint(o.h, fViewRect.top), fYAxis[1] = ZN_CPoint(o.h, fViewRect.bottom);
  } else {
    const auto lengthen = [this](const Vector2D& p, const Vector2D& q, ZN_CPoint out[2]) {
      ZN_CPoint a, b;
      LocalToScreenPoint(p, a);
      LocalToScreenPoint(q, b);
      // The segment is stretched to three times its length about its centre, so for example a at
      // (10,10) and b at (20,10) become (0,10) and (30,10).
      out[0] = ZN_CPoint(static_cast<int16_t>(2 * a.h - b.h), static_cast<int16_t>(2 * a.v - b.v));
      out[1] = ZN_CPoint(static_cast<int16_t>(2 * b.h - a.h), static_cast<int16_t>(2 * b.v - a.v));
    };
    // The x axis is the line y = 0, so it is visible when zero lies between the bottom and top of
    // the local bounds.
    fXAxisVisible = w.bottom <= 0 && 0 <= w.top;
    if (fXAxisVisible) lengthen({w.left, 0}, {w.right, 0}, fXAxis);
    fYAxisVisible = w.left <= 0 && 0 <= w.right;
    if (fYAxisVisible) lengthen({0, w.bottom}, {0, w.top}, fYAxis);
  }
}

void TZeroMass::Draw(const ZN_CRect&, int16_t) {
  UpdateScreenOutline(0);
  // The outline is updated before this test so that the visibility flags are current.
  if (!fAxesShown || !(fXAxisVisible || fYAxisVisible)) return;
  RGBColor fore;
  GetForeColor(fore);
  RGBForeColor(kAxisColour);
  if (fXAxisVisible) MoveTo(fXAxis[0].h, fXAxis[0].v), LineTo(fXAxis[1].h, fXAxis[1].v);
  if (fYAxisVisible) MoveTo(fYAxis[0].h, fYAxis[0].v), LineTo(fYAxis[1].h, fYAxis[1].v);
  RGBForeColor(fore);
}
