// The rectangle and square body: width and height as formula values, the
// screen outline, corner and end-circle hot points, four resize handles,
// the moment of a plate and the DXF polyline.
#pragma once

#include "TBasicMass.h"

inline constexpr int16_t tagEngRect = 1203, tagUIRectSize = 5041;

class TRectangle : public TBasicMass {
  ZN_CLASS_ID(TBasicMass, 675)

public:
  ~TRectangle() override;

  virtual void StoreWidth(double width) { fWidth->SetCachedValue(width); }
  virtual void StoreHeight(double height) { fHeight->SetCachedValue(height); }

  // Overrides.
  void Initialize() override;
  int16_t GetShapeTag() const override { return tagEngRect; }
  Vector2D GetSize() override { return {fWidth->GetValue(), fHeight->GetValue()}; }
  void SetSize(const Vector2D& size) override;
  void CheckDimensions() override;
  void ComputeArea() override;
  double MomentMode2() override;
  int16_t GetShapeKind() const override { return IsEqualSided() ? 2 : 1; }
  double GetWidth() override { return fWidth->GetValue(); }
  double GetHeight() override { return fHeight->GetValue(); }
  bool GetVertex(int16_t vertex, Vector2D& point) override;
  int16_t VertexCount() const override { return 4; }
  int16_t GetHotPointResourceId() const override { return 3; }
  int16_t GetMenuCommand() const override { return IsEqualSided() ? 2502 : 2503; }
  int16_t GetDimensions(Dimension* dimensions) override;
  int16_t GetDimensionTag() const override { return tagUIRectSize; }
  double DimensionValue(int16_t i) override;
  Vector2D SizeWithDimension(int16_t i, double value) override;
  platform::HMENU GetInMenu() override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) override;
  void DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t a, int16_t b) override;
  void DrawCreationOutline(ZN_CPoint a, ZN_CPoint b) override;
  bool HitTestScreen(const ZN_CRect& rect) override;
  bool QuickHitTest(ZN_CPoint point) override;

protected:
  int16_t HitShapeHotPoint(double tolerance, const Vector2D& local, Vector2D& hit) override;
  void WriteDXF(TDXFWriter& writer) override;

private:
  // The screen corners (left, top), (right, top), (right, bottom), (left, bottom) and their box.
  void ScreenOutline(ZN_CPoint points[4], ZN_CRect& box);

  TFormulaValue* fHeight = nullptr;
  TFormulaValue* fWidth = nullptr;
};
