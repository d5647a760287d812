#include "TBasicMass.h"

#include <cmath>

#include "QDDraw.h"
#include "TDXFWriter.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

BodyTrackerFactory gCreateTracker = nullptr, gResizeTracker = nullptr;

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }

}  // namespace

void SetBodyTrackerFactories(BodyTrackerFactory create, BodyTrackerFactory resize) {
  gCreateTracker = create;
  gResizeTracker = resize;
}

void TBasicMass::Initialize() {
  TMass::Initialize();
  fEqualSides = 0;
  fSize = {0, 0};
}

bool TBasicMass::IsComplete() const {
  Vector2D size = const_cast<TBasicMass*>(this)->GetSize();
  return size.x > 0 && size.y > 0;
}

void TBasicMass::ComputeBoundingRadius() {
  const Vector2D size = GetSize();
  const double right = size.x / 2;
  const double top = fEqualSides ? right : size.y / 2;
  SetLocalBounds({-right, top, right, -top});
  TMass::ComputeBoundingRadius();
}

void TBasicMass::ResetGeometry() {
  if (!GetOwner()) return;
  ComputeBoundingRadius();
  ResetDerived();
  InvalidateCaches();
  ForEachPoint([](TLink* point, void* owner) { static_cast<TModelRoot*>(owner)->PointMoved(static_cast<TThing*>(point), 1); },
               GetOwner());
}

void TBasicMass::SetEqualSize(TModelRoot* world) {
  const double side = world ? world->DefaultSettingB() : 0.1;
  SetSize({side, side});
  ComputeBoundingRadius();
}

void TBasicMass::ApplySize(const Vector2D& size) {
  SetSize(size);
  ComputeBoundingRadius();
}

void TBasicMass::ResizeFromDrag(const Vector2D&, const Vector2D& dragged, const Transform2D& toAnchor,
                                const Transform2D& fromAnchor, bool snap) {
  Vector2D d = ApplyTransformToVector(toAnchor, dragged);
  double step = snap && GetOwner() ? GetOwner()->GetGridStep() : 0;
  if (fEqualSides) {
    step *= 2;
    if (std::fabs(d.x) > std::fabs(d.y)) d.x = Sign(d.x) * std::fabs(d.y);
    else d.y = Sign(d.y) * std::fabs(d.x);
  }
  RoundVectorToStep(d, step);
  Vector2D size = GetSize();
  Vector2D half{size.x / 2, size.y / 2};
  if (std::fabs(d.x) >= step) half.x = d.x / 2, size.x = std::fabs(d.x);
  if (std::fabs(d.y) >= step) half.y = d.y / 2, size.y = std::fabs(d.y);
  Vector2D centre = ApplyTransformToVector(fromAnchor, half);
  if (step == 0) step = 1e-16;
  if (std::fabs(centre.x) < step / 10) centre.x = 0;
  if (std::fabs(centre.y) < step / 10) centre.y = 0;
  SetPose({centre.x, centre.y, GetAngle()});
  SetSize(size);
  ComputeBoundingRadius();
  ResetGeometry();
}

bool TBasicMass::HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                                 int16_t& code) {
  if (TMass::HitBodyHotPoint(tolerance, world, worldOut, localOut, code)) return true;
  Vector2D local = world;
  WorldToLocalPoint(local);
  const DRect& b = GetLocalBounds();
  const Vector2D midpoints[4] = {{0, b.top}, {0, b.bottom}, {b.left, 0}, {b.right, 0}};
  Vector2D hit{0, 0};
  code = 0;
  for (int16_t i = 0; i < 4 && code == 0; ++i)
    if (std::fabs(local.x - midpoints[i].x) <= tolerance && std::fabs(local.y - midpoints[i].y) <= tolerance)
      code = static_cast<int16_t>(6 + i), hit = midpoints[i];
  if (code == 0) code = HitShapeHotPoint(tolerance, local, hit);
  if (code == 0) return false;
  localOut = hit;
  worldOut = hit;
  LocalToWorldPoint(worldOut);
  return true;
}

void TBasicMass::FinishOutline() {
  TMass::FinishOutline();
  CheckDimensions();
}

void TBasicMass::DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) {
  if ((flags & 2) && !IsComplete()) return;
  TMass::DrawOutline(screenRect, flags, frame, inset);
}

void TBasicMass::EnumerateOwnedObjects(LinkFunction function, void* data) {
  TMass::EnumerateOwnedObjects(function, data);
}

TCommand* TBasicMass::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gCreateTracker ? gCreateTracker(this, command, a, b, c) : nullptr;
}

TCommand* TBasicMass::MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  return gResizeTracker ? gResizeTracker(this, command, a, b, c) : nullptr;
}

bool TBasicMass::CanDoObjectCommand(int16_t command) {
  if (command == kDXFExportA || command == kDXFExportB || command == kExportOther) return GetShapeTag() != 0;
  return TMass::CanDoObjectCommand(command);
}

void TBasicMass::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  if (writer && kind == kDXFEntityPass) return WriteDXF(*writer);
  TMass::DoObjectCommand(object, kind);
}

void TBasicMass::ListTags(TObjectWriter& writer) {
  // A plain body has no engine shape: it lists no shape record.
  if (GetShapeTag() != 0) writer.AddTag(this, GetShapeTag());
  if (fEqualSides) writer.AddTag(this, tagUISquare);
  TMass::ListTags(writer);
}

void TBasicMass::WriteTag(int16_t tag, TObjectWriter& writer) {
  if ((tag == GetShapeTag() && tag != 0) || tag == tagUIShape) {
    const Vector2D size = GetSize();
    writer.WriteDouble(size.x);
    writer.WriteDouble(size.y);
    return;
  }
  if (tag == tagUISquare) return;
  TMass::WriteTag(tag, writer);
}

int32_t TBasicMass::ReadTag(int16_t tag, TObjectReader& reader) {
  if ((tag == GetShapeTag() && tag != 0) || tag == tagUIShape) {
    const double w = reader.ReadDouble();
    const double h = reader.ReadDouble();
    reader.FailIf(!std::isfinite(w) || !std::isfinite(h));
    ApplySize({w, h});
    if (tag == tagUIShape) TMass::ReadTag(tag, reader);
    return kHandled;
  }
  if (tag == tagUISquare) {
    fEqualSides = 1;
    return kHandled;
  }
  return TMass::ReadTag(tag, reader);
}
