// A point on a body (or on the world's fixed background body): its local
// pose as three formula values, the constraints, forces and torques attached
// at it, its world position as derived properties, its records, its marker
// and its hot point.
#pragma once

#include <cstdint>

#include "TMass.h"
#include "TVectorPoint.h"

class TMass;

inline constexpr int16_t tagEngPoint = 1500, tagUIPoint = 5012, tagUILockPoint = 5022;

class TPoint : public TVectorPoint {
  ZN_CLASS_ID(TVectorPoint, 686)

public:
  ~TPoint() override;

  virtual void SetBody(TMass* body);
  virtual void SetOffBody(int16_t flag) { fOffBody = flag; }
  virtual void SetLocalPoseIfChanged(const Pose2D& pose);
  virtual Pose2D GetLocalPose();
  virtual Vector2D GetLocalPosition();
  virtual void SetLocalPose(const Pose2D& pose);
  virtual bool AllAttachedAgree();
  virtual bool IsAbove(TPoint* other);
  virtual void AddConstraint(TLink* object);
  virtual int16_t AttachesToBodyUnder() const { return 1; }
  virtual void UpdatePositionCache();
  virtual void MoveToPose(const Pose2D& pose);
  virtual void ForEachAttached(LinkFunction function, void* data);
  virtual TLink* FirstAttachedThat(LinkTest test, void* data);
  virtual void RemoveConstraint(TLink* object) { fAttached->Delete(object); }
  virtual bool IsHeldByAttached();
  virtual void DetachFromBody();
  virtual bool IsRigidlyBound();
  virtual int16_t IsSquare() const { return fSquare ? 1 : 0; }
  virtual void Hold(int16_t propagate);
  virtual void Release(int16_t propagate);
  virtual TMass* GetBody() const { return fBody; }
  virtual Pose2D GetBodyVelocity();
  // The point's hot point within the world tolerance of the world point.
  virtual bool HitPointHotPoint(double tolerance, const Vector2D& world, Vector2D& local, Vector2D& worldOut,
                                int16_t& kind);

  // Overrides.
  void Initialize() override;
  bool IsPoint() const override { return true; }
  void GetKindName(Str255& text) const override { text = Str255::FromCString("Point"); }
  void WriteTypeCode(TObjectWriter& writer) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  int32_t GetStringProperty(uint32_t code, Str255& text, int16_t& enabled) override;
  void Connected(TLink* object) override;
  // A change of the body takes the point's engine record with it; a change
  // of an attached object passes on to the pair unless an attached object
  // blocks it.
  void NotifyLinked(TLink* source, TLink* a, TLink* object, TSnapshotNotes* command) override;
  void LinkRemoved(TLink* object) override;
  void RedrawWith(TLink* object) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void ListTags(TObjectWriter& writer) override;
  void NoOpHook(TObjectReader& reader) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  void CollectRigidCluster(TLink* sender, TObjectList* bodies, TObjectList* constraints) override;
  void SetEngineIndex(int32_t index) override;
  bool CanDoObjectCommand(int16_t command) override;
  void DoObjectCommand(TObject* object, int16_t kind) override;
  void ListPositionTags(TagFunction function, void* data) override { function(tagUIPosition, data); }
  void GetLabelPoint(ZN_CPoint& point) override;
  int16_t GetMenuCommand() const override { return fSquare ? 2540 : 2505; }
  TCommand* MakeCreationTracker(int16_t command, int32_t a, int32_t b, int32_t c) override;
  // Fields 17 and 18: local x and y; 19 and 20: world x and y.
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  // 5230 to 5232: the formula text and value of x, y or the angle; 5233: x
  // into the first text and value, y into the second text and, as the
  // second value, the lower slot.
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  bool IsUnreferenced(TLink* object) override;
  TLink* FindThis(LinkTest test, void* data) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  void SelectionChanged(int16_t on, int16_t flag) override;
  // (moving, on, keep): marks the point as moving with its body or on its own, and tells its constraints.
  void SetMarks(bool moving, bool on, bool keep) override;
  TLink* RequestRedraw() override;
  // Inverts a 3-by-3 square at the point unless an attached constraint draws the highlight.
  void DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) override;
  // An attached constraint that moves this point is found first.
  bool FindObjectAt(ZN_CPoint point, TDrawLink*& found) override;
  void DrawTrackDots(const ZN_CRect& screenRect, int16_t flags) override;
  void UpdateScreenOutline(int16_t flag) override;
  void GetFrame(Transform2D& frame) override;
  void GetFrameB(Transform2D& frame) override;
  void GetBounds(DRect& rect) override;
  void GetPoseRelativeTo(TThing* other, Pose2D& pose) override;
  void GetPositionRelativeTo(TThing* other, Vector2D& position) override;
  // A change of the point's position links the object with the bodies the point and its attached objects sit on.
  void PropertyChanged(uint32_t code, TLink* object) override;
  bool ContainsPoint(ZN_CPoint point) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  void SetPose(const Pose2D& pose) override;
  void OffsetPose(const Pose2D& delta) override;
  void GetPose(Pose2D& pose) override;
  void GetPosition(Vector2D& position) override;
  void LocalToWorldPose(Pose2D& pose) override;
  void LocalToWorldPoint(Vector2D& point) override;
  void WorldToLocalPose(Pose2D& pose) override;
  void WorldToLocalPoint(Vector2D& point) override;
  void GetViewTransform(Transform2D& transform) override;
  void GetScreenFrame(Transform2D& frame) override;
  void GeometryChanged() override;
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  void InvalidateCaches() override;
  void SetCurrentAngle(double angle) override;
  double GetAngle() override;
  bool HasHotPointFormulas() const override { return true; }
  int16_t GetHotPointResourceId() const override { return 1; }
  bool AffectsGeometry(uint32_t code) const override;
  int16_t GetVectorOwnerNumber() const override;
  void GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) override;

  bool IsOffBody() const { return fOffBody != 0; }
  bool IsHeld() const { return fHold != 0; }
  void SetSquare(bool on) { fSquare = on; }
  TObjectList* GetAttached() const { return fAttached; }
  TFormulaValue* XValue() const { return fX; }
  TFormulaValue* YValue() const { return fY; }
  TFormulaValue* AngleValue() const { return fAngle; }

private:
  void PropagateHold(bool hold);
  // The off-body flag from the body's outline (never on the background body).
  void RecheckOffBody();

  TFormulaValue* fX = nullptr;
  TFormulaValue* fY = nullptr;
  TFormulaValue* fAngle = nullptr;
  TMass* fBody = nullptr;
  int16_t fOffBody = 0;
  TObjectList* fAttached = nullptr;
  ZN_CPoint fScreenPosition{0, 0};
  Vector2D fWorldPosition{0, 0};
  int16_t fCacheValid = 0;
  int16_t fSquare = 0;
  int16_t fHold = 0;
};

// The tracker that places a new point (an anchor's for an anchor),
// registered at start-up by the tracker library.
using PointTrackerFactory = TCommand* (*)(TPoint* point, int16_t command, int32_t a, int32_t b, int32_t c);
void SetPointTrackerFactory(PointTrackerFactory factory);
