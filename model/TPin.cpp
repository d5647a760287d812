/*
 * The pin keeps two points together as a two-point constraint that is always locked; a square pin
 * also fixes the bodies' relative angle. PointAttached takes the square flag from the base point,
 * or from the point that makes the pair, and pushes it onto later points; the flag changes the
 * goal count, the menu, the icon and what FillGoals sets. A square pin in an engine leaves its
 * bodies to the solver as one join tree: JoinParentsRebuilt hangs every body's join root under one
 * root, and AddSolverGoals adds no goals of its own.
 */
#include "TPin.h"

#include "Menus.h"
#include "TConstraintGoal.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// The pin's own field of the active formula.
constexpr int16_t kPinActiveFieldCommand = 5240;

}  // namespace

void TPin::Initialize() {
  TTwoPointCnstr::Initialize();
  // Set after the base initializes so they override its defaults. The base SetLocked is called
  // directly, since this class's override forces the lock on anyway.
  SetRotational(1);
  TTwoPointCnstr::SetLocked(1);
  fSquareMode = 0;
  fSquare = 0;
}

void TPin::SetSquareMode(int16_t mode) {
  fSquareMode = mode;
  // The mode decides whether the angle goal gets a formula or a constant, so the goals are
  // rebuilt.
  GoalsChanged();
}

int32_t TPin::GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) {
  // Reported as not handled, so the lock item is not offered; SetBoolProperty ignores it as well.
  if (code == kLockCode) return kNotHandled;
  return TTwoPointCnstr::GetBoolProperty(code, value, enabled);
}

void TPin::SetBoolProperty(uint32_t code, int16_t value) {
  if (code != kLockCode) TTwoPointCnstr::SetBoolProperty(code, value);
}

int32_t TPin::GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) {
  // A plain pin shows formula mode as selected; a square pin shows its stored mode. Enabled only
  // when square.
  if (code == kPinFormulaModeCode) selected = IsSquare() ? fSquareMode == 1 : 1;
  else if (code == kPinConstantModeCode) selected = IsSquare() ? fSquareMode == 0 : 0;
  else if (code == kPinSquareCode) selected = fSquare != 0;
  else return TTwoPointCnstr::GetChoiceProperty(code, selected, enabled);
  enabled = fSquare != 0;
  return kHandled;
}

void TPin::SetChoiceProperty(uint32_t code) {
  if (code == kPinFormulaModeCode) return SetSquareMode(1);
  if (code == kPinConstantModeCode) return SetSquareMode(0);
  // Setting the square choice does nothing here, because the square flag follows the attached
  // points.
  if (code != kPinSquareCode) TTwoPointCnstr::SetChoiceProperty(code);
}

int32_t TPin::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag != tagUIPinMode) return TTwoPointCnstr::ReadTag(tag, reader);
  fSquareMode = static_cast<int16_t>(reader.ReadShort());
  return kHandled;
}

void TPin::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIPinMode) return writer.WriteShort(GetSquareMode());
  TTwoPointCnstr::WriteTag(tag, writer);
}

void TPin::ListTags(TObjectWriter& writer) {
  TTwoPointCnstr::ListTags(writer);
  writer.AddTag(this, tagUIPinMode);
}

platform::HMENU TPin::GetInMenu() { return LoadMenuByName("InPinMenu"); }
platform::HMENU TPin::GetOutMenu() { return LoadMenuByName("OutPinMenu"); }

int32_t TPin::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                           double& upper) {
  // Maps the pin's own active-formula command onto the shared one, so the base builds the field.
  if (command == kPinActiveFieldCommand) command = kActiveFieldCommand;
  return TTwoPointCnstr::GetFieldInfo(command, firstText, secondText, value, lower, upper);
}

void TPin::DrawAtPoint(const ZN_CRect& screenRect, int16_t flags, TThing* point, int16_t& drawPoint) {
  // A joined pin hides its points; a split pin draws the split marker only at the base point.
  if (IsJoined()) drawPoint = 0;
  else if (point == GetBasePoint()) DrawSplit(screenRect, flags);
}

TGeomGoal* TPin::AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) {
  // A square pin's bodies are one join tree, which the solver moves as one body.
  if (GetEngineIndex() != 0 && IsSquare() && PointCount() >= 2) return nullptr;
  return TTwoPointCnstr::AddSolverGoals(solver, value, skipBase);
}

// 0 when the active value is a constant that is not positive, otherwise 1.
int16_t TPin::BindsBodiesRigidly() const { return GetActiveValue()->IsNotPositiveConstant() ? 0 : 1; }

void TPin::PointAttached(TPoint* point) {
  TTwoPointCnstr::PointAttached(point);
  // The base point or the second point sets the pin's flag; any further point is made to match it.
  if (point == GetBasePoint() || PointCount() == 2) fSquare = point->IsSquare();
  else point->SetSquare(fSquare != 0);
}

int16_t TPin::QueryPointJoin(TPoint* point, int16_t& answer) {
  // While joined, no point may join (answer 0); the result is 1 only for the base point.
  if (IsSplit()) return TTwoPointCnstr::QueryPointJoin(point, answer);
  answer = 0;
  return point == GetBasePoint() ? 1 : 0;
}

void TPin::JoinParentsRebuilt(int32_t, int32_t) {
  if (GetEngineIndex() == 0 || !IsSquare() || PointCount() < 2) return;
  TMass* root = nullptr;
  // Prefers the first body whose join root is numbered 0, and falls back to the first point's
  // body's root.
  for (int32_t i = 1; i <= PointCount() && !root; ++i)
    if (TMass* body = PointAt(i)->GetBody())
      if (body->GetJoinRoot() && body->GetJoinRoot()->GetNumber() == 0) root = body->GetJoinRoot();
  if (!root && PointAt(1)->GetBody()) root = PointAt(1)->GetBody()->GetJoinRoot();
  if (!root) return;
  for (int32_t i = 1; i <= PointCount(); ++i)
    if (TMass* body = PointAt(i)->GetBody())
      if (TMass* own = body->GetJoinRoot(); own && own != root) own->SetJoinParent(root);
}

// The angle item of a square pin, then the two items that hold the points together.
void TPin::FillGoals() {
  TTwoPointCnstr::FillGoals();
  if (!IsSquare()) return;
  // With three goals, index 1 is the angle goal, held at zero relative angle by the formula "(0)"
  // or the constant 0, depending on the mode.
  TConstraintGoal* angle = ClassGoal(GoalCount() - 2);
  if (!angle) return;
  if (fSquareMode == 1) angle->SetFormulaText(Str255::FromCString("(0)"));
  else angle->SetConstant(0);
}

void TPin::ReadUIRecord(TObjectReader& reader) {
  TTwoPointCnstr::ReadUIRecord(reader);
  // Version 2 follows the base record and must match WriteUIRecord.
  reader.ReadVersion(2);
}

void TPin::WriteUIRecord(TObjectWriter& writer) {
  TTwoPointCnstr::WriteUIRecord(writer);
  writer.WriteVersion(2);
}
