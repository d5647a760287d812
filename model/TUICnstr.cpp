/*
 * Adds to a constraint the bookkeeping of its goal items and its editor-facing properties. Goal
 * items are rebuilt lazily: GoalsChanged clears fGoalsBuilt, and PrepareGoals, run before the
 * engine constraint tag is written, sizes the items to GoalCount plus fExtraGoals and fills them.
 * The fExtraGoals items come first and survive reads; the class's own items follow and ClassGoal
 * indexes them. Point coordinate and ID properties are redirected to the base point or the first
 * other point, and a formula activity adds one engine variable at the front of the variable list.
 */
#include "TUICnstr.h"

#include "QDDraw.h"
#include "TConstraintGoal.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

constexpr uint32_t kShownCode = FourCC("show"), kBasePointIDCode = FourCC("IDp1"), kOtherPointIDCode = FourCC("IDp2");
// The property codes whose change concerns the bodies of a rigid constraint.
constexpr uint32_t kBodyPropertyCodes[] = {FourCC("a___"), FourCC("limi"), FourCC("minR"), FourCC("maxR"),
                                           FourCC("roCo"), FourCC("p__r"), FourCC("p__x"), FourCC("p__y"),
                                           FourCC("p2_x"), FourCC("p2_y"), FourCC("fTwx")};
// The dotted pen of an inactive constraint.
constexpr int16_t kDottedPattern = 2;
// A bit of the SetDrawColor flags that keeps the pen solid.
constexpr int16_t kNoDottedPenFlag = 4;

bool IsBodyPropertyCode(uint32_t code) {
  for (const uint32_t c : kBodyPropertyCodes)
    if (c == code) return true;
  return false;
}

}  // namespace

void TUICnstr::Initialize() {
  fGoalsBuilt = fExtraGoals = fAlwaysActive = 0;
  TConstraint::Initialize();
}

void TUICnstr::GoalsChanged() {
  // The next PrepareGoals then rebuilds the class items.
  fGoalsBuilt = 0;
  InvalidateCaches();
  Changed(kSimulationChange);
}

TConstraintGoal* TUICnstr::ClassGoal(int32_t index) const {
  // index counts the class's items from 1 after the extra goals: with fExtraGoals 2, index 1 is
  // item 3. Items outside 1..GoalItemCount give null.
  const int32_t item = fExtraGoals + index;
  return item >= 1 && item <= GoalItemCount() ? GoalAt(item) : nullptr;
}

void TUICnstr::SetNumber(int16_t number) {
  TConstraint::SetNumber(number);
  GoalsChanged();
}

void TUICnstr::SetAlwaysActive(int16_t flag) {
  // Stored as 0 or 1 whatever nonzero flag is passed.
  fAlwaysActive = flag ? 1 : 0;
  TConstraint::SetAlwaysActive(flag);
}

// Properties.

void TUICnstr::SetBoolProperty(uint32_t code, int16_t value) {
  TConstraint::SetBoolProperty(code, value);
  // Showing or hiding the constraint does the same to every point, last first.
  if (code == kShownCode)
    for (int32_t i = PointCount(); i >= 1; --i) PointAt(i)->SetShown(value);
  if (code == kAlwaysActiveCode) GoalsChanged();
}

void TUICnstr::SetChoiceProperty(uint32_t code) {
  TConstraint::SetChoiceProperty(code);
  if (code == kAlwaysActiveCode) GoalsChanged();
}

TPoint* TUICnstr::PropertyTarget(uint32_t& code) {
  // Base point coordinate codes go to the base point; a null base point sends the caller back to
  // TConstraint.
  if (code == FourCC("p__r") || code == FourCC("p__x") || code == FourCC("p__y")) return GetBasePoint();
  // Second point codes need two points and go to the first point that is not the base point, with
  // bits 16–23 of the code replaced by '_'.
  if ((code != FourCC("p2_x") && code != FourCC("p2_y")) || PointCount() < 2) return nullptr;
  for (int32_t i = 1; i <= PointCount(); ++i) {
    if (PointAt(i) == GetBasePoint()) continue;
    code = (code & 0xFF00FFFFu) | (static_cast<uint32_t>('_') << 16);
    return PointAt(i);
  }
  return nullptr;
}

TFormulaValue* TUICnstr::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                           FormulaDimension& dimension, int16_t& enabled) {
  uint32_t pointCode = code;
  TPoint* point = PropertyTarget(pointCode);
  if (!point) return TConstraint::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  TFormulaValue* value = point->GetNumberProperty(pointCode, minimum, maximum, dimension, enabled);
  // The point's property is always reported enabled here.
  enabled = 1;
  return value;
}

void TUICnstr::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  uint32_t pointCode = code;
  if (TPoint* point = PropertyTarget(pointCode)) return point->SetNumberProperty(pointCode, value);
  TConstraint::SetNumberProperty(code, value);
}

int32_t TUICnstr::GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) {
  TPoint* point = nullptr;
  // Point IDs are given only for joints; the other ID is that of the first point that is not the
  // base point.
  if (IsJoint() && code == kBasePointIDCode) point = GetBasePoint();
  if (IsJoint() && code == kOtherPointIDCode && PointCount() >= 2)
    for (int32_t i = 1; i <= PointCount() && !point; ++i)
      if (PointAt(i) != GetBasePoint()) point = PointAt(i);
  if (!point) return TConstraint::GetStringProperty(code, text, enabled);
  return point->GetStringProperty(kIDTextCode, text, enabled);
}

void TUICnstr::PropertyChanged(uint32_t code, TLink* object) {
  // For body codes on a rigidly binding constraint, object is connected to each point's body, then
  // to the point the code names, or else handed to TConstraint.
  if (!IsBodyPropertyCode(code)) return TConstraint::PropertyChanged(code, object);
  if (BindsBodiesRigidly())
    for (int32_t i = 1; i <= PointCount(); ++i)
      if (TMass* body = PointAt(i)->GetBody()) object->Connect(body);
  uint32_t pointCode = code;
  if (TPoint* point = PropertyTarget(pointCode)) object->Connect(point);
  else TConstraint::PropertyChanged(code, object);
}

void TUICnstr::ValueChanged(TFormulaValue* value) {
  GoalsChanged();
  TConstraint::ValueChanged(value);
  // Once the activity is a formula the constraint stops being always active.
  if (value == GetActiveValue() && value->IsFormula()) SetAlwaysActive(0);
}

void TUICnstr::SetFormulaText(TFormulaValue* value, const Str255& text, double& oldConstant,
                              FormulaDimension flags) {
  TConstraint::SetFormulaText(value, text, oldConstant, flags);
  GoalsChanged();
}

void TUICnstr::ListPositionTags(TagFunction function, void* data) {
  if (GetUITag() != kNoUITag) function(GetUITag(), data);
}

// Frames and drawing.

void TUICnstr::GetFrame(Transform2D& frame) {
  // Non-joints, and joints without a base point, use the identity frame.
  if (IsJoint() && GetBasePoint()) GetBasePoint()->GetFrame(frame);
  else frame.SetIdentity();
}

void TUICnstr::GetFrameB(Transform2D& frame) {
  if (IsJoint() && GetBasePoint()) GetBasePoint()->GetFrameB(frame);
  else frame.SetIdentity();
}

void TUICnstr::SetDrawColor(int16_t flags) {
  TConstraint::SetDrawColor(flags);
  if ((flags & kNoDottedPenFlag) || IsSplit()) return;
  // An active value not above zero gets the dotted pen, unless the flag bit is set or the
  // constraint is split.
  if (!(GetActiveValue()->GetValue() > 0)) PenPat(kDottedPattern);
}

// The engine variables: a formula activity is evaluated by the engine.

int32_t TUICnstr::CountVarList() { return TConstraint::CountVarList() + (GetActiveValue()->IsFormula() ? 1 : 0); }

void TUICnstr::WriteVarList(TObjectWriter& writer) {
  // The activity formula goes first, so ReadVarList skips item 0 and VarListItemChanged takes
  // index 0 as the activity.
  if (GetActiveValue()->IsFormula()) writer.WriteFormulaValue(GetActiveValue());
  TConstraint::WriteVarList(writer);
}

void TUICnstr::ReadVarList(int32_t count, TObjectReader& reader) {
  // count > 0 keeps an empty list from being shortened.
  if (count > 0 && GetActiveValue()->IsFormula()) {
    reader.SkipItem();
    --count;
  }
  TConstraint::ReadVarList(count, reader);
}

void TUICnstr::VarListItemChanged(int32_t index, TFormulaValue* value) {
  // Index 0 refreshes the activity's cached value from the engine's value.
  if (index == 0 && value && GetActiveValue()->IsFormula()) GetActiveValue()->SetCachedValue(value->GetValue());
  TConstraint::VarListItemChanged(index, value);
}

// Goals and records.

void TUICnstr::PrepareGoals() {
  // Split: only the extra goals stay, and fGoalsBuilt is cleared so rejoining rebuilds the class
  // items.
  if (IsSplit()) {
    ResizeGoals(fExtraGoals);
    fGoalsBuilt = 0;
    return;
  }
  if (fGoalsBuilt) return;
  ResizeGoals(GoalCount() + fExtraGoals);
  FillGoals();
  fGoalsBuilt = 1;
}

// The items beyond the extra goals belong to the class, which builds them
// again at the next write: they are read into the scratch goal and dropped.
void TUICnstr::ReadGoals(int32_t count, TObjectReader& reader) {
  // A record with fewer items than fExtraGoals fails the read.
  reader.FailIf(fExtraGoals > count);
  TConstraint::ReadGoals(count, reader);
  ResizeGoals(fExtraGoals);
  fGoalsBuilt = 0;
}

void TUICnstr::ListTags(TObjectWriter& writer) {
  if (GetUITag() != kNoUITag) writer.AddTag(this, GetUITag());
  writer.AddTag(this, tagUIConstraint2);
  writer.AddTag(this, tagUIActiveState);
  TConstraint::ListTags(writer);
}

void TUICnstr::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == GetUITag() && tag != kNoUITag) return WriteUIRecord(writer);
  switch (tag) {
    case tagUIActiveState: return writer.WriteBoolean(IsAlwaysActive());
    case tagUIExtraGoals: return writer.WriteShort(fExtraGoals);
    case tagUIConstraint2: {
      int16_t tracking = 0, trackLines = 0, enabled = 1;
      TConstraint::GetBoolProperty(kTrackingCode, tracking, enabled);
      TConstraint::GetBoolProperty(kTrackLineCode, trackLines, enabled);
      // fExtraGoals followed by a byte: bit 1 for tracking, bit 2 for track lines.
      writer.WriteShort(fExtraGoals);
      writer.WriteByte((tracking ? 1 : 0) | (trackLines ? 2 : 0));
      return;
    }
    // Goal items are brought up to date before the base class writes the engine constraint.
    case tagEngConstraint: PrepareGoals(); break;
    default: break;
  }
  TConstraint::WriteTag(tag, writer);
}

int32_t TUICnstr::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == GetUITag() && tag != kNoUITag) {
    ReadUIRecord(reader);
    GoalsChanged();
    return kHandled;
  }
  switch (tag) {
    case tagUIActiveState: SetAlwaysActive(reader.ReadBoolean() ? 1 : 0); return kHandled;
    case tagUIExtraGoals:
    case tagUIConstraint2: {
      const int32_t extra = reader.ReadShort();
      // fExtraGoals must lie in 0..kMaxConstraintItems or the read fails; tagUIExtraGoals holds
      // only this short, tagUIConstraint2 also the flag byte.
      reader.FailIf(extra < 0 || extra > kMaxConstraintItems);
      fExtraGoals = static_cast<int16_t>(extra);
      if (tag == tagUIConstraint2) {
        const int32_t bits = reader.ReadByte();
        TConstraint::SetBoolProperty(kTrackingCode, (bits & 1) ? 1 : 0);
        TConstraint::SetBoolProperty(kTrackLineCode, (bits & 2) ? 1 : 0);
      }
      fGoalsBuilt = 0;
      return kHandled;
    }
    default: return TConstraint::ReadTag(tag, reader);
  }
}
