// Springs: a force law -K (x - L)^e along the constraint (linear kinds) or on
// the relative angle at the joint (rotational kinds), with a rest length L
// and an optional damping term. The linear spring-damper adds a second,
// always emitted damping term of its own.
#pragma once

#include "TXCnstr.h"

// Record tags: one per spring class for its UI record, plus the tag of TSpringBase's damping
// value.
inline constexpr int16_t tagUILSpring = 5207, tagUIRSpring = 5219, tagUILDampSpring = 5020, tagUIRDampSpring = 5021,
                         tagUISpringDamping = 5312;
// Property codes answered by GetNumberProperty and SetNumberProperty. "b___" is the rest length
// and "damp" the damping.
inline constexpr uint32_t kRestLengthCode = FourCC("b___"), kDampingCode = FourCC("damp");

class TSpringBase : public TXCnstr {
  ZN_CLASS_ID(TXCnstr, 646)

public:
  ~TSpringBase() override;

  // Owned by the spring. Created in Initialize and disposed in the destructor; callers must not
  // dispose it.
  TFormulaValue* GetRestLength() const { return fRestLength; }
  TFormulaValue* GetSpringDamping() const { return fDamping; }
  // The value the "damp" property edits.
  virtual TFormulaValue* DampingInUse() const { return fDamping; }

  // Overrides.
  void Initialize() override;
  // May reset the rest length through AdoptCurrentLength when the exponent leaves 0 or changes
  // sign.
  void SetExponent(int16_t exponent) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void FillGoals() override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;

protected:
  // The control commands from `first` on: the activity, the coefficient, then
  // the rest length (linear commands) or rest angle (rotational ones).
  int32_t GetSpringFieldInfo(int16_t first, int16_t command, Str255& firstText, Str255& secondText, double& value,
                             double& lower, double& upper);
  // The first command of each group of three. The linear group is 5320 to 5322 and the rotational
  // group 5330 to 5332.
  static constexpr int16_t kLinearControls = 5320, kRotationalControls = 5330;
  // The damping of a linear kind in kg/s, of a rotational one in N m s/rad.
  FormulaDimension DampingDimension() const { return IsRotational() ? 0x12FF0001 : 0x10F00000; }

private:
  // The rest length L, also shown as indexed field 21. It is written in the UI record, not in a
  // tag.
  TFormulaValue* fRestLength = nullptr;
  // The damping of the goal's optional damping term. It is read and written under
  // tagUISpringDamping.
  TFormulaValue* fDamping = nullptr;
};

class TLSpring : public TSpringBase {
  ZN_CLASS_ID(TSpringBase, 647)

public:
  // The coil count sets the symbol's hit margin in HitSymbol; with 0 coils, nothing is hit.
  virtual int16_t GetCoilCount() const { return 4; }

  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2509; }
  int16_t GetDialogCommand() const override { return 10411; }
  int16_t GetUITag() const override { return tagUILSpring; }
  bool HitSymbol(int32_t index, double x, double y) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  // Sets a constant rest length to the current length when the exponent is positive, or to 0 when
  // it is negative.
  void AdoptCurrentLength() override;
  FormulaDimension GetCoefficientDimension() const override;
};

class TLDampSpring : public TLSpring {
  ZN_CLASS_ID(TLSpring, 648)

public:
  ~TLDampSpring() override;

  // Redirects the "damp" property, and its field, to fOwnDamping.
  TFormulaValue* DampingInUse() const override { return fOwnDamping; }
  void Initialize() override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2543; }
  int16_t GetUITag() const override { return tagUILDampSpring; }
  bool HitSymbol(int32_t index, double x, double y) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  void FillGoals() override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

private:
  // The spring-damper's own damping, created in Initialize, disposed in the destructor and written
  // last in the UI record.
  TFormulaValue* fOwnDamping = nullptr;
};

class TRSpring : public TSpringBase {
  ZN_CLASS_ID(TSpringBase, 649)

public:
  void Initialize() override;
  platform::HMENU GetInMenu() override;
  int16_t GetMenuCommand() const override { return 2518; }
  int16_t GetUITag() const override { return tagUIRSpring; }
  // The icon depends on whether the joint is locked.
  const char* GetJointIcon() const override { return IsLocked() ? "RLockSpringCnstrIcon" : "RSpringCnstrIcon"; }
  FormulaDimension GetCoefficientDimension() const override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
};

// Differs from TRSpring only in its menu command and UI tag; its damping is TSpringBase's
// fDamping.
class TRDampSpring : public TRSpring {
  ZN_CLASS_ID(TRSpring, 650)

public:
  int16_t GetMenuCommand() const override { return 2544; }
  int16_t GetUITag() const override { return tagUIRDampSpring; }
};
