// The point of a body that carries a curved slot's curve: its position and
// angle on the body place the curve, whose control points are coordinates
// in the frame of this point. The engine sees it as a point on a spline
// (record 1501: the curve type and the control-point table).
#pragma once

#include <cstdint>

#include "TPoint.h"

class TCurvedSlot;
class TPointTable;

inline constexpr int16_t tagEngSplinePoint = 1501, tagUISplinePointLegacy = 5035;
// Curve types: an open curve with two ends, a closed loop.
inline constexpr int32_t kOpenCurve = 0, kClosedCurve = 1;

class TSplinePoint : public TPoint {
  ZN_CLASS_ID(TPoint, 376)

public:
  TSplinePoint() = default;
  ~TSplinePoint() override;

  virtual void GetInverseFrame(Transform2D& frame);
  virtual void GetForwardFrame(Transform2D& frame);
  virtual void UpdateFrames();
  void SetCurveType(int32_t type);
  int32_t GetCurveType() const { return fCurveType; }
  // The kind of curve the point carries: 4 closed, 3 open. (Whether the
  // point is square stays the point's own answer.)
  int16_t CurveKind() const { return fCurveType == kClosedCurve ? 4 : 3; }
  TPointTable* GetTable() const { return fTable; }
  TCurvedSlot* GetCurvedSlot() const { return fSlot; }
  void SetCurvedSlot(TCurvedSlot* slot) { fSlot = slot; }
  void GetLegacyValues(TFormulaValue*& a, TFormulaValue*& b, TFormulaValue*& c) const {
    a = fLegacy[0], b = fLegacy[1], c = fLegacy[2];
  }

  void Initialize() override;
  void LinkRemoved(TLink* object) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void NoOpHook(TObjectReader& reader) override;
  void ListTags(TObjectWriter& writer) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  void ListPositionTags(TagFunction function, void* data) override;
  void ScreenToLocalPoint(ZN_CPoint screenPoint, Vector2D& point) override;
  void GeometryChanged() override;
  void SetCurrentAngle(double angle) override;
  int16_t VertexCount() const override;

private:
  TFormulaValue* fLegacy[3] = {nullptr, nullptr, nullptr};
  TCurvedSlot* fSlot = nullptr;
  TPointTable* fTable = nullptr;
  int32_t fCurveType = kOpenCurve;
  Transform2D fInverse = gIdentityTransform;
  Transform2D fForward = gIdentityTransform;
  int16_t fFramesValid = 0;
};
