// The field constraints: each world has one gravity, air-resistance,
// electrostatic and custom field, which hands the engine its force law as
// formula text in the goal items of record 1310, acting on the bodies of the
// group that record names. A field constraint is never drawn or selected;
// its settings window is opened by its window command.
#pragma once

#include <span>
#include <string>

#include "TUICnstr.h"

inline constexpr int16_t tagUIAirCnstr = 5150, tagUIGravCnstr = 5151, tagUIElectCnstr = 5152,
                         tagUICustomCnstr = 5153;
inline constexpr int16_t kGravityWindow = 10420, kAirWindow = 10421, kElectWindow = 10422, kCustomWindow = 10423;

class TGroup;

class TFieldCnstr : public TUICnstr {
  ZN_CLASS_ID(TUICnstr, 495)

public:
  // The number of force items the field's law needs (one while it is on), and their texts.
  virtual int32_t GetItemCount() const { return IsFieldOn() ? 1 : 0; }
  virtual void BuildEngineItems() {}
  // Kind 0 is the field switched off.
  virtual bool IsFieldOn() const { return fKind != 0; }
  virtual bool ActsAgainstBackground() const { return true; }
  // The body named first in record 1310: the background, or none.
  virtual TLink* GetGroundObject() { return nullptr; }

  int32_t GetKind() const { return fKind; }
  TGroup* GetGroup() const;
  int16_t GetWindowCommand() const { return fWindowCommand; }
  // The world's background body.
  TLink* Background() const;

  // Overrides.
  void Initialize() override;
  bool HasReadableTag(int16_t tag) const override { return tag == fUITag || TUICnstr::HasReadableTag(tag); }
  void GetIDText(Str255& text) const override;
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;
  bool IsSelected() const override { return false; }
  bool TestMarkA() const override { return false; }
  bool TestMarkB() const override { return false; }
  int16_t CanSelect(int16_t /*flag*/) override { return 0; }
  bool IsDrawable() const override { return false; }
  int16_t GetUITag() const override { return fUITag; }
  int32_t GoalCount() const override { return GetItemCount(); }
  void FillGoals() override { BuildEngineItems(); }
  TThing* GetReferenceBody() override { return static_cast<TThing*>(GetGroundObject()); }
  // The kind's choice codes, in kind order, select the kind.
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  // The field's constants (FindSetting).
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;

protected:
  // A constant of the field's law: where it is kept, its dimension and
  // whether the current kind uses it (its field is enabled then).
  struct Setting {
    double* value = nullptr;
    FormulaDimension dimension = 0;
    bool used = false;
  };
  // The constant a computed property code names; none by default.
  virtual Setting FindSetting(uint32_t /*code*/) { return {}; }
  // The choice of a kind: a changed kind is stored and notified.
  virtual void ChooseKind(int32_t kind);

  // The record tag, the settings window and the choice codes of the kinds (static storage).
  void SetTags(int16_t uiTag, int16_t windowCommand, std::span<const uint32_t> kindCodes) {
    fUITag = uiTag, fWindowCommand = windowCommand, fKindCodes = kindCodes;
  }
  // The item of the force law (after the extra goals), its kind word and text.
  void SetForceItem(int32_t item, uint8_t kind, const std::string& text);
  // The notification after a setting changed: the items are built again.
  void FieldChanged() { GoalsChanged(); }

  int32_t fKind = 0;

private:
  int32_t KindOfCode(uint32_t code) const;

  int16_t fUITag = 0;
  int16_t fWindowCommand = 0;
  std::span<const uint32_t> fKindCodes;
};

class TGravCnstr : public TFieldCnstr {
  ZN_CLASS_ID(TFieldCnstr, 496)

public:
  enum Kind : int32_t { kNone = 0, kLinear = 1, kPlanetary = 2 };

  // A changed kind also sets the group's membership.
  virtual void SetGravityKind(int32_t kind);
  double GetLinearConstant() const { return fLinear; }
  double GetPlanetaryConstant() const { return fPlanetary; }

  void Initialize() override;
  void BuildEngineItems() override;
  bool ActsAgainstBackground() const override { return fKind == kLinear; }
  TLink* GetGroundObject() override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  Setting FindSetting(uint32_t code) override;
  void ChooseKind(int32_t kind) override { SetGravityKind(kind); }

private:
  double fLinear = 0;
  double fPlanetary = 0;
};

class TAirCnstr : public TFieldCnstr {
  ZN_CLASS_ID(TFieldCnstr, 497)

public:
  enum Kind : int32_t { kNone = 0, kSpeed = 1, kSquaredSpeed = 2 };

  ~TAirCnstr() override;
  void SetAirKind(int32_t kind) { ChooseKind(kind); }
  TFormulaValue* GetDirection() const { return fDirection; }

  void Initialize() override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  void BuildEngineItems() override;
  TLink* GetGroundObject() override { return Background(); }
  TFormulaValue* GetBaseAngleValue() override { return fDirection; }
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  Setting FindSetting(uint32_t code) override;

private:
  double fSpeed = 0;
  double fSquaredSpeed = 0;
  TFormulaValue* fDirection = nullptr;
};

class TElectCnstr : public TFieldCnstr {
  ZN_CLASS_ID(TFieldCnstr, 499)

public:
  // Kind 1 is the field switched on.
  double GetConstant() const { return fConstant; }

  void Initialize() override;
  void BuildEngineItems() override;
  bool ActsAgainstBackground() const override { return false; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  Setting FindSetting(uint32_t code) override;

private:
  double fConstant = 0;
};

class TCustomCnstr : public TFieldCnstr {
  ZN_CLASS_ID(TFieldCnstr, 498)

public:
  enum Kind : int32_t { kNone = 0, kPairs = 1, kField = 2 };
  // The sample that means no sample.
  static constexpr int16_t kNoSample = 1;

  ~TCustomCnstr() override;
  // A changed kind sets the group's membership; kind none empties the formulas.
  virtual void SetCustomKind(int32_t kind, bool notify);
  TFormulaValue* ForceX() const { return fForceX; }
  TFormulaValue* ForceY() const { return fForceY; }
  TFormulaValue* Torque() const { return fTorque; }
  // Loads the "cfS1" sample into the kind and the three formulas.
  void LoadSample(int16_t sample);

  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  int32_t GetItemCount() const override;
  void BuildEngineItems() override;
  bool ActsAgainstBackground() const override { return fKind == kField; }
  TLink* GetGroundObject() override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  void ChooseKind(int32_t kind) override { SetCustomKind(kind, true); }

private:
  TFormulaValue* ValueOf(uint32_t code) const;

  int16_t fSample = kNoSample;
  TFormulaValue* fForceX = nullptr;
  TFormulaValue* fForceY = nullptr;
  TFormulaValue* fTorque = nullptr;
};

// The formula texts of a "cfS1" custom-field sample.
struct CustomFieldSample {
  int32_t kind = 0;
  std::string texts[3];
};
// Reads a sample record: false when it is shorter than its layout; each
// text ends at its NUL or at the end of its field.
bool ParseCustomFieldSample(const unsigned char* bytes, int32_t size, CustomFieldSample& sample);
// Reads the sample resource; false when it is missing or shorter than its layout.
bool ReadCustomFieldSample(int16_t number, CustomFieldSample& sample);
