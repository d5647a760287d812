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
  int16_t GetShapeKind() const override { return 0; }
  double GetRadius() override { return fRadius->GetValue(); }
  bool ContainsLocalPoint(const Vector2D& point) override;
  int16_t GetHotPointResourceId() const override { return 4; }
  int16_t GetMenuCommand() const override { return 2500; }
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int16_t GetDimensions(Dimension* dimensions) override;
  int16_t GetDimensionTag() const override { return tagUIRadius; }
  double DimensionValue(int16_t /*i*/) override { return GetLocalBounds().right; }
  Vector2D SizeWithDimension(int16_t /*i*/, double value) override { return {2 * value, 2 * value}; }
  platform::HMENU GetInMenu() override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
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
