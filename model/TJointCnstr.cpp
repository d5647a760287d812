/*
 * Adds a lock flag to a constraint and exposes it both as the boolean property kLockCode and as
 * the rigid and pivot choice pair. Each setter calls GoalsChanged because locking adds two goals,
 * as GoalCount shows. The flag is stored in the UI record right after the base record.
 */
#include "TJointCnstr.h"

#include "QDDraw.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// The square from `before` pixels before to `after` pixels after the point in both directions.
ZN_CRect MarkRect(ZN_CPoint p, int16_t before, int16_t after) {
  // The rectangle fields go top, left, bottom, right, so v comes before h.
  return ZN_CRect{static_cast<int16_t>(p.v - before), static_cast<int16_t>(p.h - before),
                  static_cast<int16_t>(p.v + after), static_cast<int16_t>(p.h + after)};
}

}  // namespace

void TJointCnstr::Initialize() {
  fLocked = 0;
  TUICnstr::Initialize();
}

int32_t TJointCnstr::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  if (code != kLockCode) return TUICnstr::GetBoolProperty(code, value, enabled);
  value = IsLocked();
  return kHandled;
}

void TJointCnstr::SetBoolProperty(uint32_t code, int16_t value) {
  if (code != kLockCode) return TUICnstr::SetBoolProperty(code, value);
  SetLocked(value);
  GoalsChanged();
}

int32_t TJointCnstr::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  if (code != kRigidChoiceCode && code != kPivotChoiceCode) return TUICnstr::GetChoiceProperty(code, selected, enabled);
  // An item is selected when it matches the state: rigid and locked, or pivot and unlocked. For
  // example, pivo with the lock at 1 gives 0.
  selected = (code == kRigidChoiceCode) == (IsLocked() != 0) ? 1 : 0;
  return kHandled;
}

void TJointCnstr::SetChoiceProperty(uint32_t code) {
  if (code != kRigidChoiceCode && code != kPivotChoiceCode) return TUICnstr::SetChoiceProperty(code);
  SetLocked(code == kRigidChoiceCode ? 1 : 0);
  GoalsChanged();
}

int16_t TJointCnstr::BindsBodiesRigidly() const {
  // A locked joint binds rigidly unless its active value is a constant that is not positive.
  return IsLocked() && !GetActiveValue()->IsNotPositiveConstant() ? 1 : 0;
}

void TJointCnstr::ReadUIRecord(TObjectReader& reader) {
  TUICnstr::ReadUIRecord(reader);
  SetLocked(reader.ReadBoolean() ? 1 : 0);
}

void TJointCnstr::WriteUIRecord(TObjectWriter& writer) {
  TUICnstr::WriteUIRecord(writer);
  writer.WriteBoolean(IsLocked() != 0);
}

void TJointCnstr::DrawJointMark(ZN_CPoint point, bool filled) {
  PenSize(1, 1);
  // A filled mark inverts the oval from p-2 to p+3, which is 5 pixels across. Otherwise a ring is
  // framed from p-3 to p+4, which is 7 pixels across.
  if (filled) InvertOval(MarkRect(point, 2, 3));
  else FrameOval(MarkRect(point, 3, 4));
}
