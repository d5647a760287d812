// The rigid body whose shape is a closed polygon: a table of vertices in the
// body's local frame (a separate model object, record 1701), the area,
// centre of mass and polar moment the engine computes from them, the engine
// record 1201 naming the table, the screen outline, per-vertex properties
// addressed by two-character keys with a vertex number, the vertex commands
// and the hooks of the polygon trackers.
#pragma once

#include <cstdint>
#include <vector>

#include "PolygonRecord.h"
#include "TAttrKey.h"
#include "TMass.h"
#include "TPointTable.h"
#include "VertexListText.h"

class TDXFWriter;
class TPointSource;
class TPointTextWriter;
class TPolygon;

inline constexpr int16_t tagEngPoly = 1201, tagUIPolyLegacyA = 5014, tagUIPolyOffset = 5027,
                         tagUIPolyPosition = 5032, tagUIPolyCentre = 5043;
// Errors of vertex editing.
inline constexpr int16_t kTooFewVertices = -25113, kEdgesCross = -25212, kSelfCrossing = -27989;
// The engine's self-crossing answer and the offset between engine and program error numbers.
inline constexpr int32_t kEngineSelfCrossing = 2010, kEngineErrorOffset = 29999;
// The error list whose texts the edges-cross warning shows.
inline constexpr int16_t kEdgesCrossList = 131;
// The string list of the vertex columns' titles.
inline constexpr int16_t kVertexTitleList = 24577;
// Hot-point kinds of vertices and edge midpoints.
inline constexpr int16_t kVertexHotPoint = 14, kMidpointHotPoint = 15;

// The trackers of polygons, made by the tracker library: (polygon, command, three values).
using PolygonTrackerFactory = TCommand* (*)(TPolygon* polygon, int16_t command, int32_t a, int32_t b, int32_t c);
void SetPolygonTrackerFactories(PolygonTrackerFactory create, PolygonTrackerFactory resize,
                                PolygonTrackerFactory sketch);

// Area, polar second moment of area and centroid of an outline.
struct PolygonProperties {
  double area = 0;
  double moment = 0;
  Vector2D centroid{0, 0};
};

class TPolygon : public TMass {
  ZN_CLASS_ID(TMass, 535)

public:
  TPolygon();
  ~TPolygon() override;

  // New operations.
  virtual void RebuildOutline() {}
  // Scales the vertices from the resize snapshot so that its dragged corner follows the new world corner.
  virtual void ResizeFromSnapshot(const Vector2D& corner, bool keepMinimum);
  virtual void LocalToVertexForm(Vector2D& /*point*/) {}
  // With a context, converts from display units.
  virtual void VertexFormToLocalInUnits(Vector2D& point, const TFormulaContext* context);
  void VertexFormToLocal(Vector2D& point) { VertexFormToLocalInUnits(point, nullptr); }
  virtual bool HitTestEdge(ZN_CPoint point, int16_t a, int16_t b);
  virtual int16_t BeginSuspendPosition();
  virtual void EndSuspendPosition(int16_t old);
  virtual bool EdgeContainsLocalPoint(const Vector2D& point, int16_t a, int16_t b, double tolerance);
  virtual TPointTable* GetVertexTable() { return fTable; }
  // The points the area, the outline and the hit tests go round.
  virtual std::vector<Vector2D> OutlinePoints();
  // Saves the snapshot of a resize drag from the fixed corner to the dragged corner (world).
  void BeginResize(const Vector2D& fixed, const Vector2D& dragged);
  void MoveVertexTo(int16_t vertex, const Vector2D& oldWorld, const Vector2D& newWorld);
  void SetVertexTable(TPointTable* table);
  // Area, moment and centroid of the outline; a self-crossing outline sets the edges-cross flag.
  PolygonProperties ComputeProperties();
  // After the vertices of a drawn or converted outline are in: recentres,
  // brings the extent and the derived values up to date and warns when edges
  // cross (Cancel, when allowed, ends the action silently).
  void CompleteOutlineEdit(bool allowCancel);
  // Warns when edges cross; with cancelling allowed, Cancel ends the action silently.
  void WarnIfEdgesCross(bool allowCancel);
  bool EdgesCross() const { return fEdgesCross != 0; }
  const PolygonRecord& GetScreenOutline() const { return fOutline; }
  int16_t GetSelectedVertex() const { return static_cast<int16_t>(fSelectedVertex); }
  const TAttrKey& GetLastVertexKey() const { return fLastKey; }
  void SetLastVertexKey(uint32_t code) { fLastKey.SetCode(code); }
  // The vertex or edge number of the last vertex or midpoint hot point hit.
  int16_t GetHotPointNumber() const { return fHotPointNumber; }
  // The centre-of-mass offset formulas as they are, without recentring first.
  void GetCentreOfMassFields(TFormulaValue*& x, TFormulaValue*& y);
  const Vector2D& GetReferenceOffset() const { return fReferenceOffset; }
  void ClearReferenceOffset() { fReferenceOffset = {0, 0}; }
  void GetLegacyPosition(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) const {
    x = fLegacyX, y = fLegacyY, r = fLegacyR;
  }

  // Overrides.
  void Initialize() override;
  int32_t HasCommandProperty(uint32_t code) override;
  void DoCommandProperty(uint32_t code) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  void SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  int32_t HasTableProperty(uint32_t code) override;
  int32_t GetTableProperty(uint32_t code, int32_t& rows, int32_t& columns, int16_t& enabled) override;
  void LinkRemoved(TLink* other) override;
  void NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) override;
  void Update(TLink* sender, int16_t code) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  bool ListTagsFor(TObjectWriter& writer, bool deleteMark) override;
  void ListTags(TObjectWriter& writer) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  bool IsComplete() const override { return VertexCount() > 2; }
  bool CanDoObjectCommand(int16_t command) override;
  void DoObjectCommand(TObject* object, int16_t kind) override;
  void EnumerateOwnedObjects(LinkFunction function, void* data) override;
  int16_t GetMenuCommand() const override { return 2511; }
  void SetPose(const Pose2D& pose) override;
  void OffsetPose(const Pose2D& delta) override;
  void SetCurrentAngle(double angle) override;
  void SetPlacement(const Pose2D& pose, double cosine, double sine) override;
  void UpdateScreenOutline(int16_t flag) override;
  int16_t GetHotPointResourceId() const override { return 2; }
  bool GetHotPointFormulas(int16_t hotPoint, int16_t number, Str255& text1, Str255& text2) override;
  bool HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                       int16_t& code) override;
  bool AffectsGeometry(uint32_t code) const override;
  void ComputeArea() override;
  void ComputeBoundingRadius() override;
  double MomentMode2() override;
  double MomentMode3() override { return 2 * MomentMode2(); }
  double MomentMode4() override { return 0.8 * MomentMode2(); }
  void EnsureCentreOfMass() override;
  Vector2D GetLocalCentreOfMass() override;
  bool ContainsLocalPoint(const Vector2D& point) override;
  void DrawOutline(const ZN_CRect& screenRect, int16_t flags, int16_t frame, int16_t inset) override;
  bool HitTestScreen(const ZN_CRect& rect) override;
  void ResetGeometry() override;
  int16_t GetShapeKind() const override { return 3; }

  // Vertex editing.
  int16_t VertexCount() const override;
  bool GetVertex(int16_t vertex, Vector2D& point) override;
  int16_t MinimumVertexCount() const override { return 3; }
  void AppendVertex(const Vector2D& point) override;
  DRect RemoveLastVertex() override;
  void InsertVertexAfter(int16_t vertex, const Vector2D& world) override;
  void DeleteVertex(int16_t vertex) override;
  void ClearVertices() override;
  void FinishOutline() override;
  int16_t ValidateVertices() override;
  void SetVerticesFromList(TPointSource& source) override;
  void WriteVerticesToList(TPointTextWriter& writer) override;
  bool HasEditableVertices() const override { return true; }
  bool CanEditVertices() const override { return true; }
  bool CanDeleteSelection() override { return IsSelected() && fSelectedVertex != 0; }
  void DeleteSelection() override;
  void SelectVertex(int16_t vertex) override;
  // The 7 x 7 handle of the vertex: inverted when it is the selected vertex, framed otherwise.
  void DrawVertexHandle(int16_t vertex) override;
  void SetVertexEditing(int16_t on) override;
  int16_t SelectedVertex() const override { return static_cast<int16_t>(fSelectedVertex); }
  // The selected vertex's handle outside the sketch tool, then the centre mark, while vertices are edited.
  virtual void DrawVertexHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState);
  void DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) override;
  void SetupMenus() override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  bool IsEditingVertices() const { return fVertexEditing != 0; }
  void SelectionChanged(int16_t on, int16_t flag) override;
  int16_t HitTestVertices(ZN_CPoint point, int16_t& vertex) override;
  void FinishVertexEdit() override { CompleteOutlineEdit(false); }
  TCommand* MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  TCommand* MakeResizeTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  // The sketch tool's tracker for the clicked vertex, or the clicked edge when the vertex is 0.
  TCommand* MakeSketchTracker(int16_t command, int32_t vertex, int32_t edge) override;
  // The last vertex follows the mouse while a polygon is drawn.
  void SetLastVertex(const Vector2D& world);

protected:
  // Writes the vertex list in the form the last vertex key names: x and y with their dimensions.
  virtual FormulaDimension VertexFormDimension(bool second) const;
  // The vertex's screen point; false without it.
  bool VertexScreenPoint(int16_t vertex, ZN_CPoint& point);
  // An edge between two screen points is hit away from its ends, near its line and within its box.
  static bool ScreenSegmentHit(ZN_CPoint point, ZN_CPoint pa, ZN_CPoint pb);
  void CheckAttachedObjects();

private:
  // The vertex key's form turned into local coordinates and back.
  Vector2D KeyFormOf(uint32_t key, const Vector2D& local);
  Vector2D LocalOfKeyForm(uint32_t key, const Vector2D& value);
  bool IsVertexKey(uint32_t code, bool forSet) const;
  void WriteDXF(TDXFWriter& writer);

  TPointTable* fTable = nullptr;
  int16_t fEdgesCross = 0;
  PolygonRecord fOutline;
  struct ResizeSnapshot {
    Vector2D size, negatedCentroid;
    Transform2D anchor, inverseAnchor;
    double angle;
    std::vector<Vector2D> points;
  };
  ResizeSnapshot* fResize = nullptr;
  int32_t fSelectedVertex = 0;
  TAttrKey fLastKey;
  TFormulaValue* fLegacyX = nullptr;
  TFormulaValue* fLegacyY = nullptr;
  TFormulaValue* fLegacyR = nullptr;
  Vector2D fReferenceOffset{0, 0};
  int16_t fSuspendPosition = 0;
  int16_t fVertexEditing = 0;
  int16_t fHotPointNumber = 0;  // the vertex or edge of the last hot point hit
};
