// Actuators and motors: one quantity driven by a formula (a force or
// torque, a position, a velocity, an acceleration or a power) along the
// line between two points (the actuator) or about a common point (the
// motor), with an optional limit goal of another kind.
#pragma once

#include "TLinearCnstr.h"

// UI tags for the actuator and motor, and the alternate tags that GetAlternateUITag returns.
inline constexpr int16_t tagUIPiston = 5255, tagUIMotor = 5258, tagUIPiston25 = 5224, tagUIMotor25 = 5225;
// Codes for the limit number property and for the drive-kind and limit-kind popups.
inline constexpr uint32_t kLimitCode = FourCC("limi"), kDriveKindCode = FourCC("kres"), kLimitKindCode = FourCC("lres");

class TPiston : public TLinearCnstr {
  ZN_CLASS_ID(TLinearCnstr, 682)

public:
  // Kind values index the dimension tables and are saved as bytes, so their order and values must
  // stay fixed.
  enum Kind : int32_t { kForce = 0, kPosition = 1, kVelocity = 2, kAcceleration = 3, kPower = 4 };

  ~TPiston() override;

  // Virtual so that the motor maps the same kinds to rotational dimensions.
  virtual FormulaDimension GetKindDimension(int32_t kind) const;

  int32_t GetDriveKind() const { return fDriveKind; }
  bool HasLimit() const { return fLimitFlag != 0; }
  int32_t GetLimitKind() const { return fLimitKind; }
  TFormulaValue* GetLimitValue() const { return fLimitValue; }

  // Overrides.
  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  int16_t BindsBodiesRigidly() const override;
  // One more goal when the limit is on; FillGoals fills class goal 2 only then.
  int32_t GoalCount() const override { return TLinearCnstr::GoalCount() + (HasLimit() ? 1 : 0); }
  void FillGoals() override;
  int16_t GetUITag() const override { return UITagFor(tagUIPiston); }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  void PrepareSegments() override;
  void AdoptCurrentLength() override;
  // Engaged only while driving position.
  bool IsEngaged() override { return DrivesPosition(); }
  FormulaDimension GetCoefficientDimension() const override { return GetKindDimension(fDriveKind); }
  int16_t GetAlternateUITag() const override { return tagUIPiston25; }
  bool DrivesPosition() const override { return fDriveKind == kPosition; }
  // Never skips the length adjustment, whatever the difference.
  bool SkipsLengthAdjust(double /*difference*/) const override { return false; }

protected:
  // The drive value as a constant, the current length or angle.
  void TakeCurrentAsDrive();

private:
  // Also decides which dimension the drive value is edited and saved in.
  int32_t fDriveKind = kForce;
  // Initialize sets this to 1; turning the limit off keeps fLimitKind.
  int16_t fLimitFlag = 0;
  TFormulaValue* fLimitValue = nullptr;
  // Kept while the limit is off, so turning it back on restores the last kind.
  int32_t fLimitKind = 0;
};

class TLPiston : public TPiston {
  ZN_CLASS_ID(TPiston, 683)

public:
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2512; }
  // A formula drive binds rigidly only when it drives position.
  int16_t BindsBodiesRigidly() const override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  bool HitSymbol(int32_t index, double x, double y) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  // The cylinder symbol takes the place of the line to the end point.
  bool DrawsLineToEnd() const override { return false; }
};

class TRPiston : public TPiston {
  ZN_CLASS_ID(TPiston, 684)

public:
  FormulaDimension GetKindDimension(int32_t kind) const override;
  void Initialize() override;
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2513; }
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  void UpdateScreenOutline(int16_t flag) override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  // Unlike the actuator, the motor binds rigidly whatever its drive kind, unless its active value
  // is a constant that is not positive.
  int16_t BindsBodiesRigidly() const override { return GetActiveValue()->IsNotPositiveConstant() ? 0 : 1; }
  // The motor does nothing when join parents are rebuilt.
  void JoinParentsRebuilt(int32_t /*a*/, int32_t /*b*/) override {}
  int16_t GetUITag() const override { return UITagFor(tagUIMotor); }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  void AdoptCurrentLength() override;
  const char* GetJointIcon() const override { return "RPistonCnstrIcon"; }
  int16_t GetAlternateUITag() const override { return tagUIMotor25; }
  // The current rotation, or 0 if CurrentRotation leaves it unset.
  double CurrentDrivenValue() override {
    double rotation = 0;
    CurrentRotation(rotation);
    return rotation;
  }
};
