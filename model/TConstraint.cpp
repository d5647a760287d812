/*
 * Implements the constraint between points. It owns a list of attached points, a list of goals and
 * the active, elasticity and read-back formulas. It keeps a base point, the first attached, and a
 * top point that draws it. Points attach either directly or, when read, through references
 * resolved after the stream, and both paths run through AttachPoint, which also registers the
 * constraint on the point. The engine record is written and read in one fixed field order. The
 * geometry solver gets the goals from AddSolverGoals with one placement per point, and a split
 * constraint adds nothing.
 */
#include "TConstraint.h"

#include <cmath>

#include "GeomSolver.h"
#include "GetResource.h"
#include "Menus.h"
#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TMass.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "TModelDialogs.h"
#include "TSnapshotNotes.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

// Goal records that have no owned goal to hold them are read into this shared goal and discarded.
TConstraintGoal* gScratchGoal = nullptr;
// A shared value created once and returned as the base angle when there is no base point.
TFormulaValue* gSharedZero = nullptr;

// The point-coordinate fields of the coordinates bar, from 17.
constexpr uint32_t kPointFieldCodes[] = {FourCC("p__x"), FourCC("p__y"), FourCC("p2_x"), FourCC("p2_y")};
// Fields 17 to 20 map onto kPointFieldCodes in order; 21 is the value field.
constexpr int16_t kFirstPointField = 17, kValueField = 21;
constexpr uint32_t kValueCode = FourCC("a___"), kSecondValueCode = FourCC("b___"), kPositionFieldCode = FourCC("fTwx");
// String lists of the x- and y-coordinate labels.
constexpr int16_t kXLabelList = 3438, kYLabelList = 3439;

Vector2D PositionOf(TThing* thing) {
  Vector2D p;
  thing->GetPosition(p);
  return p;
}

}  // namespace

TConstraint::~TConstraint() {
  DisposeFormulaValue(fActive);
  DisposeFormulaValue(fElasticity);
  DisposeFormulaValue(fReadBack);
  if (fPoints) fPoints->Free();
  // ResizeGoals(0) disposes every goal before the list itself is freed.
  ResizeGoals(0);
  if (fGoals) fGoals->Free();
}

void TConstraint::Initialize() {
  // The plain fields are set before the base initialisation; if any formula or list cannot be
  // made, the half-built object is freed and the failure is rethrown.
  fKindWord = 0;
  fLinked = nullptr;
  fTopPoint = fBasePoint = nullptr;
  fSplit = 0;
  fEngineIndex = 1;
  TThing::Initialize();
  try {
    fElasticity = NewFormulaValue();
    fActive = NewFormulaValue();
    fReadBack = NewFormulaValue();
    fPoints = NewEmptyObjectList();
    FailNIL(fPoints);
    fGoals = NewEmptyObjectList();
    FailNIL(fGoals);
  } catch (...) {
    Free();
    throw;
  }
}

void TConstraint::MakeSharedValues() {
  // Both values are made on first use and kept for the rest of the run; a failed goal allocation
  // raises a Failure.
  if (!gScratchGoal) gScratchGoal = new (std::nothrow) TConstraintGoal;
  if (!gScratchGoal) Failure(-108, 0);
  if (!gSharedZero) gSharedZero = NewFormulaValue();
}

TConstraintGoal* TConstraint::ScratchGoal() {
  MakeSharedValues();
  return gScratchGoal;
}

TFormulaValue* TConstraint::SharedZeroValue() {
  MakeSharedValues();
  return gSharedZero;
}

// Geometry of the points.

void TConstraint::CurrentLength(double& length) {
  length = 0;
  // Points are numbered from 1, and each consecutive link adds its length. For example, points at
  // (0,0), (3,4) and (3,10) give 5 + 6 = 11. Fewer than two points give 0.
  for (int32_t i = 2; i <= PointCount(); ++i) {
    const Vector2D a = PositionOf(PointAt(i - 1)), b = PositionOf(PointAt(i));
    length += std::hypot(b.x - a.x, b.y - a.y);
  }
}

void TConstraint::CurrentRotation(double& rotation) {
  rotation = 0;
  if (!fBasePoint || PointCount() < 2) return;
  // The other end is the last point when the base is first, and otherwise the first point; the
  // rotation is its angle minus the base's.
  TPoint* other = PointAt(1) == fBasePoint ? PointAt(PointCount()) : PointAt(1);
  rotation = other->GetAngle() - fBasePoint->GetAngle();
}

void TConstraint::GetSpan(Vector2D& span) {
  span = gZeroVector;
  if (PointCount() < 2) return;
  const Vector2D a = PositionOf(PointAt(1)), b = PositionOf(PointAt(PointCount()));
  // The span runs from the first point to the last.
  span = {b.x - a.x, b.y - a.y};
}

void TConstraint::GetBodyPair(TMass*& first, TMass*& second) {
  first = second = nullptr;
  if (PointCount() == 0) return;
  first = PointAt(1)->GetBody();
  second = PointAt(PointCount())->GetBody();
  // If the first body's chain of join parents reaches the second, the two are swapped so that the
  // ancestor comes first.
  if (!first || !second || first == second) return;
  for (TMass* m = first->GetJoinParent(); m; m = m->GetJoinParent())
    if (m == second) {
      std::swap(first, second);
      return;
    }
}

bool TConstraint::HasPoint(const TLink* object) const {
  return object && fPoints && fPoints->GetSize() > 0 && fPoints->Contains(object);
}

TPoint* TConstraint::OtherPoint(const TPoint* point) const {
  if (PointCount() == 0) return nullptr;
  TPoint* other = PointAt(1) == point ? PointAt(PointCount()) : PointAt(1);
  // A lone point that is the argument has no other point, so the answer is nullptr.
  return other == point ? nullptr : other;
}

TPoint* TConstraint::FirstOtherPointThat(TPoint* excluded, LinkTest test, void* data) {
  // A split constraint offers none of its points.
  if (IsSplit()) return nullptr;
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (PointAt(i) != excluded && test(PointAt(i), data)) return PointAt(i);
  return nullptr;
}

bool TConstraint::KeepsEnoughPoints(TLink* object) {
  int32_t count = 0;
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (!PointAt(i)->IsLinkedTo(object)) ++count;
  // True when fewer than MaxPoints() points are not linked to object.
  return count < MaxPoints();
}

// Attaching and detaching points.

void TConstraint::AttachPoint(TPoint* point) {
  // Null or already attached points are ignored, so attaching twice has no effect.
  if (!point || fPoints->Contains(point)) return;
  Connect(point);
  fPoints->InsertLast(point);
  // The first point attached becomes the base point.
  if (fPoints->GetSize() == 1) fBasePoint = point;
  point->AddConstraint(this);
  PointAttached(point);
}

void TConstraint::DetachPoint(TPoint* point) {
  if (!point || !fPoints->Contains(point)) return;
  // Unattached points are ignored, and PointDetached runs after the removal so that it sees the
  // remaining list.
  fPoints->Delete(point);
  PointDetached(point);
  point->RemoveConstraint(this);
}

void TConstraint::AddPoint(TPoint* point) {
  AttachPoint(point);
  InvalidateDisplay();
}

void TConstraint::PointAttached(TPoint* point) {
  SetTopPoint(point);
  InvalidateCaches();
}

void TConstraint::PointDetached(TPoint* point) {
  // When the base leaves, the new first point takes over, or none if the list is empty.
  if (point == fBasePoint) fBasePoint = PointCount() > 0 ? PointAt(1) : nullptr;
  // Only losing the top point forces a new choice among the points left.
  if (point != fTopPoint) return;
  fTopPoint = nullptr;
  try {
    SetTopPoint(nullptr);
    InvalidateCaches();
    InvalidateDisplay();
  } catch (ZNException* failure) {
    delete failure;  // the top point is chosen again on the next change
  }
}

void TConstraint::TryTopPoint(TPoint* point) {
  // The candidate becomes the top point when there is none, or when the current top IsAbove it.
  if (fTopPoint && !fTopPoint->IsAbove(point)) return;
  fTopPoint = point;
}

void TConstraint::SetTopPoint(TPoint* candidate) {
  const int32_t count = PointCount();
  if (count == 0) {
    fTopPoint = nullptr;
    return;
  }
  if (count == 1) {
    fTopPoint = PointAt(1);
    return;
  }
  // A new candidate is compared only with the current top; without one, every other point is tried
  // in list order.
  if (candidate && candidate != fTopPoint) return TryTopPoint(candidate);
  TPoint* current = fTopPoint;
  for (int32_t i = 1; i <= count; ++i)
    if (PointAt(i) != current) TryTopPoint(PointAt(i));
}

void TConstraint::AttachObject(TLink* from, TObjectList* bodies, TObjectList* constraints) {
  // Each constraint joins the cluster once; the constraints list doubles as the visited set, which
  // stops cycles.
  if (constraints->Contains(this)) return;
  constraints->InsertLast(this);
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (PointAt(i) != from) PointAt(i)->CollectRigidCluster(this, bodies, constraints);
}

void TConstraint::CollectRigidCluster(TLink* sender, TObjectList* bodies, TObjectList* constraints) {
  // Only joined constraints that bind their bodies rigidly spread the cluster through their
  // points.
  if (IsJoined() && BindsBodiesRigidly()) AttachObject(sender, bodies, constraints);
}

// Activity.

bool TConstraint::IsAlwaysActive() const { return fActive && fActive->IsNonZeroConstant(); }

void TConstraint::SetAlwaysActive(int16_t flag) {
  // Only a nonzero flag writes anything; 0 leaves fActive as it is.
  if (flag) SetFormulaConstant(1.0, fActive);
}

TFormulaValue* TConstraint::GetBaseAngleValue() { return fBasePoint ? fBasePoint->AngleValue() : SharedZeroValue(); }

int32_t TConstraint::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kAlwaysActiveCode) return TThing::GetBoolProperty(code, value, enabled);
  value = IsAlwaysActive() ? 1 : 0;
  return kHandled;
}

void TConstraint::SetBoolProperty(uint32_t code, int16_t value) {
  if (code != kAlwaysActiveCode) return TThing::SetBoolProperty(code, value);
  // Clearing writes the constant 0, which IsAlwaysActive reads as not always.
  SetFormulaConstant(value ? 1.0 : 0.0, fActive);
  SetAlwaysActive(value);
}

int32_t TConstraint::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code != kAlwaysActiveCode && code != kActiveWhenCode) return TThing::GetChoiceProperty(code, selected, enabled);
  const bool always = fActive->IsNonZeroConstant();
  // Always is selected when the formula is a nonzero constant, and when is selected otherwise, so
  // exactly one of the two choices reads 1.
  selected = (code == kAlwaysActiveCode) == always ? 1 : 0;
  return kHandled;
}

// Choosing "always" makes the active formula the constant 1, as the
// boolean does: the text "true" would be a formula, which reads as "when".
void TConstraint::SetChoiceProperty(uint32_t code) {
  if (code == kAlwaysActiveCode) return SetAlwaysActive(1);
  if (code != kActiveWhenCode) return TThing::SetChoiceProperty(code);
  fActive->SetFormulaText(Str255::FromCString("false"));
  ValueChanged(fActive);
}

TFormulaValue* TConstraint::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                              FormulaDimension& dimension, int16_t& enabled) {
  if (code != kActiveFormulaCode) return TThing::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // While the constraint is always active, the formula is hidden: it is disabled and no value is
  // returned.
  if (IsAlwaysActive()) {
    enabled = 0;
    return nullptr;
  }
  dimension = 0;
  return fActive;
}

void TConstraint::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  // Writes to the position field code are dropped.
  if (code == kPositionFieldCode) return;
  if (code != kActiveFormulaCode) return TThing::SetNumberProperty(code, value);
  ReplaceFormulaValue(value, fActive);
  // SetAlwaysActive(0) writes nothing, so the constraint stays always active exactly when the new
  // value is a nonzero constant.
  SetAlwaysActive(0);
}

// Indexed fields.

int32_t TConstraint::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                     TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                     Str255& label, int16_t& flags) {
  if (index < kFirstPointField || index >= kFirstPointField + 4)
    return TThing::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  // enabled then follows whether a value came back. Even offsets take the x label list and odd
  // ones the y list; for example, field 19 gives p2_x with the x label.
  enabled = 1;
  value = GetNumberProperty(kPointFieldCodes[index - kFirstPointField], minimum, maximum, dimension, enabled);
  enabled = value ? 1 : 0;
  GetIndString(label, (index - kFirstPointField) % 2 == 0 ? kXLabelList : kYLabelList, 1);
  return kHandled;
}

void TConstraint::SetIndexedField(int32_t indexOrCode, TFormulaValue* value) {
  // The argument is either a field index from 17 to 20 or a raw property code.
  if (indexOrCode >= kFirstPointField && indexOrCode < kFirstPointField + 4)
    return SetNumberProperty(kPointFieldCodes[indexOrCode - kFirstPointField], value);
  const auto code = static_cast<uint32_t>(indexOrCode);
  for (const uint32_t c : kPointFieldCodes)
    if (c == code) return SetNumberProperty(code, value);
  if (code == kSecondValueCode || code == kValueCode) return SetNumberProperty(code, value);
  TThing::SetIndexedField(indexOrCode, value);
}

uint32_t TConstraint::IndexedFieldKind(int16_t index) {
  if (index >= kFirstPointField && index < kFirstPointField + 4) return kPointFieldCodes[index - kFirstPointField];
  if (index == kValueField) return kValueCode;
  return TThing::IndexedFieldKind(index);
}

int32_t TConstraint::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value,
                                  double& lower, double& upper) {
  if (command != kActiveFieldCommand && command != kElasticityFieldCommand)
    return TThing::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  // Both control commands take their text from fActive or fElasticity with no dimension.
  TakeFieldForControl(command == kActiveFieldCommand ? fActive : fElasticity, firstText, value, kNoDimensionGiven);
  return 1;
}

// Links.

void TConstraint::Connected(TLink* object) {
  TThing::Connected(object);
  // Connecting to a model root counts as being attached to a world.
  if (object && object->IsMemberClass(TModelRoot::kClassId)) AttachedToWorld();
}

TCommand* TConstraint::DoMenuCommand(int16_t command, int16_t& handled) {
  const int16_t window = GetDialogCommand();
  // Only the constraint's own dialog command opens the selection dialog, and a command of 0 means
  // it has none.
  if (window == 0 || command != window) return TThing::DoMenuCommand(command, handled);
  handled = 1;
  TModelDialogs* dialogs = GetModelDialogs();
  return dialogs ? dialogs->NewSelectionDialogCommand(command, this) : nullptr;
}

void TConstraint::SetupMenus() {
  TThing::SetupMenus();
  if (GetDialogCommand() != 0 && IsSelected()) EnableCommand(GetDialogCommand(), true);
}

void TConstraint::LinkRemoved(TLink* object) {
  if (object == fLinked) fLinked = nullptr;
  // Removing an attached point also detaches it, which may move the base or the top point.
  if (object && object->IsPoint() && fPoints && fPoints->Contains(object)) DetachPoint(static_cast<TPoint*>(object));
  TThing::LinkRemoved(object);
}

void TConstraint::NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) {
  TThing::NotifyLinked(changed, first, second, command);
  if (!second || !HasPoint(changed)) return;
  // When an attached point gets linked to second, second is connected as a further point while
  // KeepsEnoughPoints allows it; otherwise only the change of the point list is noted.
  if (KeepsEnoughPoints(second)) ConnectPair(second, nullptr, command);
  else if (command) command->NoteTagChanged(this, tagUIConstraintPoints);
}

void TConstraint::RedrawWith(TLink* object) {
  // Redrawing with an attached point offers it as the top point.
  if (HasPoint(object)) SetTopPoint(static_cast<TPoint*>(object));
}

bool TConstraint::IsUnreferenced(TLink* object) {
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (!PointAt(i)->IsLinkedTo(object)) return false;
  return TThing::IsUnreferenced(object);
}

TLink* TConstraint::FindThis(LinkTest test, void* data) {
  // The constraint itself is tested first, then its points in order.
  if (test(this, data)) return this;
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (test(PointAt(i), data)) return PointAt(i);
  return nullptr;
}

// Split state.

void TConstraint::NotifySplitChange() {
  Changed(kSimulationChange);
  if (GetOwner()) GetOwner()->UpdateSelectionDisplay(0);
  InvalidateDisplay();
}

void TConstraint::Split(int16_t notify) {
  // Split needs CanSplit, and Join needs an existing split; a notify of 0 changes the state
  // without any redraw or change report.
  if (!CanSplit()) return;
  fSplit = 1;
  if (notify) NotifySplitChange();
}

void TConstraint::Join(int16_t notify) {
  if (!IsSplit()) return;
  fSplit = 0;
  if (notify) NotifySplitChange();
}

// Goals.

TConstraintGoal* TConstraint::GoalAt(int32_t index) const { return static_cast<TConstraintGoal*>(fGoals->At(index)); }

void TConstraint::ResizeGoals(int32_t count) {
  if (!fGoals) return;
  // Shrinking removes goals from the end and disposes each one; growing appends fresh goals and
  // fails if an allocation fails. A count of 0 empties the list.
  while (fGoals->GetSize() > count) {
    TConstraintGoal* last = GoalAt(fGoals->GetSize());
    fGoals->Delete(last);
    DisposeFormulaValue(last);
  }
  while (fGoals->GetSize() < count) {
    auto* goal = new (std::nothrow) TConstraintGoal;
    FailNIL(goal);
    fGoals->InsertLast(goal);
  }
}

void TConstraint::ReadGoals(int32_t count, TObjectReader& reader) {
  for (int32_t i = 1; i <= count; ++i) {
    // Records beyond the owned goals go into the scratch goal, so the stream stays in step.
    TConstraintGoal* goal = i <= GoalItemCount() ? GoalAt(i) : ScratchGoal();
    goal->fFirst = static_cast<uint8_t>(reader.ReadByte());
    goal->fSecond = static_cast<uint8_t>(reader.ReadByte());
    goal->fThird = static_cast<uint8_t>(reader.ReadByte());
    reader.ReadFormulaValue(goal);
    reader.ReadVersion(7);
  }
}

// Records.

void TConstraint::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagEngConstraint);
  writer.AddTag(this, tagUISplit);
  TThing::ListTags(writer);
}

void TConstraint::WriteTypeCode(TObjectWriter& writer) {
  writer.WriteClassCode(FourCC("CSTR"));
  TThing::WriteTypeCode(writer);
}

void TConstraint::WritePointList(TObjectWriter& writer) {
  // The count comes first, then one reference per point in order.
  writer.WriteShort(PointCount());
  for (int32_t i = 1; i <= PointCount(); ++i) writer.WriteObjectRef(PointAt(i));
  writer.ListEndHint();
}

void TConstraint::WriteEngineRecord(TObjectWriter& writer) {
  // ReadEngineRecord reads these fields in the same order but discards the reference body.
  writer.WriteObjectRef(GetReferenceBody());
  writer.WriteVersion(1);
  writer.WriteFormulaValue(GetBaseAngleValue());
  writer.WriteFormulaValue(EngineActivityValue());
  writer.WriteShort(fKindWord);
  writer.WriteObjectRef(fLinked);
  writer.WriteVersion(1);
  writer.WriteFormulaValue(fElasticity);
  writer.WriteVersion(4);
  WritePointList(writer);
  writer.WriteShort(GoalItemCount());
  // The end hint is written only when there are goals.
  if (GoalItemCount() > 0) writer.ListEndHint();
  for (int32_t i = 1; i <= GoalItemCount(); ++i) {
    TConstraintGoal* goal = GoalAt(i);
    writer.WriteByte(goal->fFirst);
    writer.WriteByte(goal->fSecond);
    writer.WriteByte(goal->fThird);
    writer.WriteFormulaValue(goal);
    writer.WriteVersion(7);
  }
}

void TConstraint::WriteTag(int16_t tag, TObjectWriter& writer) {
  switch (tag) {
    case tagEngConstraint: return WriteEngineRecord(writer);
    case tagUISplit: return writer.WriteBoolean(IsSplit());
    case tagUIConstraintPoints: return WritePointList(writer);
    default: return TThing::WriteTag(tag, writer);
  }
}

// Every attached point is detached (last first); the numbers read become
// references that attach their points once the whole stream is read.
void TConstraint::ReadPointList(TObjectReader& reader) {
  const int32_t count = reader.ReadShort();
  // A count below 0 or above kMaxConstraintItems fails the read before any point is detached.
  reader.FailIf(count < 0 || count > kMaxConstraintItems);
  while (PointCount() > 0) DetachPoint(PointAt(PointCount()));
  for (int32_t i = 1; i <= count; ++i) reader.ReadObjectRef(this, i);
}

void TConstraint::ReadEngineRecord(TObjectReader& reader) {
  reader.ReadShort();  // the reference body follows from the points
  reader.ReadVersion(1);
  // The base-angle slot is read into fReadBack, not into the base point's angle.
  reader.ReadFormulaValue(fReadBack);
  reader.ReadFormulaValue(EngineActivityValue());
  ValueChanged(EngineActivityValue());
  fKindWord = static_cast<int16_t>(reader.ReadShort());
  // The linked object is set later by ResolveTagReference under kLinkedObjectReference.
  reader.ReadObjectRef(this, kLinkedObjectReference);
  reader.ReadVersion(1);
  reader.ReadFormulaValue(fElasticity);
  ValueChanged(fElasticity);
  reader.ReadVersion(4);
  ReadPointList(reader);
  const int32_t goals = reader.ReadShort();
  reader.FailIf(goals < 0 || goals > kMaxConstraintItems);
  // The goal list is sized first, so each record has an owned goal where one exists.
  ResizeGoals(goals);
  ReadGoals(goals, reader);
}

int32_t TConstraint::ReadTag(int16_t tag, TObjectReader& reader) {
  switch (tag) {
    case tagEngConstraint: ReadEngineRecord(reader); return kHandled;
    case tagUISplit:
      // A read split state notifies just as a user change does.
      if (reader.ReadBoolean()) Split(1);
      else Join(1);
      return kHandled;
    case tagUIConstraintPoints: ReadPointList(reader); return kHandled;
    default: return TThing::ReadTag(tag, reader);
  }
}

void TConstraint::ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) {
  if (tag != tagEngConstraint && tag != tagUIConstraintPoints)
    return TThing::ResolveTagReference(reader, tag, index, object);
  // This special index names the linked object, and every other index is a point that is attached
  // as it is resolved.
  if (index == kLinkedObjectReference) {
    if (object && object->IsMemberClass(TLink::kClassId)) SetLinkedObject(object);
    return;
  }
  if (object && object->IsPoint()) AttachPoint(static_cast<TPoint*>(object));
}

void TConstraint::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Both formulas belong to the engine constraint record.
  if (value == fActive || value == fElasticity) function(tagEngConstraint, data);
  else TThing::EnumerateEngineObjects(value, function, data);
}

void TConstraint::ForEachFormulaValue(FormulaFunction function, void* data) {
  TThing::ForEachFormulaValue(function, data);
  for (TFormulaValue* value : {fActive, fElasticity})
    if (value) function(value, data);
}

int32_t TConstraint::ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction,
                                      DoneFunction doneFunction, void* data) {
  if (code != kPositionFieldCode) return TThing::ListPropertyTags(code, handled, tagFunction, doneFunction, data);
  handled = 1;
  // The position field lists the position tags and then reports done.
  ListPositionTags(tagFunction, data);
  return doneFunction(data);
}

// Drawing and hit testing.

void TConstraint::GetLabelPoint(ZN_CPoint& point) {
  // Without a base point the label point is kNoLabelPoint on both axes.
  if (fBasePoint) fBasePoint->GetLabelPoint(point);
  else point = ZN_CPoint(kNoLabelPoint, kNoLabelPoint);
}

void TConstraint::DrawForPoint(const ZN_CRect& screenRect, int16_t flags, TThing* point, int16_t& /*drawPoint*/) {
  TThing* drawer = fTopPoint;
  // While the constraint carries mark A, the first point with mark A is chosen to draw, and
  // drawing happens for that point or for the top point.
  if (TestMarkA() && point != fTopPoint) {
    drawer = nullptr;
    for (int32_t i = 1; i <= PointCount() && !drawer; ++i)
      if (PointAt(i)->TestMarkA()) drawer = PointAt(i);
  }
  if (point == drawer || point == fTopPoint) Draw(screenRect, flags);
}

void TConstraint::SetMarks(bool markB, bool ignored, bool markA) {
  TThing::SetMarks(markB, ignored, markA);
  // Points get mark B only when the constraint is marked B and SelectsPointsWith allows it; each
  // point gets mark A.
  const bool pointsMarked = markB && SelectsPointsWith();
  for (int32_t i = 1; i <= PointCount(); ++i) PointAt(i)->SetMarks(pointsMarked, false, true);
}

void TConstraint::SelectionChanged(int16_t on, int16_t flag) {
  TThing::SelectionChanged(on, flag);
  // Only a flagged change of a joined constraint in a world passes the selection on to its points.
  if (!flag || !GetOwner() || !IsJoined()) return;
  for (int32_t i = 1; i <= PointCount(); ++i) GetOwner()->SelectObject(PointAt(i), on, 0);
}

void TConstraint::DrawHandles(const ZN_CRect& screenRect, int16_t a, int16_t b) {
  if (!IsJoined() || a == b) return;
  PenMode(10);
  // The handles are the joined drawing with a 3-pixel pen, and the pen goes back to 1 by 1
  // afterwards.
  PenSize(3, 3);
  DrawJoined(screenRect, 4);
  PenSize(1, 1);
}

bool TConstraint::ContainsPoint(ZN_CPoint point) { return IsJoined() && fBasePoint && fBasePoint->ContainsPoint(point); }

bool TConstraint::IntersectsRect(const ZN_CRect& rect) {
  // A hit needs every point's label inside rect; with no points there is no hit.
  if (PointCount() == 0) return false;
  for (int32_t i = 1; i <= PointCount(); ++i) {
    ZN_CPoint p;
    PointAt(i)->GetLabelPoint(p);
    if (!rect.Contains(p)) return false;
  }
  return true;
}

void TConstraint::Reassemble(int16_t value) {
  if (IsJoined()) AssemblePoints(value, fBasePoint);
}

void TConstraint::GetViewTransform(Transform2D& transform) {
  if (fBasePoint) fBasePoint->GetViewTransform(transform);
  else transform.SetIdentity();
}

void TConstraint::GetScreenFrame(Transform2D& frame) {
  if (fBasePoint) fBasePoint->GetScreenFrame(frame);
  else frame.SetIdentity();
}

void TConstraint::DrawShape(const ZN_CRect& screenRect, int16_t flags) {
  TThing::DrawShape(screenRect, flags);
  if (IsJoined()) DrawJoined(screenRect, flags);
  else DrawSplit(screenRect, flags);
}

// The geometry solver.

void TConstraint::AddToGeometrySolver(TGeometrySolver* solver, int32_t value) {
  // A split constraint gives no goals; otherwise the constraint and each placed point get mark A.
  if (IsSplit()) return;
  SetMarkA(true);
  int16_t skipBase = 0;
  // skipBase lets AddSolverGoals leave the base point out of the placements.
  TGeomGoal* goal = AddSolverGoals(solver, value, skipBase);
  if (!goal) return;
  for (int32_t i = 1; i <= PointCount(); ++i) {
    TPoint* point = PointAt(i);
    if (skipBase && point == fBasePoint) continue;
    point->SetMarkA(true);
    TMass* body = point->GetBody();
    Pose2D pose;
    int32_t key = 0;
    // Points off a body or on an anchored body are placed by their world pose with key 0; the
    // others use their local pose, keyed by the body's number.
    if (!body || body->IsAnchored()) {
      point->GetPose(pose);
    } else {
      pose = point->GetLocalPose();
      key = body->GetNumber();
    }
    FailOSErr(GeomSolverAddPlacement(solver, goal, key, &pose));
  }
}
