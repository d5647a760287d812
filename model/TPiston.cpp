/*
 * Actuators and motors drive one quantity, selected by fDriveKind, through class goal 1, and may
 * add a limit goal of fLimitKind holding fLimitValue as class goal 2. Each kind maps to a formula
 * dimension through a per-class table, used by the fields, the limit property and the coefficient.
 * Switching to position drive replaces the drive value with the current length or angle through
 * TakeCurrentAsDrive or AdoptCurrentLength. A pending adjustment is applied in PrepareSegments
 * and, for the motor, also in UpdateScreenOutline. TLPiston adds a solver term for position drive
 * and draws a cylinder symbol; TRPiston adds a pose goal for its base point turned by the drive
 * value.
 */
#include "TPiston.h"

#include <cmath>
#include <numbers>

#include "GeomSolver.h"
#include "Menus.h"
#include "TConstraintGoal.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// Field commands of the actuator: the activity, the drive of each kind, the limit.
constexpr int16_t kActivityCommand = 5270, kPowerCommand = 5271, kForceCommand = 5272, kPositionCommand = 5273,
                  kVelocityCommand = 5274, kAccelerationCommand = 5275, kFirstLimitCommand = 5276,
                  kLastLimitCommand = 5280;
// The motor's commands map onto the actuator's; its position command is 5253.
constexpr int16_t kFirstMotorCommand = 5250, kMotorPositionCommand = 5253, kLastMotorCommand = 5260;

}  // namespace

TPiston::~TPiston() { fLimitValue = DisposeFormulaValue(fLimitValue); }

void TPiston::Initialize() {
  fDriveKind = kForce;
  // Initialize turns the limit on with velocity as its kind, even though the field's default is
  // off.
  fLimitKind = kVelocity;
  fLimitFlag = 1;
  // Cleared first so the value is null if creation fails; on failure the object is freed and the
  // exception passed on.
  fLimitValue = nullptr;
  TLinearCnstr::Initialize();
  try {
    fLimitValue = NewFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

FormulaDimension TPiston::GetKindDimension(int32_t kind) const {
  // Indexed by Kind, so the order must be force, position, velocity, acceleration, power. Kinds
  // outside that range give 0.
  static constexpr FormulaDimension kActuator[] = {0x11E00000, 0x01000000, 0x01F00000, 0x01E00000, 0x12D00000};
  return kind >= kForce && kind <= kPower ? kActuator[kind] : 0;
}

TFormulaValue* TPiston::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                          FormulaDimension& dimension, int16_t& enabled) {
  if (code != kLimitCode) return TLinearCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  // With the limit off the property has no value, so no field is offered.
  if (!HasLimit()) return nullptr;
  dimension = GetKindDimension(fLimitKind);
  return fLimitValue;
}

void TPiston::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  if (code != kLimitCode) return TLinearCnstr::SetNumberProperty(code, value);
  ReplaceFormulaValue(value, fLimitValue);
}

int32_t TPiston::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code == kDriveKindCode) item = static_cast<int16_t>(fDriveKind);
  else if (code == kLimitKindCode) item = static_cast<int16_t>(HasLimit() ? fLimitKind : -1);
  else return TLinearCnstr::GetPopupProperty(code, item, enabled);
  return kHandled;
}

void TPiston::SetPopupProperty(uint32_t code, int16_t item) {
  if (code == kDriveKindCode) {
    fDriveKind = item;
    // Switching to position drive takes the present length as the target, so the drive starts
    // where the bodies are.
    if (DrivesPosition()) AdoptCurrentLength();
  } else if (code == kLimitKindCode) {
    fLimitFlag = item != -1;
    // Item -1 only turns the limit off, so the last limit kind is kept for later.
    if (item != -1) fLimitKind = item;
  } else {
    TLinearCnstr::SetPopupProperty(code, item);
  }
  // Any popup change may alter the goal count or a goal's kind, so the goals are rebuilt.
  GoalsChanged();
}

void TPiston::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  if (value == fLimitValue) function(GetUITag(), data);
  else TLinearCnstr::EnumerateEngineObjects(value, function, data);
}

void TPiston::ForEachFormulaValue(FormulaFunction function, void* data) {
  TLinearCnstr::ForEachFormulaValue(function, data);
  if (fLimitValue) function(fLimitValue, data);
}

void TPiston::ValueChanged(TFormulaValue* value) {
  // A position drive's goal holds this value, so a change rebuilds the goals before the base
  // handles it.
  if (value == GetValue() && DrivesPosition()) GoalsChanged();
  TLinearCnstr::ValueChanged(value);
}

// Each drive command sets the kind and edits the drive value in the new
// kind's dimension; the limit is edited in the limit kind's dimension.
int32_t TPiston::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                              double& upper) {
  static constexpr struct {
    int16_t command;
    int32_t kind;
  } kDriveCommands[] = {{kPowerCommand, kPower},       {kForceCommand, kForce},
                        {kPositionCommand, kPosition}, {kVelocityCommand, kVelocity},
                        {kAccelerationCommand, kAcceleration}};
  // The activity field is the base's active-value field.
  if (command == kActivityCommand)
    return TLinearCnstr::GetFieldInfo(kActiveFieldCommand, firstText, secondText, value, lower, upper);
  // Every command from 5276 to 5280 edits the single limit value in the limit kind's dimension.
  if (command >= kFirstLimitCommand && command <= kLastLimitCommand) {
    TakeFieldForControl(fLimitValue, firstText, value, GetKindDimension(fLimitKind));
    return 1;
  }
  for (const auto& drive : kDriveCommands) {
    if (drive.command != command) continue;
    if (drive.kind == kPosition) {
      // The position field ranges from one to ten grid steps, or from 0.1 to 1 without an owner.
      const double step = GetOwner() ? GetOwner()->GetGridStep() : 0.1;
      lower = step, upper = 10 * step;
      if (!DrivesPosition()) {
        // The kind is set before TakeCurrentAsDrive, so its ValueChanged sees a position drive and
        // rebuilds the goals.
        fDriveKind = kPosition;
        TakeCurrentAsDrive();
      }
    }
    // Opening any drive field switches the drive to that field's kind.
    fDriveKind = drive.kind;
    TakeFieldForControl(GetValue(), firstText, value, GetKindDimension(fDriveKind));
    GoalsChanged();
    return 1;
  }
  return TLinearCnstr::GetFieldInfo(command, firstText, secondText, value, lower, upper);
}

int16_t TPiston::BindsBodiesRigidly() const {
  // A position drive is rigid unless its active value is a constant that is not positive.
  if (DrivesPosition()) return GetActiveValue()->IsNotPositiveConstant() ? 0 : 1;
  return TLinearCnstr::BindsBodiesRigidly();
}

void TPiston::FillGoals() {
  TLinearCnstr::FillGoals();
  // The rotational component 2 is written into fThird only for a motor; an actuator keeps the
  // base's value.
  const uint8_t component = IsRotational() ? 2 : 0;
  if (TConstraintGoal* drive = ClassGoal(1)) {
    drive->Assign(*GetValue());
    drive->fFirst = static_cast<uint8_t>(fDriveKind);
    if (component) drive->fThird = component;
  }
  // The limit goal exists only with the limit on, matching GoalCount.
  if (!HasLimit()) return;
  if (TConstraintGoal* limit = ClassGoal(2)) {
    limit->Assign(*fLimitValue);
    limit->fFirst = static_cast<uint8_t>(fLimitKind);
    limit->fSecond = 2;
    if (component) limit->fThird = component;
  }
}

void TPiston::ReadUIRecord(TObjectReader& reader) {
  TLinearCnstr::ReadUIRecord(reader);
  // The order must match WriteUIRecord: drive kind byte, limit flag short, limit value, limit kind
  // byte, version 1.
  fDriveKind = reader.ReadByte();
  fLimitFlag = static_cast<int16_t>(reader.ReadShort() != 0);
  reader.ReadFormulaValue(fLimitValue);
  fLimitKind = reader.ReadByte();
  reader.ReadVersion(1);
}

void TPiston::WriteUIRecord(TObjectWriter& writer) {
  TLinearCnstr::WriteUIRecord(writer);
  writer.WriteByte(fDriveKind);
  writer.WriteShort(fLimitFlag);
  writer.WriteFormulaValue(fLimitValue);
  writer.WriteByte(fLimitKind);
  writer.WriteVersion(1);
}

void TPiston::PrepareSegments() {
  TLinearCnstr::PrepareSegments();
  if (AdjustmentPending()) AdjustValueToCurrent();
}

void TPiston::TakeCurrentAsDrive() {
  const double current = CurrentDrivenValue();
  // A formula marked with points is replaced in place; otherwise SetFormulaConstant stores the
  // value. Both then report the change and rebuild the goals.
  if (GetValue()->IsFormula() && IsMarkedWithPoints()) GetValue()->SetConstant(current);
  else SetFormulaConstant(current, GetValue());
  ValueChanged(GetValue());
  GoalsChanged();
}

void TPiston::AdoptCurrentLength() {
  if (DrivesPosition()) TakeCurrentAsDrive();
}

// The actuator.

platform::HMENU TLPiston::GetInMenu() { return LoadMenuByName("InActuatorMenu"); }

int16_t TLPiston::BindsBodiesRigidly() const {
  // A formula drive of any kind other than position never binds rigidly.
  if (!DrivesPosition() && GetValue()->IsFormula()) return 0;
  return GetActiveValue()->IsNotPositiveConstant() ? 0 : 1;
}

TGeomGoal* TLPiston::AddSolverGoals(TGeometrySolver* solver, int32_t, int16_t&) {
  // Only a position drive gets a solver term; its target is the drive value.
  if (!DrivesPosition()) return nullptr;
  TGeomGoal* goal = nullptr;
  FailOSErr(GeomSolverNewTerm2(solver, &goal, GetEngineIndex(), GetValue()->GetValue()));
  return goal;
}

// The hit band is wider than the drawn symbol: half-width 0.3 over the cylinder (x up to 0.5) and
// 0.2 over the rod. A point at (0.8, 0.25) misses.
bool TLPiston::HitSymbol(int32_t, double x, double y) { return std::abs(y) <= (x <= 0.5 ? 0.3 : 0.2); }

// A cylinder and its rod; the pen goes back to the start.
void TLPiston::GetSymbolSteps(int32_t, std::vector<SymbolStep>& steps) {
  // The cylinder spans x from 0 to 0.5 with half-height 0.25; the rod spans 0.5 to 1 with
  // half-height 0.1.
  steps = {{0, 0.25, false},  {0.5, 0.25, true}, {0.5, -0.25, true}, {0, -0.25, true}, {0.5, 0.1, false},
           {1, 0.1, true},    {1, -0.1, true},   {0.5, -0.1, true},  {0, 0, false}};
}

// The motor.

void TRPiston::Initialize() {
  TPiston::Initialize();
  // The motor becomes rotational after the base initializes.
  SetRotational(1);
}

FormulaDimension TRPiston::GetKindDimension(int32_t kind) const {
  // Indexed in the same Kind order as the actuator's table.
  static constexpr FormulaDimension kMotor[] = {0x12E00001, 0x00010000, 0x00F10000, 0x00E10000, 0x12D00000};
  return kind >= kForce && kind <= kPower ? kMotor[kind] : 0;
}

platform::HMENU TRPiston::GetInMenu() { return LoadMenuByName("InMotorMenu"); }

int32_t TRPiston::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                               double& upper) {
  if (command == kMotorPositionCommand) {
    // Captured before the call, because the call switches the kind to position.
    const bool wasPosition = DrivesPosition();
    TPiston::GetFieldInfo(kPositionCommand, firstText, secondText, value, lower, upper);
    lower = 0, upper = 2 * std::numbers::pi;
    // When the drive was not a position before, the field shows the current rotation, kept within
    // 0 to 2π.
    if (!wasPosition) value = CurrentDrivenValue();
    return 1;
  }
  // Shifts the motor's commands onto the actuator's: 5250 maps to 5270, and 5252 to the force
  // command 5272.
  if (command >= kFirstMotorCommand && command <= kLastMotorCommand)
    command = static_cast<int16_t>(command - kFirstMotorCommand + kActivityCommand);
  return TPiston::GetFieldInfo(command, firstText, secondText, value, lower, upper);
}

void TRPiston::UpdateScreenOutline(int16_t flag) {
  TPiston::UpdateScreenOutline(flag);
  if (AdjustmentPending()) AdjustValueToCurrent();
}

TGeomGoal* TRPiston::AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) {
  // Without a position drive, two points and a base point, it falls back to the inherited goals.
  if (!DrivesPosition() || PointCount() < 2 || !GetBasePoint())
    return TPiston::AddSolverGoals(solver, value, skipBase);
  TPoint* base = GetBasePoint();
  Pose2D pose = base->GetLocalPose();
  // The base point's local pose turned by the drive value, keyed by its body's number (0 without a
  // body). skipBase is set to 1 only on this path.
  pose.angle += GetValue()->GetValue();
  const int32_t key = base->GetBody() ? base->GetBody()->GetNumber() : 0;
  TGeomGoal* goal = nullptr;
  FailOSErr(GeomSolverAddGoal(solver, &goal, GetEngineIndex(), key, &pose,
                              GetOwner() ? GetOwner()->DefaultSettingD() : 1.0));
  skipBase = 1;
  return goal;
}

void TRPiston::ReadUIRecord(TObjectReader& reader) {
  TPiston::ReadUIRecord(reader);
  // Version 2 comes after TPiston's record, which already ends with its own version 1.
  reader.ReadVersion(2);
}

void TRPiston::WriteUIRecord(TObjectWriter& writer) {
  TPiston::WriteUIRecord(writer);
  writer.WriteVersion(2);
}

// A motor takes its current rotation only as a constant.
void TRPiston::AdoptCurrentLength() {
  // A formula drive is left as it is; only a constant is replaced by the current rotation.
  if (!DrivesPosition() || GetValue()->IsFormula()) return;
  SetFormulaConstant(CurrentDrivenValue(), GetValue());
  ValueChanged(GetValue());
  GoalsChanged();
}
