/*
 * TLine is a segment stored as two world ends. Its midpoint, line frame, screen frame and screen
 * ends are cached behind validity flags that are cleared by geometry changes and cache
 * invalidation. Its pose is the midpoint with no rotation, so moving it shifts both ends by the
 * same delta. Screen hit tests and drawing first refresh the screen ends. On connecting to the
 * model root, a line finds that root's TLineHandler and joins it. The handler keeps lists of all
 * lines, selected lines and a scratch list in step through Connected, LinkRemoved and SetSelected.
 * FindNearestLineEnd searches a line list for the closest unused end.
 */
#include "TLine.h"

#include <cmath>
#include <limits>

#include "ClassRegistry.h"
#include "IsPointNearRay.h"
#include "QDDraw.h"
#include "TDXFWriter.h"
#include "TMass.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kEnd1X = FourCC("lp1X"), kEnd1Y = FourCC("lp1Y"), kEnd2X = FourCC("lp2X"), kEnd2Y = FourCC("lp2Y");
constexpr uint32_t kLineHandlerCode = FourCC("LinH");
// Pixels around an end that grab it, and by which the hit box grows.
constexpr int16_t kEndHandleSlack = 3, kLineBoxSlack = 2;

// Installed by SetLineTrackerFactory. While it is null, MakeResizeTracker returns null.
LineTrackerFactory gLineTracker = nullptr;
// While it is null, NewLine raises Failure.
TLineHandler::TemplateLoader gLineTemplateLoader = nullptr;

// Copies both ends into end1 and end2 and returns a pointer into those copies for the given code,
// or null for any other code. Callers edit the copy and write both ends back.
double* LineCoordinate(TLine& line, uint32_t code, Vector2D& end1, Vector2D& end2) {
  line.CopyEnd1(end1);
  line.CopyEnd2(end2);
  switch (code) {
    case kEnd1X: return &end1.x;
    case kEnd1Y: return &end1.y;
    case kEnd2X: return &end2.x;
    case kEnd2Y: return &end2.y;
    default: return nullptr;
  }
}

// Inclusive on both axes, so a slack of 3 covers 7 by 7 pixels.
bool InSquareAround(ZN_CPoint point, ZN_CPoint centre, int16_t slack) {
  return std::abs(point.h - centre.h) <= slack && std::abs(point.v - centre.v) <= slack;
}

}  // namespace

void SetLineTrackerFactory(LineTrackerFactory factory) { gLineTracker = factory; }

void RegisterLineClasses() {
  RegisterClass<TLine>("TLine", FourCC("Line"));
  RegisterClass<TLineHandler>("TLineHandler", kLineHandlerCode);
}

Vector2D& CopyRect16(const Vector2D& source, Vector2D& out) { return out = source; }

// ---- TLine

TLine::~TLine() {
  // Disconnects only while the line is still linked to its handler.
  if (fHandler && IsLinkedTo(fHandler)) Disconnect(fHandler);
}

void TLine::Initialize() {
  fEnd1 = fEnd2 = fMidpoint = fScreenMidpoint = {0, 0};
  fLabelPoint = {0, 0};
  fMidpointValid = fScreenFrameValid = fLineFrameValid = fScreenEndsValid = 0;
  fScreenFrame = fLineFrame = gIdentityTransform;
  fStyle = 0;
  fHandler = nullptr;
  ResetUseMarks(0);
  TThing::Initialize();
}

void TLine::Moved() {
  GeometryChanged();
  Changed(kDisplayChange);
  InvalidateDisplay();
}

// With notify false, only the end changes: the midpoint cache is left as it is and nothing is
// reported.
void TLine::StoreEnd(Vector2D& end, const Vector2D& point, bool notify) {
  end = point;
  if (!notify) return;
  fMidpointValid = 0;
  GeometryChanged();
  Changed(kDisplayChange);
}

void TLine::MarkEnd1Used(int16_t value) {
  // fBothUsed follows only when both ends now hold the same mark. For example, end 1 set to 1
  // while end 2 is 0 leaves fBothUsed unchanged.
  fEnd1Used = value;
  if (fEnd1Used == fEnd2Used) fBothUsed = value;
}

void TLine::MarkEnd2Used(int16_t value) {
  fEnd2Used = value;
  if (fEnd1Used == fEnd2Used) fBothUsed = value;
}

const Vector2D& TLine::Midpoint() {
  // Computed lazily and kept until fMidpointValid is cleared.
  if (!fMidpointValid) {
    fMidpoint = {(fEnd1.x + fEnd2.x) / 2, (fEnd1.y + fEnd2.y) / 2};
    fMidpointValid = 1;
  }
  return fMidpoint;
}

int32_t TLine::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                   FormulaDimension& dimension, int16_t& enabled) {
  Vector2D a, b;
  const double* coordinate = LineCoordinate(*this, code, a, b);
  // Only the four end coordinates are handled here, and every other code goes to TThing.
  if (!coordinate) return TThing::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  value = *coordinate;
  dimension = kLengthDimension;
  enabled = 1;
  return kHandled;
}

void TLine::SetComputedProperty(uint32_t code, double value) {
  Vector2D a, b;
  double* coordinate = LineCoordinate(*this, code, a, b);
  if (!coordinate) return TThing::SetComputedProperty(code, value);
  *coordinate = value;
  // Both ends are written back without notifying, and then a single Moved reports the change.
  SetEnd1(a, false);
  SetEnd2(b, false);
  // Cleared because the silent writes left the midpoint cache as it was.
  fMidpointValid = 0;
  Moved();
}

TLineHandler* TLine::FindHandler() {
  // A failed lookup leaves fHandler null, so the search is tried again on the next call.
  if (!fHandler && GetOwner()) fHandler = static_cast<TLineHandler*>(GetOwner()->FindFirstOfClass(kLineHandlerCode));
  return fHandler;
}

void TLine::Connected(TLink* object) {
  TThing::Connected(object);
  // Only a connection to the model root looks up the handler and registers this line with it.
  if (!IsMemberOfClass(object, TModelRoot::kClassId)) return;
  fHandler = static_cast<TLineHandler*>(object->FindFirstOfClass(kLineHandlerCode));
  if (fHandler) fHandler->Connect(this);
}

void TLine::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUILine);
  TThing::ListTags(writer);
}

void TLine::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUILine) return TThing::WriteTag(tag, writer);
  // Record layout: end 1, end 2, the style as a long, then version 2. ReadTag reads them in the
  // same order.
  writer.WriteVector(fEnd1);
  writer.WriteVector(fEnd2);
  writer.WriteLong(fStyle);
  writer.WriteVersion(2);
}

int32_t TLine::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUILine) return TThing::ReadTag(tag, reader);
  const Vector2D end1 = reader.ReadPointPair(), end2 = reader.ReadPointPair();
  // Any non-finite coordinate fails the read before any field is changed.
  reader.FailIf(!std::isfinite(end1.x) || !std::isfinite(end1.y) || !std::isfinite(end2.x) || !std::isfinite(end2.y));
  fEnd1 = end1;
  fEnd2 = end2;
  // The style is stored as a long but kept in 16 bits.
  fStyle = static_cast<int16_t>(reader.ReadLong());
  fMidpointValid = 0;
  GeometryChanged();
  Changed(kDisplayChange);
  reader.ReadVersion(2);
  return kHandled;
}

bool TLine::CanDoObjectCommand(int16_t command) {
  return command == kDXFExportA || command == kDXFExportB || TThing::CanDoObjectCommand(command);
}

void TLine::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  // Only the DXF entity pass writes the line. End 1 is written as the first point, and end 2 as
  // groups 11, 21 and 31 with a z of 0.
  if (!writer || kind != kDXFEntityPass) return TThing::DoObjectCommand(object, kind);
  writer->BeginEntity(kDXFLine, Str255());
  writer->WritePoint(fEnd1.x, fEnd1.y, 0, kLengthDimension);
  writer->WriteRealGroup(11, fEnd2.x, kLengthDimension);
  writer->WriteRealGroup(21, fEnd2.y, kLengthDimension);
  writer->WriteRealGroup(31, 0, kLengthDimension);
}

void TLine::ListPositionTags(TagFunction function, void* data) {
  TThing::ListPositionTags(function, data);
  function(tagUILine, data);
}

void TLine::SetSelected(int16_t on, int16_t flag) {
  TThing::SetSelected(on, flag);
  // The handler's selected list follows the line's selection.
  if (GetOwner() && FindHandler()) fHandler->SetLineSelected(this, on != 0);
}

// ---- Geometry

void TLine::SetPose(const Pose2D& pose) {
  // Taken as a copy, because Midpoint returns fMidpoint, which is overwritten below. Example: ends
  // (0, 0) and (4, 2) have midpoint (2, 1), so pose (5, 5) gives a delta of (3, 4) and ends (3, 4)
  // and (7, 6).
  const Vector2D m = Midpoint();
  const Vector2D delta{pose.x - m.x, pose.y - m.y};
  fEnd1 = {fEnd1.x + delta.x, fEnd1.y + delta.y};
  fEnd2 = {fEnd2.x + delta.x, fEnd2.y + delta.y};
  // The new midpoint is known exactly, so the cache is set valid without recomputing.
  fMidpoint = {pose.x, pose.y};
  fMidpointValid = 1;
  GeometryChanged();
  Changed(kDisplayChange);
}

void TLine::GetPose(Pose2D& pose) {
  const Vector2D& m = Midpoint();
  pose = {m.x, m.y, 0};
}

void TLine::GetPosition(Vector2D& position) { position = Midpoint(); }

void TLine::UpdateFrame() {
  if (fLineFrameValid) return;
  const Vector2D& m = Midpoint();
  // The frame has the midpoint as its origin and a rotation of 0.
  fLineFrame = MakeRotationFrame({m.x, m.y, 0});
  fLineFrameValid = 1;
}

void TLine::GetFrame(Transform2D& frame) {
  UpdateFrame();
  frame = fLineFrame;
}

void TLine::GeometryChanged() {
  TThing::GeometryChanged();
  // Only the line frame is dropped here, while the screen caches are dropped by InvalidateCaches.
  fLineFrameValid = 0;
}

void TLine::InvalidateCaches() {
  TThing::InvalidateCaches();
  fScreenFrameValid = fScreenEndsValid = 0;
}

void TLine::GetScreenFrame(Transform2D& frame) { frame = fScreenFrame; }

void TLine::WorldToScreen(const Vector2D& point, ZN_CPoint& screenPoint) {
  // Without an owner, the identity transform maps world to screen.
  if (GetOwner()) return GetOwner()->WorldToScreen(point, screenPoint);
  screenPoint = TransformToScreenPoint(gIdentityTransform, point);
}

void TLine::UpdateScreenOutline(int16_t /*flag*/) {
  if (!fScreenFrameValid && GetOwner()) {
    Transform2D own;
    // The owner may supply this line's frame. Otherwise the screen frame is the view transform
    // composed with the line frame.
    if (GetOwner()->GetFrameTransformFor(this, own)) {
      fScreenFrame = own;
    } else {
      Transform2D view = gIdentityTransform, frame;
      GetViewTransform(view);
      GetFrame(frame);
      ComposeTransforms(view, frame, fScreenFrame);
    }
    fScreenFrameValid = 1;
  }
  UpdateScreenEnds();
}

void TLine::UpdateScreenEnds() {
  // Called only to make sure fMidpoint is valid.
  Midpoint();
  if (fScreenEndsValid) return;
  WorldToScreen(fEnd1, fScreen1);
  WorldToScreen(fEnd2, fScreen2);
  // The screen midpoint is the unrounded average, and the label point rounds it. For example, ends
  // at h 3 and 6 give 4.5, which rounds to 5.
  fScreenMidpoint = {(fScreen1.h + fScreen2.h) / 2.0, (fScreen1.v + fScreen2.v) / 2.0};
  fLabelPoint = ZN_CPoint(static_cast<int16_t>(std::lround(fScreenMidpoint.x)),
                          static_cast<int16_t>(std::lround(fScreenMidpoint.y)));
  fScreenEndsValid = 1;
}

void TLine::GetLabelPoint(ZN_CPoint& point) {
  UpdateScreenEnds();
  point = fLabelPoint;
}

// ---- Hit tests and drawing

bool TLine::HitEndHandle(ZN_CPoint point, int16_t& end) {
  UpdateScreenEnds();
  // When both squares contain the point, end 0 wins.
  if (InSquareAround(point, fScreen1, kEndHandleSlack)) return end = 0, true;
  if (InSquareAround(point, fScreen2, kEndHandleSlack)) return end = 1, true;
  return false;
}

bool TLine::ContainsPoint(ZN_CPoint point) {
  UpdateScreenEnds();
  // The box around both ends, grown by 2 pixels, rejects far points before the ray test, which
  // works relative to screen end 1.
  const int left = std::min(fScreen1.h, fScreen2.h) - kLineBoxSlack, right = std::max(fScreen1.h, fScreen2.h) + kLineBoxSlack;
  const int top = std::min(fScreen1.v, fScreen2.v) - kLineBoxSlack, bottom = std::max(fScreen1.v, fScreen2.v) + kLineBoxSlack;
  if (point.h < left || point.h > right || point.v < top || point.v > bottom) return false;
  return IsPointNearRay(point - fScreen1, fScreen2 - fScreen1);
}

bool TLine::IntersectsRect(const ZN_CRect& rect) {
  UpdateScreenEnds();
  auto inside = [&](ZN_CPoint p) { return p.h >= rect.left && p.h <= rect.right && p.v >= rect.top && p.v <= rect.bottom; };
  // True only when both screen ends lie inside the rectangle, edges included.
  return inside(fScreen1) && inside(fScreen2);
}

bool TLine::HitEnd(double t, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut) {
  for (const Vector2D& end : {fEnd1, fEnd2}) {
    // The tolerance t applies to each axis in world units, and end 1 is tried first. worldOut gets
    // the end, and localOut gets the end converted to local coordinates.
    if (std::fabs(world.x - end.x) > t || std::fabs(world.y - end.y) > t) continue;
    worldOut = localOut = end;
    WorldToLocalPoint(localOut);
    return true;
  }
  return false;
}

void TLine::DrawSegment(int16_t flags) {
  UpdateScreenEnds();
  ZN_CPoint a = fScreen1, b = fScreen2;
  // Flag 4 uses a 2-pixel pen. When the h and v differences have opposite signs, both ends move up
  // one pixel.
  if (flags & 4) {
    PenSize(2, 2);
    if ((b.h - a.h < 0) != (b.v - a.v < 0)) {
      a.v = static_cast<int16_t>(a.v - 1);
      b.v = static_cast<int16_t>(b.v - 1);
    }
  } else {
    PenSize(1, 1);
  }
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

void TLine::DrawUnder(const ZN_CRect& /*screenRect*/, int16_t flags) { DrawSegment(flags); }

void TLine::DrawShape(const ZN_CRect& /*screenRect*/, int16_t flags) { DrawSegment(flags); }

void TLine::DrawHandles(const ZN_CRect& /*screenRect*/, int16_t /*a*/, int16_t /*b*/) {
  // With a NOT-XOR pen, the segment and end squares are inverted on the screen. Each square runs
  // from -2 to +3 around a screen end that DrawSegment has just refreshed.
  PenMode(platform::R2_NOTXORPEN);
  DrawSegment(4);
  PenSize(1, 1);
  for (ZN_CPoint end : {fScreen1, fScreen2}) {
    const ZN_CRect square{static_cast<int16_t>(end.v - 2), static_cast<int16_t>(end.h - 2),
                          static_cast<int16_t>(end.v + 3), static_cast<int16_t>(end.h + 3)};
    InvertRect(square);
  }
}

TCommand* TLine::MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gLineTracker ? gLineTracker(this, command, a, b, c) : nullptr;
}

// ---- TLineHandler

void TLineHandler::SetTemplateLoader(TemplateLoader loader) { gLineTemplateLoader = loader; }

TLineHandler::~TLineHandler() {
  // Each list that was created is freed.
  for (TObjectList* list : {fLines, fSelected, fScratch})
    if (list) list->Free();
}

void TLineHandler::Initialize() {
  fLines = fSelected = fScratch = nullptr;
  THandlerLink::Initialize();
  // The lists are nulled before creation so that, if one fails, Free and the destructor release
  // only those already made. The exception is then rethrown.
  try {
    for (TObjectList** list : {&fLines, &fSelected, &fScratch}) {
      *list = new TObjectList;
      (*list)->IObjectList();
    }
  } catch (...) {
    Free();
    throw;
  }
}

void TLineHandler::SetLineSelected(TLink* object, bool on) {
  // Objects that are not lines are ignored, as are calls before the lists exist. Duplicates are
  // never inserted.
  if (!IsMemberOfClass(object, TLine::kClassId) || !fSelected) return;
  if (on) {
    if (!fSelected->Contains(object)) fSelected->InsertLast(object);
  } else {
    fSelected->Delete(object);
  }
}

void TLineHandler::ForEachLine(LineFunction function, void* data) {
  if (!fLines) return;
  fLines->EachDo([&](TObject* line) { function(static_cast<TLine*>(line), data); });
}

void TLineHandler::AddLine(TLine* line) {
  // A line already present is ignored. A line that is already selected also joins the selected
  // list.
  if (!fLines || fLines->Contains(line)) return;
  fLines->InsertLast(line);
  if (line->IsSelected()) SetLineSelected(line, true);
}

void TLineHandler::RemoveLine(TLine* line) {
  for (TObjectList* list : {fLines, fSelected, fScratch})
    if (list) list->Delete(line);
}

void TLineHandler::RemoveUsedLines() {
  if (!fLines) return;
  // Walks from the end so that removing line i does not shift entries not yet visited.
  for (int32_t i = fLines->GetSize(); i >= 1; --i) {
    auto* line = static_cast<TLine*>(fLines->At(i));
    if (!line->HasUseMark()) continue;
    RemoveLine(line);
    line->DisconnectAll();
  }
}

TObjectList* TLineHandler::CollectSelectedLines() {
  // The returned list is the handler's own scratch list, which every call empties and refills.
  fScratch->DeleteAll();
  fLines->EachDo([&](TObject* line) {
    if (static_cast<TLine*>(line)->IsSelected()) fScratch->InsertLast(line);
  });
  return fScratch;
}

TLine* TLineHandler::NewLine(int32_t a, int32_t b) {
  // A null loader or a null result raises Failure, and a result that is not a TLine yields null.
  TLink* made = gLineTemplateLoader ? gLineTemplateLoader(kLineTemplate, GetOwner(), a, b) : nullptr;
  if (!made) Failure(-108, 0);
  return IsMemberOfClass(made, TLine::kClassId) ? static_cast<TLine*>(made) : nullptr;
}

void TLineHandler::Connected(TLink* object) {
  THandlerLink::Connected(object);
  if (IsMemberOfClass(object, TLine::kClassId)) AddLine(static_cast<TLine*>(object));
}

void TLineHandler::LinkRemoved(TLink* other) {
  if (IsMemberOfClass(other, TLine::kClassId)) RemoveLine(static_cast<TLine*>(other));
  THandlerLink::LinkRemoved(other);
}

void TLineHandler::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUILineHandler);
  THandlerLink::ListTags(writer);
}

void TLineHandler::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUILineHandler) return THandlerLink::WriteTag(tag, writer);
  writer.WriteVersion(2);
}

int32_t TLineHandler::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUILineHandler) return THandlerLink::ReadTag(tag, reader);
  reader.ReadVersion(2);
  return kHandled;
}

// ---- The object converter's search

TLine* FindNearestLineEnd(const Vector2D& point, const TLine* excluded, TObjectList* lines, int32_t& start,
                          int16_t& which) {
  // start is read and written. It is advanced past leading fully used lines so that later calls
  // skip them, and the function returns null when start is already past the end.
  if (!lines || lines->GetSize() < start) return nullptr;
  while (start <= lines->GetSize() && static_cast<TLine*>(lines->At(start))->IsFullyUsed()) ++start;
  double best = std::numeric_limits<double>::max();
  TLine* answer = nullptr;
  // The search stops early at an exact hit of distance 0, and excluded and fully used lines are
  // skipped. The strict comparison keeps the earlier candidate on ties, and end 1 is preferred to
  // end 2 of the same line.
  for (int32_t i = start; i <= lines->GetSize() && best != 0; ++i) {
    auto* line = static_cast<TLine*>(lines->At(i));
    if (!line || line == excluded || line->IsFullyUsed()) continue;
    const Vector2D e1 = line->GetEnd1(), e2 = line->GetEnd2();
    const double d1 = std::hypot(e1.x - point.x, e1.y - point.y), d2 = std::hypot(e2.x - point.x, e2.y - point.y);
    // which is 1 for end 1 and 0 for end 2, and it is left unchanged when nothing is found.
    // Example: for point (0, 0), end 1 at (3, 4) is 5 away and end 2 at (1, 0) is 1 away, so which
    // becomes 0.
    if (!line->IsEnd1Used() && d1 < best) best = d1, answer = line, which = 1;
    if (!line->IsEnd2Used() && d2 < best) best = d2, answer = line, which = 0;
  }
  return answer;
}
