// The locking hinge: a rotational constraint at its pivot that keeps the
// relative angle of the bodies between a minimum and a maximum.
#pragma once

#include "TTwoPointCnstr.h"

// The tag GetUITag returns, also passed by EnumerateEngineObjects for either angle limit.
inline constexpr int16_t tagUIRotRope = 5223;
// Property codes that GetNumberProperty and SetNumberProperty route to the maximum and minimum
// angle values.
inline constexpr uint32_t kMaximumAngleCode = FourCC("maxR"), kMinimumAngleCode = FourCC("minR");

class TRRope : public TTwoPointCnstr {
  ZN_CLASS_ID(TTwoPointCnstr, 679)

public:
  ~TRRope() override;

  TFormulaValue* GetMinimum() const { return fMinimum; }
  TFormulaValue* GetMaximum() const { return fMaximum; }

  // Overrides.
  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2515; }
  // One goal beyond the base's count, while FillGoals fills class goals 1 and 2 with the limits.
  int32_t GoalCount() const override { return TTwoPointCnstr::GoalCount() + 1; }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUIRotRope; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;

private:
  // Owned by the constraint: made in Initialize, disposed in the destructor, null before
  // Initialize runs.
  TFormulaValue* fMaximum = nullptr;
  TFormulaValue* fMinimum = nullptr;
};
