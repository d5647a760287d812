// The circle body: its radius as a formula value, the radius line that
// turns with the body, the rim hot points, the moment of a disc and the DXF
// circle.
#pragma once

#include "TBasicMass.h"

inline constexpr int16_t tagEngCircle = 1202, tagUIOval = 5007, tagUIRadius = 5042;

class TOval : public TBasicMass {
  ZN_CLASS_ID(TBasicMass, 676)

public:
  ~TOval() override;

  virtual void StoreRadius(double radius) { fRadius->SetCachedValue(radius); }

  // Overrides.
  void Initialize() override;
  int16_t GetShapeTag() const override { return tagEngCircle; }
  Vector2D GetSize() override { return {2 * fRadius->GetValue(), 2 * fRadius->GetValue()}; }
  void SetSize(const Vector2D& size) override;
  void CheckDimensions() override;
  void ComputeArea() override;
  double MomentMode2() override { return GetMassValue() * GetExtentSquared() / 2; }
  double MomentMode3() override { return 2 * MomentMode2(); }
  double MomentMode4() override { return 0.8 * MomentMode2(); }
  int16_t GetShapeKind() const override { return 0; }
  double GetRadius() override { return fRadius->GetValue(); }
  bool ContainsLocalPoint(const Vector2D& point) override;
  int16_t GetHotPointResourceId() const override { return 4; }
  int16_t GetMenuCommand() const override { return 2500; }
  bool AffectsGeometry(uint32_t code) const override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  void SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ListPositionTags(TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  void DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) override;
  void DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t a, int16_t b) override;
  void DrawCreationOutline(ZN_CPoint a, ZN_CPoint b) override;
  bool HitTestScreen(const ZN_CRect& rect) override;

  bool RadiusLineShown() const { return fRadiusLine != 0; }
  // The rim point a leader line from the local point ends at.
  Vector2D RimPointToward(const Vector2D& local);

protected:
  void WriteDXF(TDXFWriter& writer) override;

private:
  int16_t ScreenRadius();

  TFormulaValue* fRadius = nullptr;
  int16_t fRadiusLine = 1;
};
