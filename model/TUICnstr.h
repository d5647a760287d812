// A constraint with a user-interface record of its own: the always-active
// flag, the goal items that belong to the document (extra goals) and the
// rule that turns the class's goals into engine goal items while joined.
// Every spring, damper, rope, rod, pin, slot, gear, actuator, motor, force,
// torque and field constraint derives from it.
#pragma once

#include "TConstraint.h"

inline constexpr int16_t tagUIActiveState = 5019, tagUIExtraGoals = 5229, tagUIConstraint2 = 5233;
// The class tag of a constraint with no user-interface record of its own.
inline constexpr int16_t kNoUITag = -1;

class TUICnstr : public TConstraint {
  ZN_CLASS_ID(TConstraint, 369)

public:
  virtual int32_t GoalCount() const { return 1; }
  // Sets the numbers of the class's goal items, which follow the extra goals.
  virtual void FillGoals() {}
  virtual int16_t GetUITag() const { return kNoUITag; }
  virtual void ReadUIRecord(TObjectReader& /*reader*/) {}
  virtual void WriteUIRecord(TObjectWriter& /*writer*/) {}
  // The attached point that serves a point property, with the code rewritten for it.
  virtual TPoint* PropertyTarget(uint32_t& code);

  // The common step after any parameter change: the goals are built again.
  void GoalsChanged();
  int16_t GetExtraGoalCount() const { return fExtraGoals; }
  bool GoalsBuilt() const { return fGoalsBuilt != 0; }
  // Goal item i of the class (1-based, after the extra goals), or null when missing.
  TConstraintGoal* ClassGoal(int32_t index) const;

  // Overrides.
  void Initialize() override;
  void SetNumber(int16_t number) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  void SetChoiceProperty(uint32_t code) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  int32_t CountVarList() override;
  void WriteVarList(TObjectWriter& writer) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void ValueChanged(TFormulaValue* value) override;
  void PropertyChanged(uint32_t code, TLink* object) override;
  void ListPositionTags(TagFunction function, void* data) override;
  void SetFormulaText(TFormulaValue* value, const Str255& text, double& oldConstant, FormulaDimension flags) override;
  void GetFrame(Transform2D& frame) override;
  void GetFrameB(Transform2D& frame) override;
  void SetDrawColor(int16_t flags) override;
  void ReadGoals(int32_t count, TObjectReader& reader) override;
  bool IsAlwaysActive() const override { return fAlwaysActive != 0; }
  void SetAlwaysActive(int16_t flag) override;

private:
  // Puts the goal items of the state into the goal list before record 1310 is written.
  void PrepareGoals();

  int16_t fGoalsBuilt = 0;
  int16_t fExtraGoals = 0;
  int16_t fAlwaysActive = 0;
};
