/*
 * Implements the slot joint's geometry and editing. The slot frame is the slot point's body frame
 * composed with the point's local pose, with the angle replaced by the slot angle. That frame and
 * its inverse are cached under separate flags, and the slot's two drawn screen ends are cached
 * under a third. SetSlotAngle, changes to the slot point and attaching a point clear all three
 * flags; InvalidateCaches clears only the screen ends. Hit testing and drawing read the cached
 * ends. Pin assembly maps each pin into slot coordinates, places it on the line and maps it back,
 * and AddSolverGoals gives the geometry solver one slot goal.
 */
#include "TSlot.h"

#include <algorithm>
#include <cmath>

#include "GeomSolver.h"
#include "IsPointNearRay.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kAngleCode = FourCC("p__r");
// The angle field's index depends on whether pins are attached: 21 with pins, 19 for the slot
// point alone.
constexpr int16_t kAngleFieldWithPins = 21, kAngleFieldAlone = 19, kAngleLabelList = 3449;

// Clamps to plus or minus 32767 before narrowing, so large screen coordinates saturate instead of
// wrapping to the opposite sign.
int16_t ToShort(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32767, 32767)); }

}  // namespace

void TSlot::Initialize() {
  TJointCnstr::Initialize();
  fFrame.SetIdentity();
  fInverse.SetIdentity();
  fFrameValid = fInverseValid = fScreenValid = 0;
  fCachedAngle = 0;
  // A sine of 0 and a cosine of 1 match the cached angle 0, so ComputeEnds needs no trigonometry
  // until the angle changes.
  fSine = 0, fCosine = 1.0;
  fFirstEnd = fSecondEnd = ZN_CPoint(0, 0);
}

// The slot angle is the slot point's rotation on its body.

double TSlot::GetSlotAngle() const { return GetSlotPoint() ? GetSlotPoint()->AngleValue()->GetValue() : 0; }

void TSlot::SetSlotAngle(double angle) {
  TPoint* point = GetSlotPoint();
  // The angle is left unchanged when there is no slot point, the point has no body, the body's
  // mark A is set, or the value is already the current one.
  if (!point || !point->GetBody() || point->GetBody()->TestMarkA() || angle == GetSlotAngle()) return;
  SetFormulaConstant(angle, point->AngleValue());
  Changed(kSimulationChange);
  InvalidateSlotFrames();
}

// Frames.

void TSlot::ComputeSlotFrame() {
  TPoint* point = GetSlotPoint();
  if (fFrameValid || !point) return;
  // Without a body the identity is used, so the frame is just the point's rotation frame.
  Transform2D body = gIdentityTransform;
  if (point->GetBody()) point->GetBody()->GetFrame(body);
  Pose2D local = point->GetLocalPose();
  // The stored local angle is replaced by the slot angle value, so the slot's direction comes from
  // that formula value.
  local.angle = GetSlotAngle();
  ComposeTransforms(body, MakeRotationFrame(local), fFrame);
  fFrameValid = 1;
}

void TSlot::ComputeInverseFrame() {
  if (fInverseValid || !GetSlotPoint()) return;
  // The inverse is derived from fFrame, so the frame must be current first. InvalidateSlotFrames
  // clears both flags together.
  ComputeSlotFrame();
  TransformInverseInto(fFrame, fInverse);
  fInverseValid = 1;
}

void TSlot::InvalidateSlotFrames() {
  fFrameValid = fInverseValid = 0;
  // This virtual call lands in TSlot::InvalidateCaches, which also clears the screen-end flag, so
  // the drawn ends are recomputed from the new frame.
  InvalidateCaches();
}

void TSlot::InvalidateCaches() {
  TJointCnstr::InvalidateCaches();
  fScreenValid = 0;
}

Pose2D TSlot::SlotToWorldPose(const Pose2D& pose) {
  ComputeSlotFrame();
  return ApplyTransformToPose(fFrame, pose);
}

Vector2D TSlot::WorldToSlotVector(const Vector2D& vector) {
  ComputeInverseFrame();
  // Only the rotation terms a and b are applied and the translation is ignored, because a vector
  // has no position.
  return {fInverse.a * vector.x - fInverse.b * vector.y, fInverse.b * vector.x + fInverse.a * vector.y};
}

Vector2D TSlot::SlotToWorldVector(const Vector2D& vector) {
  ComputeSlotFrame();
  // For example, a = 0 and b = 1, a quarter turn, maps (1, 0) to (0, 1).
  return {fFrame.a * vector.x - fFrame.b * vector.y, fFrame.b * vector.x + fFrame.a * vector.y};
}

Pose2D TSlot::WorldToSlotPose(const Pose2D& pose) {
  ComputeInverseFrame();
  return ApplyTransformToPose(fInverse, pose);
}

// The line through the slot point along the slot, cut at the pair of sides
// of the body's box that it crosses more steeply.
void TSlot::ComputeEnds(Vector2D& first, Vector2D& second) {
  // The slot point is dereferenced without a check, so callers must have one; ComputeFrames checks
  // before calling.
  TPoint* point = GetSlotPoint();
  const double angle = GetSlotAngle();
  // Sine and cosine are recomputed only when the angle differs from the cached one.
  if (angle != fCachedAngle) {
    fCachedAngle = angle;
    fSine = std::sin(angle), fCosine = std::cos(angle);
  }
  const Vector2D p = point->GetLocalPosition();
  // Without a body the box collapses to the point, and every branch below then returns p for both
  // ends.
  const DRect box = point->GetBody() ? point->GetBody()->GetLocalBounds() : DRect{p.x, p.y, p.x, p.y};
  const double x1 = box.left, x2 = box.right, y1 = box.top, y2 = box.bottom;
  if (fSine == 0) {
    first = {x2, p.y}, second = {x1, p.y};
  } else if (fCosine == 0) {
    first = {p.x, y1}, second = {p.x, y2};
  } else if (std::fabs(fSine) <= std::fabs(fCosine)) {
    const double t = fSine / fCosine;
    first = {x2, p.y + (x2 - p.x) * t}, second = {x1, p.y + (x1 - p.x) * t};
  } else {
    const double t = fCosine / fSine;
    first = {p.x + (y1 - p.y) * t, y1}, second = {p.x + (y2 - p.y) * t, y2};
  }
}

void TSlot::ComputeFrames() {
  TPoint* point = GetSlotPoint();
  if (fScreenValid || !point) return;
  ComputeSlotFrame();
  Vector2D first, second;
  ComputeEnds(first, second);
  if (TMass* body = point->GetBody()) {
    // The body's screen outline is refreshed before its local-to-screen conversion maps the two
    // ends.
    body->UpdateScreenOutline(0);
    body->LocalToScreenPoint(first, fFirstEnd);
    body->LocalToScreenPoint(second, fSecondEnd);
  }
  fScreenValid = 1;
}

// Properties.

int32_t TSlot::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                               TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                               Str255& label, int16_t& flags) {
  if (index != (PointCount() > 1 ? kAngleFieldWithPins : kAngleFieldAlone))
    return TJointCnstr::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  value = GetNumberProperty(kAngleCode, minimum, maximum, dimension, enabled);
  // Enabled is overwritten to follow whether an angle value was found, whatever GetNumberProperty
  // set.
  enabled = value ? 1 : 0;
  GetIndString(label, kAngleLabelList, 1);
  return kHandled;
}

void TSlot::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  if (indexOrCode == (PointCount() > 1 ? kAngleFieldWithPins : kAngleFieldAlone))
    return SetNumberProperty(kAngleCode, value);
  TJointCnstr::SetIndexedField(indexOrCode, value);
}

uint32_t TSlot::IndexedFieldKind(int16_t index) {
  // The same index test as the getter, so reading, writing and the kind always agree on which
  // index is the angle.
  if (index == (PointCount() > 1 ? kAngleFieldWithPins : kAngleFieldAlone)) return kAngleCode;
  return TJointCnstr::IndexedFieldKind(index);
}

void TSlot::LinkedObjectChanged(TLink* object) {
  TJointCnstr::LinkedObjectChanged(object);
  // Only a change of the slot point moves the slot frame; any other linked object is left to the
  // base.
  if (object && object == GetSlotPoint()) InvalidateSlotFrames();
}

platform::HMENU TSlot::GetInMenu() { return LoadMenuByName("InPinMenu"); }
platform::HMENU TSlot::GetOutMenu() { return LoadMenuByName("OutPinMenu"); }

int16_t TSlot::GetMenuCommand() const {
  // With fewer than two points one command is used; otherwise the lock state picks between two.
  if (PointCount() < 2) return 2536;
  return IsLocked() ? 2539 : 2538;
}

void TSlot::GetPose(Pose2D& pose) {
  if (!GetSlotPoint()) return TJointCnstr::GetPose(pose);
  GetSlotPoint()->GetPose(pose);
  // The slot point's position is kept, but the angle is the slot's direction rather than the
  // point's pose angle.
  pose.angle = GetSlotAngle();
}

void TSlot::GetPosition(Vector2D& position) {
  if (!GetSlotPoint()) return TJointCnstr::GetPosition(position);
  GetSlotPoint()->GetPosition(position);
}

TThing* TSlot::GetReferenceBody() { return GetSlotPoint() ? GetSlotPoint()->GetBody() : nullptr; }

// Hit testing: a pin inside the slot wins over the slot.

bool TSlot::HitPin(ZN_CPoint point) {
  // Points are numbered from 1 through PointCount, and the slot point is skipped.
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (PointAt(i) != GetSlotPoint() && PointAt(i)->ContainsPoint(point)) return true;
  return false;
}

bool TSlot::HitSlot(ZN_CPoint point) {
  // A pin under the point makes the slot report no hit, so the pin can be picked instead.
  if (!GetSlotPoint() || HitPin(point)) return false;
  ComputeFrames();
  // Quick rejection: the ends' bounding box, widened by kHitBand on each side, comes before the
  // ray test. ZN_CRect takes top, left, bottom, right.
  const ZN_CRect box{ToShort(std::min(fFirstEnd.v, fSecondEnd.v) - kHitBand),
                     ToShort(std::min(fFirstEnd.h, fSecondEnd.h) - kHitBand),
                     ToShort(std::max(fFirstEnd.v, fSecondEnd.v) + kHitBand),
                     ToShort(std::max(fFirstEnd.h, fSecondEnd.h) + kHitBand)};
  if (point.v < box.top || point.v > box.bottom || point.h < box.left || point.h > box.right) return false;
  // Direction and click offset are both taken relative to the first end for the ray test.
  const ZN_CPoint d(ToShort(fSecondEnd.h - fFirstEnd.h), ToShort(fSecondEnd.v - fFirstEnd.v));
  const ZN_CPoint c(ToShort(point.h - fFirstEnd.h), ToShort(point.v - fFirstEnd.v));
  return IsPointNearRay(c, d);
}

bool TSlot::FindObjectAt(ZN_CPoint point, TDrawLink*& found) {
  if (IsJoined()) return TJointCnstr::FindObjectAt(point, found);
  if (!HitSlot(point)) return false;
  // An unjoined slot reports its slot point as the found object.
  found = GetSlotPoint();
  return true;
}

bool TSlot::IntersectsRect(const ZN_CRect& rect) {
  ComputeFrames();
  // The slot counts as inside only when both drawn ends lie within the rectangle.
  return GetSlotPoint() && rect.Contains(fFirstEnd) && rect.Contains(fSecondEnd);
}

// Drawing: two parallel lines, or one thick line while dragged.
void TSlot::DrawJoined(const ZN_CRect&, int16_t flags) {
  if (!GetSlotPoint()) return;
  ComputeFrames();
  const ZN_CPoint a = fFirstEnd, b = fSecondEnd;
  if (flags & kOutlineMode) {
    // A 3-pixel pen draws one line, and the pen is reset to 1 by 1 afterwards for later drawing.
    PenSize(3, 3);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    PenSize(1, 1);
    return;
  }
  int16_t c = 1, d = -2;
  // The two offset lines flank the segment. For a = (0, 0) and b = (10, 10) the signs agree,
  // giving offsets (1, -2) and (-2, 1); for b = (10, -10) they become (-2, -2) and (1, 1).
  if ((b.h < a.h) != (b.v < a.v)) c = -2, d = 1;
  const auto line = [&](ZN_CPoint offset) {
    MoveTo(ToShort(a.h + offset.h), ToShort(a.v + offset.v));
    LineTo(ToShort(b.h + offset.h), ToShort(b.v + offset.v));
  };
  line(ZN_CPoint(c, -2));
  line(ZN_CPoint(d, 1));
}

// Editing: each pin goes onto the slot line at the nearest multiple of the
// world's snapping step (along the slot, either side of the slot point).
void TSlot::AssemblePoints(int16_t, TPoint*) {
  if (IsSplit()) return;
  // Without an owner the step is 0, and pins are moved onto the line without snapping.
  const double step = GetOwner() ? GetOwner()->GetGridStep() : 0;
  for (int32_t i = 1; i <= PointCount(); ++i) {
    TPoint* pin = PointAt(i);
    if (pin == GetSlotPoint()) continue;
    Pose2D pose;
    pin->GetPose(pose);
    Pose2D slot = WorldToSlotPose(pose);
    // A slot y of 0 puts the pin on the slot line.
    slot.y = 0;
    // With step 5: x 7.4 gives round(1.48) times 5 = 5, x 2 is under 2.5 and gives 0, and x -3
    // gives -5.
    if (step > 0) slot.x = std::fabs(slot.x) < step / 2 ? 0 : std::round(slot.x / step) * step;
    // A slot angle of 0 turns the pin to the slot's direction.
    slot.angle = 0;
    pin->SetPose(SlotToWorldPose(slot));
    if (GetOwner()) GetOwner()->PointMoved(pin, 1);
  }
  // The simulation change is raised once, after every pin has been placed.
  Changed(kSimulationChange);
}

TGeomGoal* TSlot::AddSolverGoals(TGeometrySolver* solver, int32_t, int16_t& skipBase) {
  TPoint* point = GetSlotPoint();
  // No goal is added without a slot point and at least one pin.
  if (!point || PointCount() < 2) return nullptr;
  Pose2D pose = point->GetLocalPose();
  pose.angle = GetSlotAngle();
  // The body's number identifies the carrying body to the solver; 0 is used when there is none.
  const int32_t key = point->GetBody() ? point->GetBody()->GetNumber() : 0;
  const double angleFactor = GetOwner() ? GetOwner()->DefaultSettingD() : 1.0;
  TGeomGoal* goal = nullptr;
  // A failing result from GeomSolverAddSlotGoal goes to FailOSErr, so skipBase is set only once a
  // goal exists.
  FailOSErr(GeomSolverAddSlotGoal(solver, &goal, GetEngineIndex(), key, &pose, IsLocked(), angleFactor));
  skipBase = 1;
  return goal;
}

// The first point sets the lock from its own; later pins take the slot's.
void TSlot::PointAttached(TPoint* point) {
  // PointCount is tested before the base attach runs. When it is 1, the lock is copied from this
  // point's square flag; once there is more than one point, the new pin is made square to match
  // the lock.
  if (PointCount() == 1) SetLocked(point->IsSquare());
  TJointCnstr::PointAttached(point);
  if (PointCount() > 1) point->SetSquare(IsLocked() != 0);
  InvalidateSlotFrames();
  Changed(kSimulationChange);
}

void TSlot::FillGoals() {
  // Goal 1 is always filled and goal 2 only when locked, matching GoalCount.
  if (TConstraintGoal* goal = ClassGoal(1)) goal->SetNumbers(1, 1);
  if (IsLocked())
    if (TConstraintGoal* goal = ClassGoal(2)) goal->SetNumbers(1, 2);
}

void TSlot::ReadUIRecord(TObjectReader& reader) {
  TJointCnstr::ReadUIRecord(reader);
  // Reads the extra generic value that WriteUIRecord writes after the base record, so the two stay
  // paired.
  reader.NoteGenericValue(2);
}

void TSlot::WriteUIRecord(TObjectWriter& writer) {
  TJointCnstr::WriteUIRecord(writer);
  writer.NullOperationA(2);
}

// The slot's control menu shares the pin's activity command.
int32_t TSlot::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                            double& upper) {
  // Command 5240 is looked up as kActiveFieldCommand; any other command passes through unchanged.
  const int16_t base = AliasedCommand(command, {{5240, kActiveFieldCommand}});
  return TJointCnstr::GetFieldInfo(base, firstText, secondText, value, lower, upper);
}
