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

  // A formula-valued dimension of the shape: its property code, its
  // coordinates-bar field, the string list of its label, the command of a
  // control made for it and the share of the view's edge that the
  // control's range reaches to.
  struct Dimension {
    uint32_t code;
    TFormulaValue* value;
    int16_t field;
    int16_t labelList;
    int16_t controlCommand;
    double edgeShare;
  };
  static constexpr int16_t kMaxDimensions = 2;
  // The shape's dimensions, at most kMaxDimensions; answers their count (none for a plain body).
  virtual int16_t GetDimensions(Dimension* /*dimensions*/) { return 0; }
  // The record that holds the dimensions; 0 for none.
  virtual int16_t GetDimensionTag() const { return 0; }
  // The computed value of dimension i.
  virtual double DimensionValue(int16_t /*i*/) { return 0; }
  // The size once dimension i takes the value.
  virtual Vector2D SizeWithDimension(int16_t /*i*/, double /*value*/) { return GetSize(); }

  // Overrides.
  void Initialize() override;
  // The moment modes 3 and 4: twice and 0.8 times the shape's plate moment (mode 2).
  double MomentMode3() override { return 2 * MomentMode2(); }
  double MomentMode4() override { return 0.8 * MomentMode2(); }
  // Only the shapes have script objects.
  TScriptObject* GetScriptObject(TScriptObject* parent) override;
  bool AffectsGeometry(uint32_t code) const override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  void SetNumberPropertyForAssembly(uint32_t code, TFormulaValue* value, TGeometrySolver* solver) override;
  // Fields 19 on: the dimensions, then the angle.
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  // The dimensions' control commands: the formula from the control, the range from the grid step.
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ListPositionTags(TagFunction function, void* data) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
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
  // The index of the dimension of the code (or of the formula value); -1 for none.
  int16_t DimensionIndexOf(uint32_t code);
  int16_t DimensionIndexOf(const TFormulaValue* value);
  // The coordinates-bar field after the dimensions: the angle.
  int16_t AngleField();

  Vector2D fSize{0, 0};
  int16_t fEqualSides = 0;
};

// The trackers of simple bodies, registered at start-up by the tracker library.
using BodyTrackerFactory = TCommand* (*)(TBasicMass* body, int16_t command, int32_t a, int32_t b, int32_t c);
void SetBodyTrackerFactories(BodyTrackerFactory create, BodyTrackerFactory resize);
