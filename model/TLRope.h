// Length limits along the path through the points, enforced by the engine
// as constraint equations: a rod (the path always has the length), a
// separator (never shorter) or a rope (never longer); with more than two
// points a rope is a pulley system and the limit holds for the sum of the
// segments. A slack rope is drawn as a wave, a separator as two bars.
#pragma once

#include "TLinearCnstr.h"

inline constexpr int16_t tagUIRope = 5256, tagUIRod = 5257, tagUIRope25 = 5222, tagUIRod25 = 5239;
inline constexpr uint32_t kRopeTypeCode = FourCC("tyRo"), kElasticityCode = FourCC("eLas");

class TLRope : public TLinearCnstr {
  ZN_CLASS_ID(TLinearCnstr, 680)

public:
  enum Type : int32_t { kRod = 0, kSeparator = 1, kRope = 2 };

  int32_t GetType() const { return fType; }
  double GetSag() const { return fSag; }
  bool IsRod() const { return fType == kRod; }

  // Overrides.
  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  int32_t CountVarList() override;
  void WriteVarList(TObjectWriter& writer) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void ValueChanged(TFormulaValue* value) override;
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override;
  int16_t GetDialogCommand() const override { return fType == kRope ? 10412 : 0; }
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  void FillGoals() override;
  int16_t GetUITag() const override { return UITagFor(tagUIRope); }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  TPoint* PropertyTarget(uint32_t& code) override;
  bool HitSymbol(int32_t index, double x, double y) override;
  void PrepareSegments() override;
  void AdoptCurrentLength() override;
  double GetSymbolScale(ZN_CPoint offset) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  bool IsEngaged() override;
  FormulaDimension GetCoefficientDimension() const override { return 0x01000000; }
  int16_t GetAlternateUITag() const override { return tagUIRope25; }
  bool HasLengthValue() const override { return PointCount() <= 2; }
  bool SkipsLengthAdjust(double /*difference*/) const override { return !IsRod(); }
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;

private:
  // Whether the length is a formula the engine evaluates frame by frame.
  bool HasLengthVariable() const { return !IsRod() && GetValue()->IsFormula(); }

  double fSag = 0;
  int32_t fType = kRod;
};

// A rope created as a rod, stored under a record of its own.
class TRod : public TLRope {
  ZN_CLASS_ID(TLRope, 681)

public:
  int16_t GetMenuCommand() const override { return 2504; }
  int16_t GetUITag() const override { return UITagFor(tagUIRod); }
  int16_t GetAlternateUITag() const override { return tagUIRod25; }
};
