/*
 * Implements what all placed objects share. It converts poses and points between world, local and
 * screen coordinates and snaps them to the owner's grid and angle step. It finds hot points from
 * vertices and reads their formulas from an 'hpAE' resource. It draws with the object's colour,
 * name label, path track and centre mark. It also handles the tracking, colour and position
 * properties and the colour record tag. Most geometry defaults do nothing, so these conversions
 * change coordinates only where a subclass supplies frames and transforms. The owner, when
 * present, supplies grid steps, the sketch-tool state and the world-to-screen mapping.
 */
#include "TThing.h"

#include <cstring>

#include "Fonts.h"
#include "GetResource.h"
#include "GrafPort.h"
#include "Menus.h"
#include "ModelColors.h"
#include "Numerics.h"
#include "QDDraw.h"
#include "Scrap.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TAttrKey.h"
#include "TFormulaValue.h"
#include "TObjectWriter.h"
#include "TPointText.h"

namespace {

// The object conversion commands that outlines offer, and the key of a
// vertex's coordinates in the sketch tool.
constexpr int16_t kConversionCommands[] = {1801, 1800};
// The sketch tool's vertex key. SketchFieldKey adds the vertex index to it.
constexpr uint32_t kSketchFieldKey = FourCC("pp__");

// Position codes whose records the thing's position tags name.
constexpr uint32_t kPositionCodes[] = {FourCC("p2_x"), FourCC("p2_y"), FourCC("p__x"), FourCC("p__y"), FourCC("p__r"),
                                       FourCC("p_Wx"), FourCC("p_Wy"), FourCC("p_Wr"), FourCC("fTwx")};

// A linear search of the nine position codes. ListPropertyTags uses it.
bool IsPositionCode(uint32_t code) {
  for (const uint32_t c : kPositionCodes)
    if (c == code) return true;
  return false;
}

// Black counts as the default colour (see StoreColor).
bool IsBlack(const RGBColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }

// A big-endian reader over a resource that refuses to read past its end.
struct ResourceCursor {
  // Not owned. It must stay valid while the cursor is in use.
  const unsigned char* data;
  int32_t size, at = 0;
  bool ok = true;
  int16_t Short() {
    // Any read past the end clears `ok` and returns 0. The caller checks `ok` after each read.
    if (at + 2 > size) return ok = false, 0;
    const auto v = static_cast<int16_t>(data[at] << 8 | data[at + 1]);
    at += 2;
    return v;
  }
  Str255 PString() {
    Str255 s;
    // Both the length byte and the text it announces must fit. For example, with size 3, a length
    // byte of 5 needs 6 bytes and fails.
    if (at + 1 > size || at + 1 + data[at] > size) return ok = false, s;
    pstr::SetText(s.AsStringPtr(), 255, reinterpret_cast<const char*>(data + at + 1), data[at]);
    at += 1 + data[at];
    return s;
  }
};

}  // namespace

// Tracking and the track line start off. The colour starts as the default colour, with the default
// flag set, before the base class initialises.
void TThing::Initialize() {
  fTracking = 0;
  fTrackLine = 0;
  fLastTrackPoint = ZN_CPoint(0, 0);
  fColor = DefaultObjectColor();
  fDefaultColor = 1;
  TSingleStyleLink::Initialize();
}

// Geometry.

void TThing::GetPose(Pose2D& pose) {
  // Starts from the zero pose and maps it to world coordinates, so a thing without its own frame
  // reports the zero pose.
  pose = gZeroPose;
  LocalToWorldPose(pose);
}

void TThing::GetPosition(Vector2D& position) {
  position = gZeroVector;
  LocalToWorldPoint(position);
}

void TThing::GetPoseRelativeTo(TThing* other, Pose2D& pose) {
  // Relative to itself, the result is exactly zero. Relative to null, it is the world pose.
  if (other == this) {
    pose = gZeroPose;
    return;
  }
  GetPose(pose);
  if (other) other->WorldToLocalPose(pose);
}

void TThing::GetPositionRelativeTo(TThing* other, Vector2D& position) {
  if (other == this) {
    position = gZeroVector;
    return;
  }
  GetPosition(position);
  if (other) other->WorldToLocalPoint(position);
}

// The transform starts as identity, so a subclass that adds nothing keeps it. The screen's v is
// negated. For example, with a = 1, b = 0 and no offset, (10, 20) maps to (10, -20).
void TThing::ScreenToLocalPoint(ZN_CPoint screenPoint, Vector2D& point) {
  Transform2D t;
  t.SetIdentity();
  GetViewTransform(t);
  const double h = screenPoint.h, v = screenPoint.v;
  point.x = h * t.a + v * t.b + t.tx;
  point.y = h * t.b - v * t.a + t.ty;
}

void TThing::ScreenToLocalPose(ZN_CPoint screenPoint, Pose2D& pose) {
  // The same mapping as for a point (the screen's v grows downward), with the transform's angle.
  Vector2D point;
  ScreenToLocalPoint(screenPoint, point);
  Transform2D t;
  t.SetIdentity();
  GetViewTransform(t);
  pose.Set(point.x, point.y, t.angle);
}

void TThing::LocalToScreenPoint(const Vector2D& point, ZN_CPoint& screenPoint) {
  Transform2D t;
  t.SetIdentity();
  GetScreenFrame(t);
  // Uses the screen frame, not the view transform that the reverse conversion uses.
  screenPoint = TransformToScreenPoint(t, point);
}

void TThing::WorldToScreen(const Vector2D& point, ZN_CPoint& screenPoint) {
  // A thing with an owner uses the owner's mapping. Only a thing without an owner uses its own
  // screen frame.
  if (GetOwner())
    GetOwner()->WorldToScreen(point, screenPoint);
  else
    LocalToScreenPoint(point, screenPoint);
}

void TThing::SnapPointToGrid(Vector2D* points) {
  // Without an owner, the points are left unchanged.
  if (!GetOwner()) return;
  const double step = GetOwner()->GetGridStep();
  for (int i = 0; i < 2; ++i) {
    RoundToStep(points[i].x, step);
    RoundToStep(points[i].y, step);
  }
}

void TThing::ConstrainPoint(Vector2D& point) {
  WorldToLocalPoint(point);
  // Snapping works in local coordinates, on two copies because SnapPointToGrid rounds a pair. The
  // snapped point is then mapped back to world coordinates.
  Vector2D pair[2] = {point, point};
  SnapPointToGrid(pair);
  point = pair[0];
  LocalToWorldPoint(point);
}

void TThing::SnapAngleToGrid(double& angle) {
  if (!GetOwner()) return;
  const double step = GetOwner()->GetAngleStep();
  // A zero step means no angle snapping.
  if (step == 0) return;
  const double base = GetAngle();
  // The difference from the thing's own angle is rounded, so the snap is measured from GetAngle
  // rather than from zero.
  double difference = angle - base;
  RoundToStep(difference, step);
  angle = difference + base;
}

void TThing::GetBoundsCornerRect(DRect& rect) {
  GetBounds(rect);
  // A zero-size rectangle at the bounds' top-left corner.
  rect.right = rect.left;
  rect.bottom = rect.top;
}

void TThing::GetPositionRect(DRect& rect) {
  Vector2D p;
  GetPosition(p);
  rect = DRect{p.x, p.y, p.x, p.y};
}

// Hot points.

bool TThing::GetHotPointLocal(int16_t hotPoint, Vector2D& point) {
  // The vertex is mapped to world coordinates; WorldToScreen then expects a world point.
  if (!GetVertex(hotPoint, point)) return false;
  LocalToWorldPoint(point);
  return true;
}

bool TThing::GetHotPointScreen(int16_t hotPoint, ZN_CPoint& screenPoint) {
  Vector2D point;
  if (!GetHotPointLocal(hotPoint, point)) return false;
  WorldToScreen(point, screenPoint);
  return true;
}

bool TThing::GetHotPointRect(int16_t hotPoint, ZN_CRect& rect) {
  ZN_CPoint p;
  if (!GetHotPointScreen(hotPoint, p)) return false;
  // A 6-pixel square around the hot point, in the order top, left, bottom, right. For example, h
  // 100 and v 50 give {47, 97, 53, 103}.
  rect = ZN_CRect{static_cast<int16_t>(p.v - 3), static_cast<int16_t>(p.h - 3), static_cast<int16_t>(p.v + 3),
                  static_cast<int16_t>(p.h + 3)};
  return true;
}

int16_t TThing::FindHotPoint(HotPointTest test, void* data) {
  struct Search {
    HotPointTest test;
    void* data;
    int16_t found;
  } search{test, data, -1};
  ForEachHotPoint(
      [](int16_t hotPoint, void* d) {
        auto* s = static_cast<Search*>(d);
        // After the first match, the test is not called again. The visit still runs through the
        // rest of the hot points.
        if (s->found == -1 && s->test(hotPoint, s->data)) s->found = hotPoint;
      },
      &search);
  return search.found;
}

bool TThing::GetHotPointFormulas(int16_t hotPoint, int16_t /*ignored*/, Str255& text1, Str255& text2) {
  if (!HasHotPointFormulas()) return false;
  Handle resource = GetResource(FourCC("hpAE"), GetHotPointResourceId());
  if (!resource) return false;
  // The layout is a count, then for each entry a hot-point number and two length-prefixed strings,
  // all big-endian.
  ResourceCursor cursor{reinterpret_cast<const unsigned char*>(*resource), GetHandleSize(resource)};
  bool found = false;
  const int16_t count = cursor.Short();
  for (int16_t i = 0; i < count && cursor.ok && !found; ++i) {
    const int16_t number = cursor.Short();
    const Str255 first = cursor.PString(), second = cursor.PString();
    // Entries for other hot points are still read in full, so the cursor reaches the next entry. A
    // truncated entry ends the search.
    if (!cursor.ok || number != hotPoint) continue;
    const char bullet[2] = {kNumberPlaceholder, '\0'};
    const Str255 placeholder = Str255::FromCString(bullet);
    text1 = first;
    text2 = second;
    // Every placeholder character in both formulas is replaced by the thing's number text.
    ReplaceAllPString(text1, placeholder.AsStringPtr(), GetNumberText().AsStringPtr());
    ReplaceAllPString(text2, placeholder.AsStringPtr(), GetNumberText().AsStringPtr());
    found = true;
  }
  // Released on both paths once the resource was obtained.
  ReleaseResource(resource);
  return found;
}

// Clipboard and text.

TPointSource* TThing::MakeClipboardTextSource() {
  PointSourceFactory factory = GetPointSourceFactory();
  // Without a factory, no clipboard handle is created.
  if (!factory) return nullptr;
  Handle text = NewHandle(0);
  // A negative result from GetScrap means no text could be read. The empty handle is then disposed
  // and null returned.
  if (GetScrap(text, kScrapText) < 0) {
    DisposeHandle(text);
    return nullptr;
  }
  return factory(text, GetFormulaContext());
}

TPointTextWriter* TThing::MakeTextWriter() {
  PointTextWriterFactory factory = GetPointTextWriterFactory();
  return factory ? factory(GetFormulaContext()) : nullptr;
}

// Drawing.

void TThing::SetDrawColor(int16_t flags) {
  // With flag 8, the colour goes to the drawing port even when it is the default. A port other
  // than the current one is given the device colour directly.
  if (flags & 8) {
    GrafPort* port = GetDrawPort();
    if (port == GetPort())
      RGBForeColor(fColor);
    else if (port)
      port->fFgColor = RGBColorToDevice(fColor);
    return;
  }
  // Otherwise, only a non-default colour changes the pen, so a black thing draws in whatever
  // colour is current.
  if (!fDefaultColor) RGBForeColor(fColor);
}

void TThing::Draw(const ZN_CRect& screenRect, int16_t flags) {
  SetDrawColor(flags);
  DrawShape(screenRect, flags);
  TSingleStyleLink::Draw(screenRect, flags);
  // Flag 1 suppresses the name label. The system font is restored afterwards in every case.
  if (IsNameShown() && !(flags & 1)) DrawLabel();
  SelectSystemFont();
}

void TThing::DrawLabel() {
  ZN_CPoint at;
  GetLabelPoint(at);
  // The label point of a thing without a label is skipped.
  if (at.h == kNoLabelPoint && at.v == kNoLabelPoint) return;
  RGBColor fore, back;
  GetForeColor(fore);
  GetBackColor(back);
  RGBForeColor(DefaultObjectColor());
  RGBBackColor(DefaultBackgroundColor());
  // The text sits 6 pixels right of the label point and half a line lower. The saved colours are
  // restored afterwards.
  MoveTo(static_cast<int16_t>(at.h + 6), static_cast<int16_t>(at.v + GetLineHeight() / 2));
  DrawStringOpaque(Name());
  RGBForeColor(fore);
  RGBBackColor(back);
}

void TThing::DrawTrack(const ZN_CRect& /*screenRect*/, int16_t flags) {
  ZN_CPoint point;
  GetTrackPoint(point);
  // A segment is drawn only with the track line on, plain drawing (flags 0) and a point that has
  // moved. The last point is updated in every case, so the next segment starts from here.
  if (fTrackLine && flags == 0 && point != fLastTrackPoint) {
    RGBForeColor(fColor);
    MoveTo(fLastTrackPoint.h, fLastTrackPoint.v);
    LineTo(point.h, point.v);
  }
  fLastTrackPoint = point;
}

void TThing::DrawTrackDots(const ZN_CRect& screenRect, int16_t flags) {
  DrawTrack(screenRect, flags);
  ZN_CPoint point;
  GetTrackPoint(point);
  // A dot is drawn only while tracking is on and the point lies in the drawn rectangle.
  if (!fTracking || !screenRect.Contains(point)) return;
  RGBForeColor(fColor);
  PenSize(2, 2);
  // With a 2-pixel pen, a line of zero length from (h-1, v-1) covers a 2 by 2 dot around the
  // point.
  MoveTo(static_cast<int16_t>(point.h - 1), static_cast<int16_t>(point.v - 1));
  LineTo(static_cast<int16_t>(point.h - 1), static_cast<int16_t>(point.v - 1));
  PenSize(1, 1);
}

void TThing::DrawCentreMark(ZN_CPoint p) {
  platform::HDC dc = GetCurrentDC();
  if (!dc) return;
  // The cross arms run from 5 pixels before the point to 9 after it, on each axis.
  MoveTo(static_cast<int16_t>(p.h - 5), p.v);
  LineTo(static_cast<int16_t>(p.h + 9), p.v);
  MoveTo(p.h, static_cast<int16_t>(p.v - 5));
  LineTo(p.h, static_cast<int16_t>(p.v + 9));

  Str255 text;
  GetStringListItem(text, kCentreMarkList, kCentreMarkItem);
  // With no text in the string list, only the cross is drawn.
  if (text.IsEmpty()) return;
  RGBColor fore;
  GetForeColor(fore);
  platform::HDC memory = platform::CreateCompatibleDC(dc);
  platform::HFONT font = GetStyleFont(&gDefaultTextStyle);
  platform::HFONT oldFont = platform::SelectObject(memory, font);
  platform::SIZE size{0, 0};
  platform::GetTextExtentPoint32(memory, text.Text(), text.Length(), &size);
  // The bitmap is created from the screen DC rather than the memory DC, so it matches the screen's
  // format. It is sized to the text's extent.
  platform::HBITMAP image = platform::CreateCompatibleBitmap(dc, size.cx, size.cy);
  platform::HBITMAP oldImage = platform::SelectObject(memory, image);
  // The text on white: white leaves the screen as it is, black inverts it.
  platform::SetBkColor(memory, platform::RGB(255, 255, 255));
  platform::SetTextColor(memory, RGBColorToDevice(fore));
  const platform::RECT all{0, 0, size.cx, size.cy};
  platform::ExtTextOut(memory, 0, 0, platform::ETO_OPAQUE, &all, text.Text(), text.Length());
  platform::SelectObject(memory, oldImage);
  // The original font is selected back, and the style font that comes out is released.
  ReleaseFont(platform::SelectObject(memory, oldFont));
  platform::DeleteDC(memory);
  // The order is top, left, bottom, right, so the height (cy) comes before the width (cx). The
  // image is placed 3 pixels right of and below the centre.
  const ZN_CRect source{0, 0, static_cast<int16_t>(size.cy), static_cast<int16_t>(size.cx)};
  ZN_CRect destination = source;
  destination += ZN_CPoint(static_cast<int16_t>(p.h + 3), static_cast<int16_t>(p.v + 3));
  BlitBitmap(image, dc, destination, false, kCentreMarkRop, source);
  platform::DeleteObject(platform::ToGdiObject(image));
}

// Properties.

void TThing::SetTracking(int16_t& field, int16_t value) {
  field = value;
  // The owner is told only when tracking is switched on. The display is invalidated either way.
  if (value && GetOwner()) GetOwner()->TrackingSwitchedOn();
  InvalidateDisplay();
}

int32_t TThing::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code == kTrackingCode)
    value = fTracking;
  else if (code == kTrackLineCode)
    value = fTrackLine;
  else
    return TSingleStyleLink::GetBoolProperty(code, value, enabled);
  return kHandled;
}

void TThing::SetBoolProperty(uint32_t code, int16_t value) {
  if (code == kTrackingCode)
    SetTracking(fTracking, value);
  else if (code == kTrackLineCode) {
    // The track line notifies and redraws only when it actually changes. Tracking does so on every
    // set.
    if (value != fTrackLine) SetTracking(fTrackLine, value);
  } else
    TSingleStyleLink::SetBoolProperty(code, value);
}

void TThing::StoreColor(const RGBColor& colour) {
  fColor = colour;
  // Storing black sets the default flag again, so SetDrawColor stops forcing the colour.
  fDefaultColor = IsBlack(colour) ? 1 : 0;
}

int32_t TThing::GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) {
  if (code != kColourCode) return TSingleStyleLink::GetColorProperty(code, colour, enabled);
  colour = fColor;
  return kHandled;
}

void TThing::SetColorProperty(uint32_t code, const RGBColor& colour) {
  if (code != kColourCode) {
    TSingleStyleLink::SetColorProperty(code, colour);
    return;
  }
  StoreColor(colour);
  InvalidateDisplay();
}

int32_t TThing::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                                 void* data) {
  if (!IsPositionCode(code)) return TSingleStyleLink::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  ListPositionTags(tagFunction, data);
  handled = 1;
  // For position codes, the position tags are listed, `handled` is set, and doneFunction's result
  // is returned.
  return doneFunction(data);
}

void TThing::SetName(const Str255& name) {
  TSingleStyleLink::SetName(name);
  // A redraw is needed only when the name is shown.
  if (IsNameShown()) InvalidateDisplay();
}

// Records.

void TThing::ListTags(TObjectWriter& writer) {
  // The thing's tag is listed before the base class's tags.
  writer.AddTag(this, tagUIThing);
  TSingleStyleLink::ListTags(writer);
}

void TThing::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIThing)
    writer.WriteColor(fColor);
  else
    TSingleStyleLink::WriteTag(tag, writer);
}

int32_t TThing::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIThing) return TSingleStyleLink::ReadTag(tag, reader);
  RGBColor colour;
  reader.ReadColor(colour);
  // Goes through StoreColor, so a stored black restores the default flag. The display is not
  // invalidated here.
  StoreColor(colour);
  return kHandled;
}

// The coordinates bar while the sketch tool edits a vertex.

uint32_t TThing::SketchFieldKey(int16_t index) {
  // Fields 17 and 18 are answered only when a vertex is selected and the owner's sketch tool is
  // current; everything else gives 0.
  if ((index != 17 && index != 18) || SelectedVertex() == 0 || !GetOwner() || !GetOwner()->InSketchTool()) return 0;
  TAttrKey key(kSketchFieldKey);
  // Field 17 passes true and field 18 false, which picks the coordinate component in the key.
  key.SetIndex(SelectedVertex(), index == 17);
  return key.GetCode();
}

int32_t TThing::AnswerSketchField(uint32_t key, const Str255& fieldLabel, double& minimum, double& maximum,
                                  FormulaDimension& dimension, TFormulaValue*& value, int16_t& enabled,
                                  int16_t& isSet, double& number, Str255& label, int16_t& flags) {
  // The computed property fills the number, range, dimension and enabled flag. If it does not
  // answer, the field is not answered either.
  if (GetComputedProperty(key, number, minimum, maximum, dimension, enabled) != kHandled) return kNotHandled;
  // A null value means the field shows a number with no formula behind it.
  value = nullptr;
  isSet = 1, enabled = 1, flags = 0;
  label = fieldLabel;
  return kHandled;
}

// Only the formula value's current value is used; without a value, the field is set to 0.
void TThing::SetSketchField(uint32_t key, TFormulaValue* value) { SetComputedProperty(key, value ? value->GetValue() : 0); }

void TThing::EnableConversionCommands() {
  // Nothing is enabled when the thing is not selected or memory is low.
  if (!IsSelected() || MemSpaceIsLow()) return;
  for (const int16_t command : kConversionCommands) EnableCommand(command, true);
}
