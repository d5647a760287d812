// A curved slot: a point of one body runs along a curve fixed to another.
// The curve goes through control points kept in a two-column table (in the
// frame of the slot's base point, a spline point), either open or closed.
// The slot samples the curve through the engine's splines for drawing, hit
// tests and export, hands the editing-time solver a curve goal, moves its
// pins onto the curve when assembling, and edits its control points as the
// polygon edits its vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "TSlot.h"
#include "TSplinePoint.h"

class TDXFWriter;
class TPointTable;

inline constexpr int16_t tagUICurvedSlot = 5024, tagUICurvedSlotCopyTable = 5033, tagUICurvedSlotLegacy = 5034;
// Too few control points would remain, and too many curve points to copy.
inline constexpr int16_t kTooFewControlPoints = -25114, kTooManyCurvePoints = -25556;
// Most curve points a copy writes, and most samples the sample buffer holds (65000 bytes).
inline constexpr int32_t kMaxCopiedCurvePoints = 3200, kMaxCurveSamples = 4062;
// The range of the points per segment of a copied curve.
inline constexpr int32_t kFewestPointsPerSegment = 1, kMostPointsPerSegment = 1000;

class TCurvedSlot : public TSlot {
  ZN_CLASS_ID(TSlot, 375)

public:
  TCurvedSlot() = default;
  ~TCurvedSlot() override;

  virtual void CurveChanged(int16_t flag);
  virtual int32_t GetCurveType() const { return fCurveType; }
  virtual void SetCurveType(int32_t type);
  virtual void CopyPointTable() { CopyVertexListToClipboardOf(); }
  virtual void PastePointTable();
  virtual bool IsOnBackground() const;
  virtual int16_t SuspendMoves();
  virtual void ResumeMoves(int16_t previous) { fMovesSuspended = previous; }
  virtual void ScreenToCurveLocal(ZN_CPoint point, Vector2D& local);
  virtual void CurveLocalToScreen(const Vector2D& local, ZN_CPoint& point);
  // Frames the handle of every control point in the current pen.
  virtual void DrawHighlight();

  void SetPolar(bool on);
  // Set while a drawing tracker places control points: the curve is rebuilt without re-assembling.
  void SetEditing(bool on) { fEditing = on ? 1 : 0; }
  bool IsEditing() const { return fEditing != 0; }
  bool IsPolar() const { return fPolar != 0; }
  TPointTable* GetControlPoints() const { return fTable; }
  void SetControlPoints(TPointTable* table);
  TSplinePoint* GetSplinePoint() const { return fSplinePoint; }
  // Moves control point i (curve coordinates); an open curve whose last point
  // lands on its first closes, a closed one whose ends part opens.
  void MoveControlPoint(int16_t i, const Vector2D& local);
  // The sampled curve (curve coordinates), rebuilt when out of date.
  const std::vector<Vector2D>& Samples();
  bool SamplingFailed() const { return fSamplingFailed != 0; }
  // Rebuilds the engine's curve input, the samples and the bounds now.
  void Rebuild();
  double GetSecondTolerance() const { return fTolerance2; }
  int32_t GetPointsPerSegment() const { return fPointsPerSegment; }
  const Vector2D& GetLegacyVector() const { return fLegacy; }
  void ClearLegacyVector() { fLegacy = {0, 0}; }

  // Overrides.
  void Initialize() override;
  void LinkRemoved(TLink* other) override;
  void NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  bool ListTagsFor(TObjectWriter& writer, bool deleteMark) override;
  void ListTags(TObjectWriter& writer) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetShortProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetShortProperty(uint32_t code, int16_t value) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  int32_t HasTableProperty(uint32_t code) override;
  int32_t GetTableProperty(uint32_t code, int32_t& rows, int32_t& columns, int16_t& enabled) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  void SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) override;
  int32_t HasCommandProperty(uint32_t code) override;
  void DoCommandProperty(uint32_t code) override;
  bool AffectsGeometry(uint32_t code) const override;
  bool CanDoObjectCommand(int16_t command) override;
  void DoObjectCommand(TObject* object, int16_t kind) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  bool ContainsPoint(ZN_CPoint point) override;
  int16_t GetMenuCommand() const override { return PointCount() < 2 ? 2548 : 2546; }
  void SetPose(const Pose2D& pose) override;
  void SetCurrentAngle(double angle) override;
  // The slot's own coordinates are those of its base point's frame, where the control points lie.
  void LocalToWorldPoint(Vector2D& point) override;
  void WorldToLocalPoint(Vector2D& point) override;
  void UpdateScreenOutline(int16_t flag) override;
  void InvalidateCaches() override;
  void DrawJoined(const ZN_CRect& screenRect, int16_t flags) override;
  void PointGeometryChanged(TThing* point) override;
  void AssemblePoints(int16_t value, TPoint* point) override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  void PointAttached(TPoint* point) override;
  void PointDetached(TPoint* point) override;
  void AddPoint(TPoint* point) override;
  int16_t GetUITag() const override { return tagUICurvedSlot; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

  // Control-point editing.
  int16_t VertexCount() const override;
  bool GetVertex(int16_t vertex, Vector2D& point) override;
  int16_t MinimumVertexCount() const override { return 2; }
  void InsertVertexAfter(int16_t vertex, const Vector2D& world) override;
  void DeleteVertex(int16_t vertex) override;
  void ClearVertices() override;
  void AppendVertex(const Vector2D& world) override { InsertVertexAfter(VertexCount(), world); }
  void FinishOutline() override;
  void SetVerticesFromList(TPointSource& source) override;
  void WriteVerticesToList(TPointTextWriter& writer) override;
  bool HasEditableVertices() const override { return true; }
  bool CanEditVertices() const override { return true; }
  bool CanDeleteSelection() override { return IsSelected() && fSelected != 0; }
  void DeleteSelection() override;
  void SelectVertex(int16_t vertex) override;
  int16_t HitTestVertices(ZN_CPoint point, int16_t& vertex) override;
  bool IsClosedOutline() const override { return fCurveType == kClosedCurve; }
  int16_t SelectedVertex() const override { return fSelected; }
  // The control points' highlight, drawn in the inverting pen when the world's view can be drawn into.
  void SetVertexEditing(int16_t on) override;
  bool IsHighlighted() const { return fHighlight != 0; }
  void SelectionChanged(int16_t on, int16_t flag) override;
  void SetupMenus() override;
  // In the sketch tool, fields 17 and 18 are the selected control point's
  // coordinates (radius and angle when polar).
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  // Placing a newly drawn slot: its points go to the curve's start (a closed
  // curve's centre) and the control points, drawn in world coordinates,
  // become coordinates of the slot's frame.
  void FinishVertexEdit() override;
  // The tracker that draws a new slot.
  TCommand* MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  // The sketch tool's tracker that drags control point `vertex`.
  TCommand* MakeSketchTracker(int16_t command, int32_t vertex, int32_t edge) override;
  // A drag of the sketch tool moved or finished moving a control point.
  void ControlPointDragged(int16_t vertex, const Vector2D& world);
  void ControlPointDragEnded();

private:
  void CopyVertexListToClipboardOf();
  void SetSplineInput();
  void SetPixelTolerances();
  void SampleCurve();
  void UpdateBounds();
  void UpdateExtensions();
  void CheckClosing();
  // The clip rectangle the engine samples an open curve in (curve coordinates).
  DRect SamplingRectangle() const;
  double WorldLengthOfPixels(int16_t pixels);
  Vector2D PolarOrPlain(const Vector2D& local) const;
  Vector2D PlainFromForm(const Vector2D& form) const;
  void WriteDXF(TDXFWriter& writer);

  TPointTable* fTable = nullptr;
  int16_t fEditing = 0;
  Vector2D fLegacy{0, 0};
  std::vector<Vector2D> fSplineInput;
  int16_t fPointsSet = 0;
  int16_t fSamplingFailed = 0;
  int16_t fErrorReported = 0;
  double fTolerance1 = 0.08, fTolerance2 = 0.15;
  double fStepBound = 0;
  double fStepDivisor = 30.0;
  std::vector<Vector2D> fSamples;
  std::vector<ZN_CPoint> fScreenSamples;
  int16_t fSamplesValid = 0;
  void* fSpline = nullptr;
  int32_t fCurveType = kOpenCurve;
  TSplinePoint* fSplinePoint = nullptr;
  int16_t fGuard = 0;
  int16_t fSelected = 0;
  int16_t fHighlight = 0;
  int16_t fCopyCurve = 0;
  int32_t fPointsPerSegment = 10;
  DRect fBounds{0, 0, 0, 0};
  ZN_CRect fScreenBounds{0, 0, 0, 0};
  int16_t fBoundsValid = 0;
  ZN_CPoint fEnds[4]{};
  int16_t fExtensionsValid = 0;
  double fHitTolerance = 0.01;
  int16_t fPolar = 0;
  int16_t fMovesSuspended = 0;
};

void RegisterCurvedSlotClasses();
// The trackers that draw a new slot (the creation tracker's four values) and
// drag a control point, made by the tracker library.
using CurvedSlotCreationFactory = TCommand* (*)(TCurvedSlot* slot, int16_t command, int32_t a, int32_t b, int32_t c);
using CurvedSlotTrackerFactory = TCommand* (*)(TCurvedSlot* slot, int16_t command, int32_t vertex);
void SetCurvedSlotTrackerFactories(CurvedSlotCreationFactory creation, CurvedSlotTrackerFactory vertex);
