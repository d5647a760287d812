// The body whose outline is a rectangle of a width and a height centred on
// its reference point: the size, the equal-sides flag of squares and
// circles, the bounds, area and moments that follow, the engine shape
// record, resizing by a drag, the edge-midpoint hot points and the
// factories of its creation and resize trackers.
#pragma once

#include "TMass.h"

class TDXFWriter;

inline constexpr int16_t tagUISquare = 5214;
// Validation failures of the dimensions.
inline constexpr int16_t kBadHeight = -25120, kBadWidth = -25121, kBadRadius = -25122;

class TBasicMass : public TMass {
  ZN_CLASS_ID(TMass, 674)

public:
  // Resizes so that the anchor frame's origin stays and the opposite corner follows the dragged point.
  virtual void ResizeFromDrag(const Vector2D& anchor, const Vector2D& dragged, const Transform2D& toAnchor,
                              const Transform2D& fromAnchor, bool snap);
  virtual void DrawCreationOutline(ZN_CPoint /*a*/, ZN_CPoint /*b*/) {}
  virtual void SetEqualSize(TModelRoot* world);
  // The engine record of the shape; 0 when the body has none.
  virtual int16_t GetShapeTag() const { return 0; }
  virtual Vector2D GetSize() { return fSize; }
  virtual void SetSize(const Vector2D& size) { fSize = size; }
  // Fails with the first dimension that is not positive.
  virtual void CheckDimensions() {}

  // Overrides.
  void Initialize() override;
  TScriptObject* GetScriptObject(TScriptObject* /*parent*/) override { return nullptr; }
  bool IsComplete() const override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void ComputeBoundingRadius() override;
  void ResetGeometry() override;
  void DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) override;
  bool HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                       int16_t& code) override;
  void FinishOutline() override;
  void EnumerateOwnedObjects(LinkFunction function, void* data) override;
  TCommand* MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  TCommand* MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  bool CanDoObjectCommand(int16_t command) override;
  void DoObjectCommand(TObject* object, int16_t kind) override;

  bool IsEqualSided() const { return fEqualSides != 0; }
  void SetEqualSided() { fEqualSides = 1; }

protected:
  // The shape's own hot points after the edge midpoints; answers the code or 0.
  virtual int16_t HitShapeHotPoint(double /*tolerance*/, const Vector2D& /*local*/, Vector2D& /*hit*/) { return 0; }
  virtual void WriteDXF(TDXFWriter& /*writer*/) {}
  // Stores a read size and recomputes the bounds.
  void ApplySize(const Vector2D& size);
  // The body's world, when it belongs to one.
  bool InWorld() const { return GetOwner() != nullptr; }

private:
  Vector2D fSize{0, 0};
  int16_t fEqualSides = 0;
};

// The trackers of simple bodies, registered at start-up by the tracker library.
using BodyTrackerFactory = TCommand* (*)(TBasicMass* body, int16_t command, int32_t a, int32_t b, int32_t c);
void SetBodyTrackerFactories(BodyTrackerFactory create, BodyTrackerFactory resize);
