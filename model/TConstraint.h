// The base of every joint, spring, damper, rope, slot, gear, actuator,
// force and field constraint: the ordered points it is attached to (with a
// base point and a top point), the formulas that say when it is active and
// how elastic it is, an optional linked engine object, the goal items that
// become its equations in the engine (record 1310) and the split state of a
// joint taken apart.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "TObjectList.h"
#include "TPoint.h"
#include "TThing.h"

class TConstraintGoal;
class TGeometrySolver;
class TGeomGoal;

inline constexpr int16_t tagEngConstraint = 1310, tagUISplit = 5031, tagUIConstraintPoints = 5232;
// The engine reads at most this many points and goal items of one constraint.
inline constexpr int32_t kMaxConstraintItems = 15;
inline constexpr uint32_t kAlwaysActiveCode = FourCC("A Al"), kActiveWhenCode = FourCC("A Wh"),
                          kActiveFormulaCode = FourCC("A Eq");

class TConstraint : public TThing {
  ZN_CLASS_ID(TThing, 367)

public:
  // The command that opens the object's own settings window (the window
  // template of the same number); 0 when it has none.
  virtual int16_t GetDialogCommand() const { return 0; }
  // Field commands of the active and elasticity formulas.
  static constexpr int16_t kActiveFieldCommand = 5399, kElasticityFieldCommand = 5398;
  // A command of a kind's control menu that stands for one of the base field commands.
  struct ControlAlias {
    int16_t command, base;
  };
  // The base command the command stands for, else the command itself.
  static int16_t AliasedCommand(int16_t command, std::initializer_list<ControlAlias> aliases) {
    for (const ControlAlias& alias : aliases)
      if (alias.command == command) return alias.base;
    return command;
  }

  TConstraint() = default;
  ~TConstraint() override;

  virtual TThing* GetReferenceBody() { return nullptr; }
  virtual void CurrentLength(double& length);
  virtual void CurrentRotation(double& rotation);
  // A point draws itself through its constraints; one may clear drawPoint to draw the point itself.
  virtual void DrawAtPoint(const ZN_CRect& /*screenRect*/, int16_t /*flags*/, TThing* /*point*/,
                           int16_t& /*drawPoint*/) {}
  virtual void DrawForPoint(const ZN_CRect& screenRect, int16_t flags, TThing* point, int16_t& drawPoint);
  virtual void DrawJoined(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual void GetBodyPair(TMass*& first, TMass*& second);
  virtual int16_t IsCoincident() { return 0; }
  virtual void SetTopPoint(TPoint* candidate);
  virtual void PointMoving(TThing* /*point*/, int16_t /*on*/) { SetMarkA(true); }
  virtual void ReadGoals(int32_t count, TObjectReader& reader);
  virtual int32_t MaxPoints() const { return 2; }
  virtual bool KeepsEnoughPoints(TLink* object);
  virtual void PointGeometryChanged(TThing* /*point*/) { GeometryChanged(); }
  virtual void AttachedToWorld() {}
  virtual int16_t PointMayMove(TThing* /*point*/) { return 1; }
  virtual void PointSelected(TThing* /*point*/) {}
  virtual int16_t IsJoint() const { return 0; }
  virtual void AssemblePoints(int16_t /*value*/, TPoint* /*basePoint*/) {}
  virtual int16_t SelectsPointsWith() const { return 1; }
  virtual TGeomGoal* AddSolverGoals(TGeometrySolver* /*solver*/, int32_t /*value*/, int16_t& /*skipBase*/) {
    return nullptr;
  }
  virtual int16_t BindsBodiesRigidly() const { return 0; }
  virtual TPoint* FirstOtherPointThat(TPoint* excluded, LinkTest test, void* data);
  virtual int16_t IsLockedJoint() const { return 0; }
  virtual void PointAttached(TPoint* point);
  virtual void PointDetached(TPoint* point);
  virtual void Join(int16_t notify);
  virtual int16_t CanSplit() const { return IsSplit() ? 0 : 1; }
  virtual void DrawSplit(const ZN_CRect& /*screenRect*/, int16_t /*flags*/) {}
  virtual int16_t HoldsPointInPlace(TThing* /*point*/) { return 0; }
  virtual int16_t HasExtraGoal() const { return 0; }
  virtual int16_t CanTakeJoinedPoint() const { return 0; }
  virtual int16_t BlocksLinkPassing() const { return 1; }
  virtual void AddPoint(TPoint* point);
  virtual int16_t QueryPointJoin(TPoint* /*point*/, int16_t& answer) {
    answer = 1;
    return 0;
  }
  virtual void JoinParentsRebuilt(int32_t /*a*/, int32_t /*b*/) {}
  virtual bool IsAlwaysActive() const;
  virtual void SetAlwaysActive(int16_t flag);
  virtual TFormulaValue* GetBaseAngleValue();
  virtual int16_t KeepsPointsTogether() const { return IsLockedJoint(); }
  virtual TThing* GetMovingPoint() { return fTopPoint; }
  virtual void GetSpan(Vector2D& span);
  virtual void GetRelativePose(Pose2D& pose) { pose = gZeroPose; }
  virtual bool HasPoint(const TLink* object) const;
  // The value that record 1310 carries as the constraint's activity.
  virtual TFormulaValue* EngineActivityValue() const { return fActive; }

  // Seams the bodies use: whether the constraint counts as active in the
  // editing-time assembly, and whether the walks over connected bodies follow it.
  virtual bool IsActiveInAssembly() const { return false; }
  virtual bool LinksNeighbours() const { return true; }

  // Overrides.
  void Initialize() override;
  bool IsConstraint() const override { return true; }
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  // The object's window command opens its settings window through the model's dialogs.
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  // The handler chain's set-up, then the window command is enabled while the object is selected.
  void SetupMenus() override;
  void NotifyLinked(TLink* changed, TLink* first, TLink* second, TSnapshotNotes* command) override;
  void RedrawWith(TLink* object) override;
  void GetKindName(Str255& text) const override { text = Str255::FromCString("Constraint"); }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ResolveTagReference(TObjectReader& reader, int16_t tag, int32_t index, TLink* object) override;
  void ListTags(TObjectWriter& writer) override;
  void WriteTypeCode(TObjectWriter& writer) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  bool IsUnreferenced(TLink* object) override;
  void CollectRigidCluster(TLink* sender, TObjectList* bodies, TObjectList* constraints) override;
  TLink* FindThis(LinkTest test, void* data) override;
  void SetEngineIndex(int32_t index) override { fEngineIndex = index; }
  void GetLabelPoint(ZN_CPoint& point) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  void SetMarks(bool markB, bool ignored, bool markA) override;
  void SelectionChanged(int16_t on, int16_t flag) override;
  void DrawHandles(const ZN_CRect& screenRect, int16_t a, int16_t b) override;
  bool ContainsPoint(ZN_CPoint point) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  bool IsDrawable() const override { return true; }
  void Reassemble(int16_t value) override;
  void GetViewTransform(Transform2D& transform) override;
  void GetScreenFrame(Transform2D& frame) override;
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  void GetBoundsCornerRect(DRect& /*rect*/) override {}

  // Points.
  void AttachPoint(TPoint* point);
  void DetachPoint(TPoint* point);
  void AttachObject(TLink* from, TObjectList* bodies, TObjectList* constraints);
  TObjectList* GetPointList() const { return fPoints; }
  int32_t PointCount() const { return fPoints ? fPoints->GetSize() : 0; }
  TPoint* PointAt(int32_t index) const { return static_cast<TPoint*>(fPoints->At(index)); }
  TPoint* GetTopPoint() const { return fTopPoint; }
  TPoint* GetBasePoint() const { return fBasePoint; }
  TPoint* OtherPoint(const TPoint* point) const;
  // The engine index is the constraint's number among the engine objects.
  int32_t GetEngineIndex() const { return fEngineIndex; }

  // Split state.
  bool IsSplit() const { return fSplit != 0; }
  bool IsJoined() const { return fSplit == 0; }
  void Split(int16_t notify);

  // The editing-time geometry solver: marks the constraint and places its points on its goal.
  void AddToGeometrySolver(TGeometrySolver* solver, int32_t value);

  // Values and goals.
  TFormulaValue* GetActiveValue() const { return fActive; }
  TFormulaValue* GetElasticityValue() const { return fElasticity; }
  TFormulaValue* GetReadBackValue() const { return fReadBack; }
  int16_t GetKindWord() const { return fKindWord; }
  void SetKindWord(int16_t kind) { fKindWord = kind; }
  TLink* GetLinkedObject() const { return fLinked; }
  void SetLinkedObject(TLink* object) { fLinked = ConnectIfNew(fLinked, object); }
  int32_t GoalItemCount() const { return fGoals ? fGoals->GetSize() : 0; }
  TConstraintGoal* GoalAt(int32_t index) const;
  // Frees surplus goals from the end and appends cleared new ones.
  void ResizeGoals(int32_t count);

  // The shared values of all constraints, made when the classes are registered.
  static void MakeSharedValues();
  static TConstraintGoal* ScratchGoal();
  static TFormulaValue* SharedZeroValue();

protected:
  // Writes or reads values 7 and 8 of record 1310: the count and the points.
  void WritePointList(TObjectWriter& writer);
  void ReadPointList(TObjectReader& reader);
  // Changed(1), the owner's selection display and a redraw, after a split or join.
  void NotifySplitChange();

private:
  void WriteEngineRecord(TObjectWriter& writer);
  void ReadEngineRecord(TObjectReader& reader);
  void TryTopPoint(TPoint* point);
  TFormulaValue* PointPropertyValue(uint32_t code, FormulaDimension& dimension, int16_t& enabled);

  TFormulaValue* fActive = nullptr;
  TFormulaValue* fElasticity = nullptr;
  int16_t fKindWord = 0;
  TLink* fLinked = nullptr;
  TObjectList* fPoints = nullptr;
  TPoint* fTopPoint = nullptr;
  TPoint* fBasePoint = nullptr;
  TObjectList* fGoals = nullptr;
  int16_t fSplit = 0;
  int32_t fEngineIndex = 1;
  TFormulaValue* fReadBack = nullptr;
};

// The index of the linked object's reference in records 1310 and 5232; the
// points' references follow with their positions from 1.
inline constexpr int32_t kLinkedObjectReference = 0;
