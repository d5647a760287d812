// A gear pair: two bodies whose rotations are coupled as meshing wheels,
// outside each other (external) or one inside the other (internal). Four
// objects stored together: the gear (a linear constraint between the two
// centres, with the ratio and the options), the meshing constraint, and the
// two contact points, whose positions on their bodies are formulas that put
// the contact on the line between the centres in the ratio of the radii.
#pragma once

#include <string>

#include "TLinearCnstr.h"

class TConstraintGoal;
class TGearCnstr;
class TGearCnstrPoint;

inline constexpr int16_t tagUIGear = 5403, tagUIGearExtraData = 5404, tagUIGearCnstr = 5405,
                         tagUIGearCnstrPoint = 5406, tagEngGearPoint = 1502;
inline constexpr uint32_t kGearRatioCode = FourCC("GRat"), kGearRodCode = FourCC("GRod"),
                          kAutoRatioCode = FourCC("GRAo"), kRodAlwaysOnCode = FourCC("GRda"),
                          kInternalGearCode = FourCC("GInt"), kShowGearIconsCode = FourCC("SGcg"),
                          kShowGearRodCode = FourCC("SGRd"), kFirstRingCode = FourCC("GM1i"),
                          kSecondRingCode = FourCC("GM2i"), kFirstBodyTextCode = FourCC("GMs1"),
                          kSecondBodyTextCode = FourCC("GMs2"), kMeshTextCode = FourCC("GTxt");
// An internal gear whose contact point would lie at infinity; a contact formula too long.
inline constexpr int16_t kBadInternalGear = -25140, kBadGearContact = -25141;
// The longest contact formula.
inline constexpr size_t kLongestContactFormula = 240;

class TGear : public TLinearCnstr {
  ZN_CLASS_ID(TLinearCnstr, 436)

public:
  ~TGear() override;

  // Rebuilds the contact points' formulas for the ratio and the kind of pair.
  virtual void WriteRatioEquations(TFormulaValue& ratio, bool internal, int16_t member);
  // The four texts of the contact formulas (x and y of points 1 and 2) for the ratio's text.
  static void ContactFormulas(const std::string& ratio, bool internal, int32_t first, int32_t second,
                              std::string texts[4]);
  void ComputeGearRatio();
  // Whether both bodies are circles; then the ratio of their radii, first to second.
  bool CircleRatio(double& ratio) const;
  // The ratio, computed first when it is automatic.
  TFormulaValue& CurrentRatio();
  bool InternalGearIsValid();
  // Whether the ratio gives a contact point at a finite place: not 0, and for an external pair not -1.
  bool RatioIsUsable(double ratio) const;
  // Point 1 or 2, unless its body is the ground, goes to its body's centre keeping its angle.
  void MovePointToBodyCentre(int index);

  TFormulaValue* GetRatio() const { return fRatio; }
  TFormulaValue* GetRod() const { return fRod; }
  bool IsInternal() const { return fInternal != 0; }
  TGearCnstr* GetMesh() const { return fMesh; }
  TGearCnstrPoint* GetContact(int index) const { return fContact[index - 1]; }

  // Overrides.
  void Initialize() override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  bool ListTagsFor(TObjectWriter& writer, bool deleteMark) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  int16_t GetMenuCommand() const override { return 2552; }
  TFormulaValue* EngineActivityValue() const override { return fRod; }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUIGear; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  bool HitSymbol(int32_t index, double x, double y) override;
  void AdoptCurrentLength() override;
  void DrawSymbol(int32_t index, ZN_CPoint start, ZN_CPoint end, const SegmentFrame& frame, int16_t mode) override;
  // The points go to their bodies' centres and an automatic ratio follows
  // the bodies; an internal pair that this leaves with its contact point at
  // infinity keeps its old ratio and the user is warned.
  void EditFinished() override;
  // Engine variables: the rod value, then the ratio, each while it holds a formula.
  int32_t CountVarList() override;
  void WriteVarList(TObjectWriter& writer) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;

private:
  // The object number of the body of the gear's point 1 or 2, or 0.
  int32_t BodyNumber(int index) const;
  TMass* BodyOf(int index) const;
  // Fails with -25140 (the values restored by the caller) unless the ratio is usable and the pair valid.
  void CheckRatio();
  // The rod value and the ratio in the order of the variable list, the constants left out; answers the count.
  int32_t FormulaVariables(TFormulaValue* variables[2]) const;

  int16_t fAutoRatio = 0;
  TFormulaValue* fRatio = nullptr;
  int16_t fRodAlwaysOn = 0;
  TFormulaValue* fRod = nullptr;
  int16_t fInternal = 0;
  int16_t fMember = 0;
  int16_t fShowIcons = 0;
  int16_t fShowRod = 0;
  TGearCnstr* fMesh = nullptr;
  TGearCnstrPoint* fContact[2] = {nullptr, nullptr};
};

// The meshing constraint: an engine constraint between the two contact points.
class TGearCnstr : public TLink {
  ZN_CLASS_ID(TLink, 434)

public:
  ~TGearCnstr() override;

  void SetGear(TGear* gear) { fGear = gear; }
  TGear* GetGear() const { return fGear; }
  TConstraintGoal* GetItem() const { return fItem; }

  void Initialize() override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void LinkRemoved(TLink* object) override;

private:
  TGear* fGear = nullptr;
  TConstraintGoal* fItem = nullptr;
};

// The contact point of a gear pair on one of its bodies: record 1502, whose
// position on the body is a formula.
class TGearCnstrPoint : public TLink {
  ZN_CLASS_ID(TLink, 435)

public:
  ~TGearCnstrPoint() override;

  // The gear and which of its points (1 or 2) this contact belongs to.
  void SetGear(TGear* gear, int16_t index) { fGear = gear, fIndex = index; }
  TGear* GetGear() const { return fGear; }
  TPoint* GetGearPoint() const;
  TFormulaValue* XValue() const { return fX; }
  TFormulaValue* YValue() const { return fY; }
  TFormulaValue* AngleValue() const { return fAngle; }

  void Initialize() override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void LinkRemoved(TLink* object) override;

private:
  TGear* fGear = nullptr;
  int16_t fIndex = 0;
  TFormulaValue* fX = nullptr;
  TFormulaValue* fY = nullptr;
  TFormulaValue* fAngle = nullptr;
};
