/*
 * Keeps a point's pose in its body's frame as three formula values (x, y, angle) and converts to
 * and from the world through that body; with no body the local pose is used as the world pose.
 * Links attached at the point are kept in fAttached, and those that are constraints hear of
 * geometry changes, selection, marks, hold propagation and drawing. Local coordinates are exposed
 * as formula-valued properties and world coordinates as computed ones, and both kinds of record
 * write and read the body reference and the three values. Screen and world positions are cached
 * lazily by UpdatePositionCache and dropped by InvalidateCaches. Initialize must run first, since
 * it creates the attached list and the formula values that almost every method dereferences.
 */
#include "TPoint.h"

#include <algorithm>
#include <cmath>

#include "ToolboxSubstitutes.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TConstraint.h"
#include "TDXFWriter.h"
#include "TMass.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TSnapshotNotes.h"
#include "ZNException.h"

namespace {

// Stays null until SetPointTrackerFactory registers a factory.
PointTrackerFactory gPointTracker = nullptr;

}  // namespace

void SetPointTrackerFactory(PointTrackerFactory factory) { gPointTracker = factory; }

TCommand* TPoint::MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) {
  // With no registered factory no creation tracker exists, and callers get null.
  return gPointTracker ? gPointTracker(this, command, a, b, c) : nullptr;
}

namespace {

// The local codes map straight onto fX, fY and fAngle. The world codes are computed by passing the
// pose through the body. kHoldCode is swallowed on writes and, in ListPropertyTags, lists the
// position tag.
constexpr uint32_t kLocalX = FourCC("p__x"), kLocalY = FourCC("p__y"), kLocalR = FourCC("p__r"),
                   kWorldX = FourCC("p_Wx"), kWorldY = FourCC("p_Wy"), kWorldR = FourCC("p_Wr"),
                   kHoldCode = FourCC("fTwx"), kTotalForceShown = FourCC(" Tt "), kBodyText = FourCC("mass"),
                   kConstraintText = FourCC("cstr"), kPartOfText = FourCC("PaOf");

// The cast is unchecked, so callers pass entries of fAttached, which are all treated as links.
// Links that are not constraints give null, so every loop below skips them.
TConstraint* AsConstraint(TObject* object) {
  auto* link = static_cast<TLink*>(object);
  return link->IsConstraint() ? static_cast<TConstraint*>(link) : nullptr;
}

}  // namespace

TPoint::~TPoint() {
  // Each dispose hands back the value stored in the field. fAttached is tested because it stays
  // null if Initialize failed before creating it.
  fX = DisposeFormulaValue(fX);
  fY = DisposeFormulaValue(fY);
  fAngle = DisposeFormulaValue(fAngle);
  if (fAttached) fAttached->Free();
}

void TPoint::Initialize() {
  // The fields are cleared before the base initializes. If any allocation fails, the partly built
  // object is freed and the exception is rethrown.
  fCacheValid = 0;
  fBody = nullptr;
  fSquare = fHold = 0;
  TVectorPoint::Initialize();
  try {
    fAttached = NewEmptyObjectList();
    FailNIL(fAttached);
    fX = NewPlainFormulaValue();
    fY = NewPlainFormulaValue();
    fAngle = NewPlainFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

void TPoint::WriteTypeCode(TObjectWriter& writer) {
  // The class code must come before the base's type code.
  writer.WriteClassCode(FourCC("poin"));
  TVectorPoint::WriteTypeCode(writer);
}

// Body and local pose.

void TPoint::SetBody(TMass* body) {
  // Setting the current body again does nothing, so the point is never removed from and re-added
  // to the same body's list. Otherwise the old body's list drops the point before the new body is
  // connected and lists it.
  if (body == fBody) return;
  DetachFromBody();
  if (body) Connect(body);
  fBody = body;
  if (body) body->AddPoint(this);
  RequestRedraw();
}

void TPoint::DetachFromBody() {
  // Only the body's point list and fBody change here. The link made by Connect stays.
  if (!fBody) return;
  fBody->RemovePoint(this);
  fBody = nullptr;
}

Pose2D TPoint::GetLocalPose() { return {fX->GetValue(), fY->GetValue(), fAngle->GetValue()}; }

Vector2D TPoint::GetLocalPosition() { return {fX->GetValue(), fY->GetValue()}; }

void TPoint::SetLocalPose(const Pose2D& pose) {
  // A held point ignores pose changes. Only the cached values are overwritten, so a formula keeps
  // its text while its value moves.
  if (fHold) return;
  fX->SetCachedValue(pose.x);
  fY->SetCachedValue(pose.y);
  fAngle->SetCachedValue(pose.angle);
  GeometryChanged();
}

void TPoint::SetLocalPoseIfChanged(const Pose2D& pose) {
  // An equal pose returns early, which skips GeometryChanged and the constraint notices.
  const Pose2D now = GetLocalPose();
  if (now.x == pose.x && now.y == pose.y && now.angle == pose.angle) return;
  SetLocalPose(pose);
  // Off-body is rechecked only for formula-driven x or y on a body other than number 0. Note that
  // SetLocalPose may have been ignored if the point is held.
  if ((fX->IsFormula() || fY->IsFormula()) && fBody && fBody->GetNumber() != 0)
    fOffBody = !fBody->ContainsLocalPoint(GetLocalPosition());
}

void TPoint::RecheckOffBody() {
  fOffBody = fBody && fBody->GetNumber() != 0 ? !fBody->ContainsLocalPoint(GetLocalPosition()) : 0;
}

void TPoint::UpdatePositionCache() {
  // With no body the cache is left as it is, so GetLabelPoint and GetBounds see whatever was
  // stored last.
  if (fCacheValid || !fBody) return;
  fWorldPosition = GetLocalPosition();
  fBody->LocalToWorldPoint(fWorldPosition);
  fBody->LocalToScreenPoint(GetLocalPosition(), fScreenPosition);
  fCacheValid = 1;
}

void TPoint::MoveToPose(const Pose2D& pose) {
  // With an owner, the owner places the point (flag 0). Without one, the pose goes straight to
  // SetPose.
  if (!GetOwner()) return SetPose(pose);
  GetOwner()->PlacePointAt(pose, this, 0);
}

// Attached objects.

void TPoint::AddConstraint(TLink* object) {
  Connect(object);
  // The Contains test keeps each link at most once in the list, even when added twice.
  if (!fAttached->Contains(object)) fAttached->InsertLast(object);
}

void TPoint::ForEachAttached(LinkFunction function, void* data) {
  // Object lists are 1-based here, from 1 to GetSize.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) function(static_cast<TLink*>(fAttached->At(i)), data);
}

TLink* TPoint::FirstAttachedThat(LinkTest test, void* data) {
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (test(static_cast<TLink*>(fAttached->At(i)), data)) return static_cast<TLink*>(fAttached->At(i));
  return nullptr;
}

bool TPoint::AllAttachedAgree() {
  // The result is false for an immovable point or one with nothing attached. Otherwise it is true
  // only if every attached constraint lets this point move; links that are not constraints never
  // veto.
  if (!IsMovable() || fAttached->GetSize() == 0) return false;
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    TConstraint* c = AsConstraint(fAttached->At(i));
    if (c && !c->PointMayMove(this)) return false;
  }
  return true;
}

bool TPoint::IsHeldByAttached() {
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    TConstraint* c = AsConstraint(fAttached->At(i));
    // One holding constraint is enough.
    if (c && c->HoldsPointInPlace(this)) return true;
  }
  return false;
}

bool TPoint::IsRigidlyBound() {
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    TConstraint* c = AsConstraint(fAttached->At(i));
    // A single joined constraint that binds bodies rigidly makes the world properties read-only
    // (GetComputedProperty and SetComputedProperty).
    if (c && c->IsJoined() && c->BindsBodiesRigidly()) return true;
  }
  return false;
}

void TPoint::PropagateHold(bool hold) {
  // Every point in each attached constraint's point list is held or released, including this point
  // if it is listed. Lists that are absent are skipped.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    TConstraint* c = AsConstraint(fAttached->At(i));
    if (!c || !c->GetPointList()) continue;
    TObjectList* points = c->GetPointList();
    for (int32_t j = 1; j <= points->GetSize(); ++j) {
      auto* link = static_cast<TLink*>(points->At(j));
      if (!link->IsPoint()) continue;
      auto* p = static_cast<TPoint*>(link);
      // Propagate 0 keeps the spread to one level, so two points sharing constraints cannot
      // recurse into each other.
      if (hold) p->Hold(0);
      else p->Release(0);
    }
  }
}

void TPoint::Hold(int16_t propagate) {
  fHold = 1;
  if (propagate) PropagateHold(true);
}

void TPoint::Release(int16_t propagate) {
  fHold = 0;
  if (propagate) PropagateHold(false);
}

Pose2D TPoint::GetBodyVelocity() {
  TFormulaValue *x = nullptr, *y = nullptr, *r = nullptr;
  GetVelocityFormulas(x, y, r);
  // A point with no body, or a body missing any velocity formula, reports zero velocity.
  if (!x || !y || !r) return {0, 0, 0};
  return {x->GetValue(), y->GetValue(), r->GetValue()};
}

bool TPoint::IsAbove(TPoint* other) {
  // A bodiless point counts as above any other. Against a bodiless other point it is never above,
  // unless it is bodiless too.
  if (!fBody) return true;
  if (!other->fBody) return false;
  // On a shared body the list is scanned from last to first, and whichever of the two points is
  // met first is above. So a later entry lies above an earlier one.
  if (other->fBody == fBody) {
    TObjectList* points = fBody->GetPoints();
    for (int32_t i = points->GetSize(); i >= 1; --i) {
      if (points->At(i) == this) return true;
      if (points->At(i) == other) return false;
    }
    return false;
  }
  // This point is below when its body lies on the other body's join-parent chain. For example, if
  // the other's body has join parent B and this body is B, the result is false.
  for (TMass* m = other->fBody; m; m = m->GetJoinParent())
    if (m == fBody) return false;
  return true;
}

// The hot point: the tolerance is a world distance, so it is the same in
// the body's frame whatever the body's angle.
bool TPoint::HitPointHotPoint(double tolerance, const Vector2D& world, Vector2D& local, Vector2D& worldOut,
                              int16_t& kind) {
  // The test is a square of half-width e on each local axis, not a circle. For example, tolerance
  // -2 gives e = 2; a mouse at local (5,3) against a point at (4,4) differs by 1 and 1, so it
  // hits.
  const double e = std::fabs(tolerance);
  Vector2D mouse = world;
  WorldToLocalPoint(mouse);
  const Vector2D at = GetLocalPosition();
  if (std::fabs(mouse.x - at.x) > e || std::fabs(mouse.y - at.y) > e) return false;
  kind = 1;
  local = at;
  GetPosition(worldOut);
  return true;
}

// Properties.

int32_t TPoint::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kTotalForceShown) return TVectorPoint::GetBoolProperty(code, value, enabled);
  // Only the total-force-shown code is handled here. It is enabled only while something is
  // attached.
  value = VectorShown(2);
  enabled = fAttached->GetSize() > 0;
  return kHandled;
}

TFormulaValue* TPoint::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  // For the local codes, minimum and maximum are left as the caller set them.
  enabled = 1;
  switch (code) {
    case kLocalX: dimension = kLengthDimension; return fX;
    case kLocalY: dimension = kLengthDimension; return fY;
    case kLocalR: dimension = kAngleDimension; return fAngle;
    default: return TVectorPoint::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  }
}

void TPoint::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  switch (code) {
    case kLocalX:
    case kLocalY:
      // A null value is ignored. Replacing x or y tells the owner the point moved, whereas
      // replacing the angle below tells no one.
      if (!value) return;
      ReplaceFormulaValue(value, code == kLocalX ? fX : fY);
      if (GetOwner()) GetOwner()->PointMoved(this, 1);
      return;
    case kLocalR:
      if (value) ReplaceFormulaValue(value, fAngle);
      return;
    case kWorldX:
    case kWorldY:
    // World writes go through the computed path, and a null value sets that coordinate to 0.
    case kWorldR: return SetComputedProperty(code, value ? value->GetValue() : 0);
    case kHoldCode: return;
    default: TVectorPoint::SetNumberProperty(code, value);
  }
}

int32_t TPoint::GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                                    FormulaDimension& dimension, int16_t& enabled) {
  if (code != kWorldX && code != kWorldY && code != kWorldR)
    return TVectorPoint::GetComputedProperty(code, value, minimum, maximum, dimension, enabled);
  // World x and y are not reported while local x or y is a formula. World angle is reported in any
  // case.
  if (code != kWorldR && (fX->IsFormula() || fY->IsFormula())) return kNotHandled;
  Vector2D p;
  GetPosition(p);
  value = code == kWorldX ? p.x : code == kWorldY ? p.y : GetAngle();
  dimension = code == kWorldR ? kAngleDimension : kLengthDimension;
  // Editing is off when rigidly bound, and also for the world angle when the local angle is a
  // formula.
  enabled = !(IsRigidlyBound() || (code == kWorldR && fAngle->IsFormula()));
  return kHandled;
}

void TPoint::SetComputedProperty(uint32_t code, double value) {
  if (code != kWorldX && code != kWorldY && code != kWorldR) return TVectorPoint::SetComputedProperty(code, value);
  // Writes are refused while rigidly bound.
  if (IsRigidlyBound()) return;
  Pose2D pose;
  // The whole world pose is read, one coordinate is replaced, and the pose is turned back into
  // local values by SetPose; a held point therefore ignores the write. The owner hears of the move
  // only afterwards.
  GetPose(pose);
  (code == kWorldX ? pose.x : code == kWorldY ? pose.y : pose.angle) = value;
  SetPose(pose);
  UpdateAllLinked();
  if (GetOwner()) GetOwner()->PointMoved(this, 1);
}

int32_t TPoint::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  enabled = 1;
  // The body's ID text is given; with no body the code is not handled.
  if (code == kBodyText) {
    if (!fBody) return kNotHandled;
    fBody->GetIDText(text);
    return kHandled;
  }
  // Both texts are empty when nothing is attached. The constraint text comes from the first
  // attached link only; the part-of text comes from string list 10000, item 10.
  if (code == kConstraintText || code == kPartOfText) {
    text = Str255();
    if (fAttached->GetSize() == 0) return kHandled;
    if (code == kConstraintText) static_cast<TLink*>(fAttached->At(1))->GetReferenceText(text);
    else GetIndString(text, 10000, 10);
    return kHandled;
  }
  return TVectorPoint::GetStringProperty(code, text, enabled);
}

// Links.

void TPoint::Connected(TLink* object) {
  TVectorPoint::Connected(object);
  // Becoming linked to its owner while bodiless makes the owner reattach the point.
  if (object == GetOwner() && !fBody && GetOwner()) GetOwner()->ReattachPoint(this);
}

void TPoint::LinkRemoved(TLink* object) {
  // fAttached is tested since removal can arrive on a partly built point.
  if (fAttached && fAttached->Contains(object)) fAttached->Delete(object);
  // The world pose is captured before detaching, because afterwards no body is left to convert it.
  if (object == fBody && fBody) {
    Pose2D world;
    GetPose(world);
    const int16_t number = fBody->GetNumber();
    DetachFromBody();
    // The hold is cleared first, otherwise SetLocalPose would return without storing the pose.
    fHold = 0;
    SetLocalPose(world);
    // Formulas are replaced by constants, so the point stays where it was in the world instead of
    // re-evaluating in another frame.
    if (fX->IsFormula() || fY->IsFormula() || fAngle->IsFormula()) {
      SetFormulaConstant(world.x, fX);
      SetFormulaConstant(world.y, fY);
      SetFormulaConstant(world.angle, fAngle);
    }
    SetOffBody(0);
    // A point that lost a non-background body falls back to the owner's link number 0, if that
    // link is a mass.
    if (number != 0 && GetOwner()) {
      TLink* background = GetOwner()->FindLinkedByNumber(0);
      if (background && background->IsMass()) SetBody(static_cast<TMass*>(background));
    }
  }
  TVectorPoint::LinkRemoved(object);
}

void TPoint::RedrawWith(TLink* object) {
  // Only a redraw of the body redraws the point.
  if (object == fBody) RequestRedraw();
}

void TPoint::CollectRigidCluster(TLink* sender, TObjectList* bodies, TObjectList* constraints) {
  // The sender is skipped so the walk does not go straight back to the link it came from.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    auto* link = static_cast<TLink*>(fAttached->At(i));
    if (link != sender) link->CollectRigidCluster(this, bodies, constraints);
  }
  if (fBody && sender != fBody) fBody->CollectRigidCluster(this, bodies, constraints);
}

void TPoint::SetEngineIndex(int32_t index) {
  // The index goes to each attached link and is not kept on the point.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) static_cast<TLink*>(fAttached->At(i))->SetEngineIndex(index);
}

bool TPoint::CanDoObjectCommand(int16_t command) {
  return command == kDXFExportA || command == kDXFExportB || TVectorPoint::CanDoObjectCommand(command);
}

void TPoint::DoObjectCommand(TObject* object, int16_t kind) {
  auto* writer = dynamic_cast<TDXFWriter*>(object);
  // Any other object or pass goes to the base. The entity pass writes the world position as a
  // point entity with z 0.
  if (!writer || kind != kDXFEntityPass) return TVectorPoint::DoObjectCommand(object, kind);
  Vector2D p;
  GetPosition(p);
  writer->BeginEntity(kDXFPoint, Str255());
  writer->WritePoint(p.x, p.y, 0, kLengthDimension);
}

// Records.

void TPoint::ListTags(TObjectWriter& writer) {
  // Three tags are listed; tagUIPosition is not among them and comes through ListPositionTags.
  writer.AddTag(this, tagEngPoint);
  writer.AddTag(this, tagUIPoint);
  writer.AddTag(this, tagUILockPoint);
  TVectorPoint::ListTags(writer);
}

void TPoint::WriteTag(int16_t tag, TObjectWriter& writer) {
  switch (tag) {
    case tagEngPoint:
      // Field order is body reference, x, y, angle, then version 2; ReadTag reads them in the same
      // order.
      writer.WriteObjectRef(fBody);
      writer.WriteFormulaValue(fX);
      writer.WriteFormulaValue(fY);
      writer.WriteFormulaValue(fAngle);
      writer.WriteVersion(2);
      return;
    case tagUIPoint: {
      int16_t line = 0, tracking = 0, enabled = 0;
      TThing::GetBoolProperty(kTrackLineCode, line, enabled);
      TThing::GetBoolProperty(kTrackingCode, tracking, enabled);
      // Bit 1 is track line and bit 2 is tracking, so both on writes 3.
      writer.WriteByte((line ? 1 : 0) | (tracking ? 2 : 0));
      writer.WriteVersion(3);
      return;
    }
    case tagUILockPoint: writer.WriteShort(fSquare); return;
    case tagUIPosition:
      // A formula is followed by its current value so the reader can restore the cached value
      // without evaluating.
      for (TFormulaValue* value : {fX, fY, fAngle}) {
        writer.WriteFormulaValue(value);
        if (value->IsFormula()) writer.WriteDouble(value->GetValue());
      }
      writer.WriteObjectRef(fBody);
      return;
    default: TVectorPoint::WriteTag(tag, writer);
  }
}

int32_t TPoint::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    case tagEngPoint:
      // The body reference is resolved later through ResolveTagReference. ValueChanged runs once,
      // after all three values are read.
      reader.ReadObjectRef(this, 0);
      for (TFormulaValue* value : {fX, fY, fAngle}) reader.ReadFormulaValue(value);
      ValueChanged(fX);
      reader.ReadVersion(2);
      return kHandled;
    case tagUIPoint: {
      const int32_t bits = reader.ReadByte();
      TThing::SetBoolProperty(kTrackLineCode, (bits & 1) ? 1 : 0);
      TThing::SetBoolProperty(kTrackingCode, (bits & 2) ? 1 : 0);
      reader.ReadVersion(3);
      return kHandled;
    }
    // Any nonzero short reads as locked.
    case tagUILockPoint: fSquare = reader.ReadShort() != 0; return kHandled;
    case tagUIPosition:
      // The order must match the writer: each value, its cached double if it is a formula, then
      // the body reference.
      for (TFormulaValue* value : {fX, fY, fAngle}) {
        reader.ReadFormulaValue(value);
        if (value->IsFormula()) value->SetCachedValue(reader.ReadDouble());
      }
      ValueChanged(fX);
      reader.ReadObjectRef(this, 0);
      return kHandled;
    default: return TVectorPoint::ReadTag(tag, reader);
  }
}

void TPoint::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagEngPoint && tag != tagUIPosition) return TVectorPoint::ResolveTagReference(reader, tag, index, object);
  // A null reference stands for object number 0. Loading fails if that is also missing, and only
  // masses become the body.
  if (object == nullptr) object = reader.FindObjectByNumber(0);
  reader.FailIf(object == nullptr);
  if (object->IsMass()) SetBody(static_cast<TMass*>(object));
}

void TPoint::NoOpHook(TObjectReader& reader) {
  TVectorPoint::NoOpHook(reader);
  // Off-body is recomputed after loading, since records do not store it.
  RecheckOffBody();
}

void TPoint::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // All three local values report under the single position tag.
  if (value == fX || value == fY || value == fAngle) function(tagUIPosition, data);
  else TVectorPoint::EnumerateEngineObjects(value, function, data);
}

void TPoint::ForEachFormulaValue(FormulaFunction function, void* data) {
  TVectorPoint::ForEachFormulaValue(function, data);
  for (TFormulaValue* value : {fX, fY, fAngle})
    if (value) function(value, data);
}

void TPoint::ValueChanged(TFormulaValue* value) {
  // A change of x, y or angle updates the geometry first and the linked objects after.
  if (value != fX && value != fY && value != fAngle) return TVectorPoint::ValueChanged(value);
  GeometryChanged();
  UpdateAllLinked();
}

// Geometry.

void TPoint::SetPose(const Pose2D& pose) {
  Pose2D local = pose;
  // The pose is converted through the current body, and SetLocalPose then ignores it if the point
  // is held.
  WorldToLocalPose(local);
  SetLocalPose(local);
}

void TPoint::OffsetPose(const Pose2D& delta) {
  Pose2D pose;
  GetPose(pose);
  // Only the translation is added and the delta's angle is dropped. For example, (1, 2, 0.5) plus
  // (3, -1, 9) gives (4, 1, 0.5).
  pose.x += delta.x, pose.y += delta.y;
  SetPose(pose);
}

void TPoint::GetPose(Pose2D& pose) {
  pose = GetLocalPose();
  // Without a body the local pose is returned as the world pose.
  if (fBody) fBody->LocalToWorldPose(pose);
}

void TPoint::GetPosition(Vector2D& position) {
  position = GetLocalPosition();
  if (fBody) fBody->LocalToWorldPoint(position);
}

void TPoint::LocalToWorldPose(Pose2D& pose) {
  // These four conversions leave the value unchanged when there is no body.
  if (fBody) fBody->LocalToWorldPose(pose);
}
void TPoint::LocalToWorldPoint(Vector2D& point) {
  if (fBody) fBody->LocalToWorldPoint(point);
}
void TPoint::WorldToLocalPose(Pose2D& pose) {
  if (fBody) fBody->WorldToLocalPose(pose);
}
void TPoint::WorldToLocalPoint(Vector2D& point) {
  if (fBody) fBody->WorldToLocalPoint(point);
}

void TPoint::GetViewTransform(Transform2D& transform) {
  if (fBody) fBody->GetViewTransform(transform);
  else transform.SetIdentity();
}

void TPoint::GetScreenFrame(Transform2D& frame) {
  if (fBody) fBody->GetScreenFrame(frame);
  else frame.SetIdentity();
}

void TPoint::GeometryChanged() {
  TVectorPoint::GeometryChanged();
  // The null test lets this run while the attached list does not exist yet.
  for (int32_t i = 1; fAttached && i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i))) c->PointGeometryChanged(this);
}

void TPoint::InvalidateCaches() {
  TVectorPoint::InvalidateCaches();
  fCacheValid = 0;
}

void TPoint::SetCurrentAngle(double angle) {
  // A held point keeps its angle. Only the caches are cleared: there is no GeometryChanged and no
  // constraint notice.
  if (fHold) return;
  fAngle->SetCachedValue(angle);
  InvalidateCaches();
}

// World angle is local angle plus body angle. For example, 0.2 on a body at 1.0 gives 1.2.
double TPoint::GetAngle() { return fAngle->GetValue() + (fBody ? fBody->GetAngle() : 0.0); }

bool TPoint::AffectsGeometry(uint32_t code) const {
  return code == kWorldX || code == kWorldY || code == kWorldR || code == kLocalX || code == kLocalY ||
         code == kLocalR || TVectorPoint::AffectsGeometry(code);
}

// A bodiless point reports owner number 0.
int16_t TPoint::GetVectorOwnerNumber() const { return fBody ? fBody->GetVectorOwnerNumber() : 0; }

void TPoint::GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) {
  if (fBody) fBody->GetVelocityFormulas(x, y, r);
  else x = y = r = nullptr;
}

// Drawing and hit tests.

void TPoint::GetLabelPoint(ZN_CPoint& point) {
  // The screen position comes from the cache, which is filled only when there is a body.
  UpdatePositionCache();
  point = fScreenPosition;
}

bool TPoint::ContainsPoint(ZN_CPoint point) {
  ZN_CPoint at;
  GetLabelPoint(at);
  // The hit box spans 3 pixels either way, a 7-by-7 square. At (10,10), (13,7) hits and (14,10)
  // misses.
  return std::abs(point.h - at.h) <= 3 && std::abs(point.v - at.v) <= 3;
}

bool TPoint::IntersectsRect(const ZN_CRect& rect) {
  ZN_CPoint at;
  GetLabelPoint(at);
  // Left and top edges are inclusive and right and bottom are exclusive.
  return rect.left <= at.h && at.h < rect.right && rect.top <= at.v && at.v < rect.bottom;
}

void TPoint::DrawShape(const ZN_CRect& screenRect, int16_t flags) {
  int16_t drawPoint = 1;
  // Each constraint draws first and may clear drawPoint to suppress the icon. The body then draws
  // the leader line with the same flag.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i))) c->DrawAtPoint(screenRect, flags, this, drawPoint);
  ZN_CPoint at;
  GetLabelPoint(at);
  if (fBody) fBody->DrawLeaderLine(this, at, fOffBody, flags, drawPoint);
  // The icon is plotted only within the screen rectangle padded by 4 pixels, using the locked icon
  // when fSquare is set.
  if (drawPoint && screenRect.left - 4 <= at.h && at.h <= screenRect.right + 4 && screenRect.top - 4 <= at.v &&
      at.v <= screenRect.bottom + 4)
    PlotIconAt(GetIconByName(fSquare ? "LockedPointIcon" : "PointIcon"), at.h, at.v);
  // Constraints get a second pass after the icon, so they draw over it.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i))) c->DrawForPoint(screenRect, flags, this, drawPoint);
}

// Dialog fields, field controls and menus.

namespace {

// One dialog field: its property code, the label list passed to TMass::FieldLabel, and flags
// returned to the caller.
struct PointField {
  uint32_t code;
  int16_t labelList;
  int16_t flags;
};

// Fields 17 to 20.
constexpr PointField kPointFields[] = {
    {FourCC("p__x"), 3443, 0}, {FourCC("p__y"), 3444, 1}, {FourCC("p_Wx"), 3445, 0}, {FourCC("p_Wy"), 3446, 0}};
constexpr int16_t kFirstPointField = 17, kPointFieldCount = 4;

// Maps a field index onto the table, and anything outside 17 to 20 gives null. For example, 19
// gives i = 2, the world-x entry.
const PointField* PointFieldAt(int16_t index) {
  const int i = index - kFirstPointField;
  return i >= 0 && i < kPointFieldCount ? &kPointFields[i] : nullptr;
}

}  // namespace

int32_t TPoint::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                Str255& label, int16_t& flags) {
  const PointField* field = PointFieldAt(index);
  if (!field)
    return TVectorPoint::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label,
                                         flags);
  label = TMass::FieldLabel(field->labelList);
  flags = field->flags;
  // Fields 17 and 18 return the local formula values. Fields 19 and 20 return a computed number
  // with no formula.
  if (index < 19) {
    value = GetNumberProperty(field->code, minimum, maximum, dimension, enabled);
    isSet = 1;
  } else {
    value = nullptr;
    // isSet follows whether the computed property was handled in its low 16 bits. For example,
    // world x while fX is a formula is not handled, so isSet is 0.
    isSet = (GetComputedProperty(field->code, number, minimum, maximum, dimension, enabled) & 0xFFFF) == kHandled;
  }
  return kHandled;
}

uint32_t TPoint::IndexedFieldKind(int16_t index) {
  const PointField* field = PointFieldAt(index);
  return field ? field->code : TVectorPoint::IndexedFieldKind(index);
}

void TPoint::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  // The argument is taken as a field index only when its low 16 bits name field 17 to 20 and the
  // whole value is below 32768. Anything else is handled as a property code.
  if (const PointField* field = PointFieldAt(static_cast<int16_t>(indexOrCode)); field && indexOrCode < 32768)
    indexOrCode = static_cast<int32_t>(field->code);
  switch (static_cast<uint32_t>(indexOrCode)) {
    case kLocalX:
    case kLocalY: return SetNumberProperty(static_cast<uint32_t>(indexOrCode), value);
    case kWorldX:
    case kWorldY: return SetComputedProperty(static_cast<uint32_t>(indexOrCode), value ? value->GetValue() : 0);
    default: TVectorPoint::SetIndexedField(indexOrCode, value);
  }
}

int32_t TPoint::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                             double& upper) {
  switch (command) {
    case 5230:
    case 5231:
    case 5232: {
      // The value is converted for display as an angle for 5232 and as a length otherwise.
      TFormulaValue* field = command == 5230 ? fX : command == 5231 ? fY : fAngle;
      field->GetText(firstText);
      value = field->GetValue();
      ToDisplayValue(value, command == 5232 ? kAngleDimension : kLengthDimension);
      return 1;
    }
    case 5233:
      fX->GetText(firstText);
      value = fX->GetValue();
      ToDisplayValue(value, kLengthDimension);
      fY->GetText(secondText);
      lower = fY->GetValue();
      ToDisplayValue(lower, kLengthDimension);
      return 1;
    default: return TVectorPoint::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  }
}

platform::HMENU TPoint::GetInMenu() { return LoadMenuByName("InPointMenu"); }
platform::HMENU TPoint::GetOutMenu() { return LoadMenuByName("OutPointMenu"); }

bool TPoint::IsUnreferenced(TLink* object) {
  // Without a body the point is never unreferenced. The same holds when the body is not number 0
  // and the object is not linked to the body.
  if (!fBody || !(fBody->GetNumber() == 0 || object->IsLinkedTo(fBody))) return false;
  // Every attached link must be linked to the object too.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (!static_cast<TLink*>(fAttached->At(i))->IsLinkedTo(object)) return false;
  return TVectorPoint::IsUnreferenced(object);
}

void TPoint::PropertyChanged(uint32_t code, TLink* object) {
  TVectorPoint::PropertyChanged(code, object);
  // Both the property codes and the raw field numbers 17 to 20 count as position changes.
  static constexpr uint32_t kPositionCodes[] = {kLocalX, kLocalY, kLocalR, FourCC("p2_x"), FourCC("p2_y"),
                                                17, 18, 19, 20, kWorldX, kWorldY, kWorldR};
  if (!object || std::find(std::begin(kPositionCodes), std::end(kPositionCodes), code) == std::end(kPositionCodes))
    return;
  // The changed object is linked to this point's body and to the body of each point on an attached
  // constraint.
  if (fBody) object->Connect(fBody);
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) {
    auto* attached = static_cast<TLink*>(fAttached->At(i));
    if (!attached->IsMemberClass(TConstraint::kClassId)) continue;
    TObjectList* points = static_cast<TConstraint*>(attached)->GetPointList();
    for (int32_t j = 1; points && j <= points->GetSize(); ++j)
      if (auto* point = dynamic_cast<TPoint*>(static_cast<TObject*>(points->At(j))); point && point->GetBody())
        object->Connect(point->GetBody());
  }
}

// Links, selection and frames.

TLink* TPoint::FindThis(LinkTest test, void* data) {
  // Tried in order: this point, its body, then the attached links first to last.
  if (test(this, data)) return this;
  if (fBody && test(fBody, data)) return fBody;
  return FirstAttachedThat(test, data);
}

int32_t TPoint::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                                 void* data) {
  if (code != kHoldCode) return TVectorPoint::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  // The hold code lists the position tag and reports the done function's result, or 0 when there
  // is none.
  handled = 1;
  ListPositionTags(tagFunction, data);
  return doneFunction ? doneFunction(data) : 0;
}

void TPoint::SelectionChanged(int16_t on, int16_t flag) {
  // Constraints are told only when selection turns on and the flag is set.
  if (!on || !flag) return;
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i))) c->PointSelected(this);
}

// Clearing (keep 0) takes moving and on as 0. Mark A stays unless clearing
// while the body is not marked B; mark B is on, or moving while the body is
// not marked B. The body is marked A; unless clearing, the constraints not
// marked A hear that the point moves.
void TPoint::SetMarks(bool moving, bool on, bool keep) {
  // An immovable point cannot be turned on.
  if (!IsMovable() && on) return;
  if (!keep) moving = on = false;
  // For example, keep true, moving true, on false with the body marked B gives mark A on and mark
  // B off. Keep false gives mark B off and mark A equal to the body's B mark.
  const bool bodyMarkedB = fBody && fBody->TestMarkB();
  const bool markA = keep || bodyMarkedB;
  const bool markB = on || (moving && !bodyMarkedB);
  TVectorPoint::SetMarks(markB, false, markA);
  if (fBody) fBody->SetMarkA(true);
  // Clearing stops before constraints are told, while the body still gets mark A.
  if (!keep) return;
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i)); c && !c->TestMarkA()) c->PointMoving(this, on);
}

void TPoint::NotifyLinked(TLink* source, TLink* a, TLink* object, TSnapshotNotes* command) {
  TVectorPoint::NotifyLinked(source, a, object, command);
  // A change coming from the body notes the point's engine record in the snapshot.
  if (object && command && source == fBody) command->NoteTagChanged(this, tagEngPoint);
  // Only changes from an attached link, and never from the point itself, are passed on.
  if (!fAttached || source == this || !fAttached->Contains(source)) return;
  for (int32_t i = 1; object && i <= fAttached->GetSize(); ++i) {
    auto* attached = static_cast<TLink*>(fAttached->At(i));
    TConstraint* c = AsConstraint(attached);
    // One attached link not linked to the object, or one constraint that blocks passing, clears
    // both object and command. The loop condition then ends the scan, and ConnectPair receives
    // nulls.
    if (!attached->IsLinkedTo(object) || (c && c->BlocksLinkPassing())) object = nullptr, command = nullptr;
  }
  ConnectPair(a, object, command);
}

TLink* TPoint::RequestRedraw() {
  // Attached links redraw first, then the base redraws the point.
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i) static_cast<TLink*>(fAttached->At(i))->RedrawWith(this);
  return TVectorPoint::RequestRedraw();
}

void TPoint::DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) {
  // An unchanged state draws nothing. Constraints get flag 4 and may take over the highlight by
  // clearing drawPoint.
  if (oldState == newState) return;
  int16_t drawPoint = 1;
  for (int32_t i = 1; i <= fAttached->GetSize(); ++i)
    if (TConstraint* c = AsConstraint(fAttached->At(i))) c->DrawAtPoint(screenRect, 4, this, drawPoint);
  if (!drawPoint) return;
  ZN_CPoint at;
  GetLabelPoint(at);
  // The rectangle is given as top, left, bottom, right and runs from one pixel before the point to
  // two after it.
  InvertRect(ZN_CRect{static_cast<int16_t>(at.v - 1), static_cast<int16_t>(at.h - 1), static_cast<int16_t>(at.v + 2),
                      static_cast<int16_t>(at.h + 2)});
}

bool TPoint::FindObjectAt(ZN_CPoint point, TDrawLink*& found) {
  // Only constraints whose moving point is this one are searched, last attached first.
  for (int32_t i = fAttached->GetSize(); i >= 1; --i) {
    TConstraint* c = AsConstraint(fAttached->At(i));
    if (c && c->GetMovingPoint() == this && c->FindObjectAt(point, found)) return true;
  }
  return TVectorPoint::FindObjectAt(point, found);
}

void TPoint::DrawTrackDots(const ZN_CRect& screenRect, int16_t flags) {
  DrawTrack(screenRect, flags);
  int16_t tracking = 0, enabled = 0;
  TThing::GetBoolProperty(kTrackingCode, tracking, enabled);
  // With tracking on, the point is drawn again with flag 8 after its track.
  if (tracking) Draw(screenRect, 8);
}

void TPoint::UpdateScreenOutline(int16_t flag) {
  // A point on a body leaves its outline update to the body.
  if (fBody)
    fBody->UpdateScreenOutline(flag);
  else
    TVectorPoint::UpdateScreenOutline(flag);
}

void TPoint::GetFrame(Transform2D& frame) {
  // The body frame is composed with the local transform, body first.
  const Transform2D local = TransformFromPose(GetLocalPose());
  if (!fBody) {
    frame = local;
    return;
  }
  Transform2D body;
  fBody->GetFrame(body);
  ComposeTransforms(body, local, frame);
}

// The inverse of the point's frame: the local frame's true inverse (a turned
// point's negated pose would not undo its frame), then the body's inverse.
void TPoint::GetFrameB(Transform2D& frame) {
  const Transform2D local = TransformFromPose(GetLocalPose()).Inverse();
  if (!fBody) {
    frame = local;
    return;
  }
  Transform2D body;
  fBody->GetFrameB(body);
  // The composition order is the reverse of GetFrame: local inverse, then the body's inverse.
  ComposeTransforms(local, body, frame);
}

void TPoint::GetBounds(DRect& rect) {
  // The bounds are a zero-size rectangle at the cached world position.
  UpdatePositionCache();
  rect = {fWorldPosition.x, fWorldPosition.y, fWorldPosition.x, fWorldPosition.y};
}

void TPoint::GetPoseRelativeTo(TThing* other, Pose2D& pose) {
  // Relative to its own body, the point's pose is its local pose, which skips the round trip
  // through the world.
  if (other && other == fBody) {
    pose = GetLocalPose();
    return;
  }
  TVectorPoint::GetPoseRelativeTo(other, pose);
}

void TPoint::GetPositionRelativeTo(TThing* other, Vector2D& position) {
  // As in GetPoseRelativeTo, its own body yields the local position directly.
  if (other && other == fBody) {
    position = GetLocalPosition();
    return;
  }
  TVectorPoint::GetPositionRelativeTo(other, position);
}
