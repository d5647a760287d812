// Forces and torques on one point of a body. A force pushes with a vector of
// two formula-valued components, cartesian (x, y) or polar (magnitude,
// direction), and is drawn as an arrow that ends at its point; its length on
// the screen is the force times the world's force-vector scale. A torque
// turns the point's body with one formula-valued moment. Both hand the
// engine their formulas in the goal items of record 1310.
#pragma once

#include "TLinearCnstr.h"

inline constexpr int16_t tagUIForce = 5227, tagUITorque = 5228;
inline constexpr uint32_t kForceXCode = FourCC("Fx__"), kForceYCode = FourCC("Fy__"), kForceMagnitudeCode = FourCC("Fl__"),
                          kForceDirectionCode = FourCC("Fr__"), kPolarChoiceCode = FourCC("polr"),
                          kCartesianChoiceCode = FourCC("cart");
inline constexpr FormulaDimension kForceDimension = 0x11E00000, kTorqueDimension = 0x12E00001,
                                  kDirectionDimension = 0x00010000;

// The one-point constraint under a force.
class TForceBase : public TTwoPointCnstr {
  ZN_CLASS_ID(TTwoPointCnstr, 665)

public:
  void LinkedObjectChanged(TLink* object) override;
  bool IsComplete() const override { return true; }
  void PointMoving(TThing* point, int16_t on) override;
  int32_t MaxPoints() const override { return 1; }
  int16_t PointMayMove(TThing* /*point*/) override { return 1; }
  int16_t CanSplit() const override { return 0; }
};

class TForce : public TForceBase {
  ZN_CLASS_ID(TForceBase, 666)

public:
  ~TForce() override;

  // Switches between cartesian and polar components; the pair switched to
  // becomes the constants of the current vector.
  virtual void SetPolar(int16_t on);
  // which != 0: the point moves to the world position; which = 0: the tail does.
  virtual void SetTipOrBase(int16_t which, const Vector2D& tail, const Vector2D& point);
  // The components of the current pair that are formulas (polar: direction, magnitude; cartesian: x, y).
  virtual void ForEachComponentFormula(FormulaFunction function, void* data);
  // The components from the arrow: the force that the stored tail stands for.
  void ResetValueToCurrent();

  bool IsPolar() const { return fPolar != 0; }
  TFormulaValue* XValue() const { return fX; }
  TFormulaValue* YValue() const { return fY; }
  TFormulaValue* MagnitudeValue() const { return fMagnitude; }
  TFormulaValue* DirectionValue() const { return fDirection; }
  double GetVectorScale() const { return fVectorScale; }
  const Vector2D& GetTail() const { return fTail; }
  ZN_CPoint GetTailScreenPoint() const { return fTailScreen; }
  double GetSymbolLength() const { return fSymbolLength; }
  // The force in world axes from the components' current values.
  Vector2D CurrentForce();

  // Overrides.
  void Initialize() override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void WriteVarList(TObjectWriter& writer) override;
  int32_t CountVarList() override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  bool IsComplete() const override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  void DrawHandles(const ZN_CRect& screenRect, int16_t a, int16_t b) override;
  bool HasHandles() const override { return true; }
  bool IntersectsRect(const ZN_CRect& rect) override;
  bool ContainsPoint(ZN_CPoint point) override;
  // The handle under the screen point: 0 the point, 3 the tail.
  bool GetHandleAt(ZN_CPoint point, int16_t& handle);
  int16_t GetMenuCommand() const override { return 2506; }
  void UpdateScreenOutline(int16_t flag) override;
  void InvalidateCaches() override;
  void GetEmptyRect(DRect& rect) override { TThing::GetEmptyRect(rect); }
  TThing* GetReferenceBody() override;
  void SetTopPoint(TPoint* candidate) override;
  void AttachedToWorld() override;
  int16_t IsJoint() const override { return 1; }
  int32_t GoalCount() const override { return IsPolar() ? 1 : 2; }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUIForce; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  bool HitSymbol(int32_t index, double x, double y) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  void DrawJoined(const ZN_CRect& screenRect, int16_t flags) override;

private:
  // The component of the current mode that the code names, or null.
  TFormulaValue* ComponentOf(uint32_t code) const;
  // The point's position: local while locked, else in the world.
  Vector2D BasePosition();
  // Stores the force as the constants of the current pair.
  void StoreComponents(const Vector2D& force);
  // The point's angle follows the mode: the direction formula, or 0.
  void SetPointAngle();
  // The segment frame from the point to the tail on the screen, in symbol widths.
  SegmentFrame ArrowFrame();

  int16_t fPolar = 0;
  TFormulaValue* fX = nullptr;
  TFormulaValue* fY = nullptr;
  TFormulaValue* fMagnitude = nullptr;
  TFormulaValue* fDirection = nullptr;
  double fVectorScale = 1.0;
  double fSymbolLength = 0;
  ZN_CPoint fTailScreen{0, 0};
  Vector2D fTail{0, 0};
  int16_t fOutlineValid = 0;
};

class TTorque : public TLinearCnstr {
  ZN_CLASS_ID(TLinearCnstr, 667)

public:
  void Initialize() override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  int16_t GetMenuCommand() const override { return 2507; }
  void DrawAtPoint(const ZN_CRect& screenRect, int16_t flags, TThing* point, int16_t& drawPoint) override;
  int16_t SelectsPointsWith() const override { return 1; }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUITorque; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  FormulaDimension GetCoefficientDimension() const override { return kTorqueDimension; }
};
