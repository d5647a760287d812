// The base of every object placed in the world's space (bodies, points,
// lines, constraints, forces): a colour, tracking of the object's path while
// a run is played, the name label beside it, the position property codes and
// the geometric protocol all placed objects share: poses in world and local
// coordinates, screen conversions, grid and angle snapping, hot points and
// the vertex-editing operations that polygons and curves implement.
#pragma once

#include <cstdint>

#include "TSingleStyleLink.h"
#include "Transform2D.h"
#include "Vector2D.h"

class TCommand;
class TPointSource;
class TPointTextWriter;

inline constexpr int16_t tagUIThing = 5004;
inline constexpr uint32_t kTrackingCode = FourCC("trk_"), kTrackLineCode = FourCC("trkL"), kColourCode = FourCC("colr");
// The label point of a thing that has none.
inline constexpr int16_t kNoLabelPoint = 32767;
// String list and item of the text beside a centre mark.
inline constexpr int16_t kCentreMarkList = 1200, kCentreMarkItem = 5;
// The raster operation that inverts the screen under black text: ~(source ^ destination).
inline constexpr uint32_t kCentreMarkRop = 0x00990066;

class TThing : public TSingleStyleLink {
  ZN_CLASS_ID(TSingleStyleLink, 629)

public:
  using HotPointFunction = void (*)(int16_t hotPoint, void* data);
  using HotPointTest = bool (*)(int16_t hotPoint, void* data);

  // Geometry (defaults: no own frame).
  virtual void SetPose(const Pose2D& /*pose*/) {}
  virtual void OffsetPose(const Pose2D& /*delta*/) {}
  virtual void Reassemble(int16_t /*flag*/) {}
  virtual void ResetDerived() {}
  virtual void GetPose(Pose2D& pose);
  virtual void GetPosition(Vector2D& position);
  virtual void LocalToWorldPose(Pose2D& /*pose*/) {}
  virtual void LocalToWorldPoint(Vector2D& /*point*/) {}
  virtual void WorldToLocalPose(Pose2D& /*pose*/) {}
  virtual void WorldToLocalPoint(Vector2D& /*point*/) {}
  virtual void ScreenToLocalPose(ZN_CPoint screenPoint, Pose2D& pose);
  virtual void ScreenToLocalPoint(ZN_CPoint screenPoint, Vector2D& point);
  virtual void LocalToScreenPoint(const Vector2D& point, ZN_CPoint& screenPoint);
  virtual void WorldToScreen(const Vector2D& point, ZN_CPoint& screenPoint);
  virtual void GetFrame(Transform2D& frame) { frame.SetIdentity(); }
  virtual void GetFrameB(Transform2D& frame) { frame.SetIdentity(); }
  virtual void GetViewTransform(Transform2D& /*transform*/) {}
  virtual void UpdateFrame() {}
  virtual void GeometryChanged() { InvalidateCaches(); }
  // After an edit drag that involved the object ends.
  virtual void EditFinished() {}
  virtual void DrawShape(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual void DrawTrackDots(const ZN_CRect& screenRect, int16_t flags);
  virtual void UpdateScreenOutline(int16_t /*flag*/) {}
  virtual void InvalidateCaches() {}
  virtual void ConstrainPoint(Vector2D& point);
  virtual void GetBoundsCornerRect(DRect& rect);
  virtual void GetEmptyRect(DRect& rect) { rect = gZeroRect; }
  // Rounds two successive vectors, points[0] and points[1], to the owner's grid step.
  virtual void SnapPointToGrid(Vector2D* points);
  virtual void SetCurrentAngle(double /*angle*/) {}
  virtual void SnapAngleToGrid(double& angle);
  virtual double GetAngle() { return 0.0; }
  virtual void GetBounds(DRect& rect) { rect = gZeroRect; }
  virtual void GetPositionRect(DRect& rect);
  virtual void GetScreenFrame(Transform2D& /*frame*/) {}
  virtual void SetDrawColor(int16_t flags);
  virtual void SetViewSize(double /*size*/) {}
  virtual void GetPoseRelativeTo(TThing* other, Pose2D& pose);
  virtual void GetPositionRelativeTo(TThing* other, Vector2D& position);
  // A source of points over the clipboard's text, or null.
  virtual TPointSource* MakeClipboardTextSource();
  // A buffered text writer on the owner's formula context, or null.
  virtual TPointTextWriter* MakeTextWriter();

  // Vertex editing (polygons and curves implement it).
  virtual void SetVerticesFromList(TPointSource& /*source*/) {}
  virtual void WriteVerticesToList(TPointTextWriter& /*writer*/) {}
  virtual bool GetVertex(int16_t /*vertex*/, Vector2D& /*point*/) { return false; }
  virtual TCommand* MakeSketchTracker(int16_t /*command*/, int32_t /*a*/, int32_t /*b*/) { return nullptr; }
  virtual bool HasEditableVertices() const { return false; }
  virtual int16_t HitTestVertices(ZN_CPoint /*point*/, int16_t& /*vertex*/) { return 0; }
  virtual void ListOutlineTags(TagFunction /*tagFunction*/, void* /*data*/) {}
  virtual bool CanDeleteSelection() { return false; }
  virtual void DeleteSelection() {}
  virtual void SelectVertex(int16_t /*vertex*/) {}
  virtual void DrawVertexHandle(int16_t /*vertex*/) {}
  virtual bool GetHotPointRect(int16_t hotPoint, ZN_CRect& rect);
  virtual bool GetHotPointLocal(int16_t hotPoint, Vector2D& point);
  virtual bool GetHotPointScreen(int16_t hotPoint, ZN_CPoint& screenPoint);
  virtual void InsertVertexAfter(int16_t /*vertex*/, const Vector2D& /*point*/) {}
  virtual void DeleteVertex(int16_t /*vertex*/) {}
  virtual int16_t VertexCount() const { return 0; }
  virtual int16_t MinimumVertexCount() const { return 0; }
  virtual void FinishOutline() {}
  virtual int16_t ValidateVertices() { return 0; }
  virtual void SetVertexEditing(int16_t /*on*/) {}
  // The vertex the sketch tool has selected (0 for none).
  virtual int16_t SelectedVertex() const { return 0; }
  // A cross with the centre-mark text beside it, inverting what lies below.
  virtual void DrawCentreMark(ZN_CPoint screenPoint);
  virtual void ThingHookA() {}
  virtual bool CanEditVertices() const { return false; }
  virtual void FinishVertexEdit() {}
  virtual void ClearVertices() {}
  virtual bool IsClosedOutline() const { return true; }
  virtual void AppendVertex(const Vector2D& /*point*/) {}
  virtual DRect RemoveLastVertex() { return gZeroRect; }
  virtual void GetTrackPoint(ZN_CPoint& point) { GetLabelPoint(point); }
  virtual int16_t HitHotPoint(ZN_CPoint /*point*/) { return 0; }
  // The two position formulas of a point placed on the hot point, from the
  // 'hpAE' resource of the class, with the bullet replaced by the number.
  virtual bool GetHotPointFormulas(int16_t hotPoint, int16_t ignored, Str255& text1, Str255& text2);
  virtual bool HasHotPointFormulas() const { return false; }
  virtual int16_t GetHotPointResourceId() const { return 0; }
  virtual void ForEachHotPoint(HotPointFunction /*function*/, void* /*data*/) {}
  // The first hot point the test accepts, -1 when none.
  virtual int16_t FindHotPoint(HotPointTest test, void* data);
  virtual bool AffectsGeometry(uint32_t /*code*/) const { return false; }

  // The coordinates bar's fields of the selected vertex while the sketch tool
  // is current: field 17 its first component, 18 its second, by the "pp"
  // key; 0 for any other field or state.
  uint32_t SketchFieldKey(int16_t index);
  // Answers a sketch field: the computed coordinate with the label, shown, no formula.
  int32_t AnswerSketchField(uint32_t key, const Str255& fieldLabel, double& minimum, double& maximum,
                            FormulaDimension& dimension, TFormulaValue*& value, int16_t& enabled, int16_t& isSet,
                            double& number, Str255& label, int16_t& flags);
  // Sets a sketch field to the formula value's current value (0 without one).
  void SetSketchField(uint32_t key, TFormulaValue* value);
  // Enables the object conversion commands while the object is selected and memory allows.
  void EnableConversionCommands();

  // Overrides.
  void Initialize() override;
  bool IsThing() const override { return true; }
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  void SetNumberProperty(uint32_t /*code*/, TFormulaValue* /*value*/) override {}
  int32_t GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) override;
  void SetColorProperty(uint32_t code, const RGBColor& colour) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  void SetName(const Str255& name) override;
  void GetLabelPoint(ZN_CPoint& point) override { point = ZN_CPoint(kNoLabelPoint, kNoLabelPoint); }
  void Draw(const ZN_CRect& screenRect, int16_t flags) override;
  void DrawTrack(const ZN_CRect& screenRect, int16_t flags) override;

  const RGBColor& GetColor() const { return fColor; }
  bool UsesDefaultColor() const { return fDefaultColor != 0; }
  ZN_CPoint GetLastTrackPoint() const { return fLastTrackPoint; }
  void SetLastTrackPoint(ZN_CPoint point) { fLastTrackPoint = point; }

private:
  void StoreColor(const RGBColor& colour);
  void SetTracking(int16_t& field, int16_t value);
  void DrawLabel();

  int16_t fTracking = 0;
  int16_t fTrackLine = 0;
  ZN_CPoint fLastTrackPoint{0, 0};
  RGBColor fColor;
  int16_t fDefaultColor = 1;
};
