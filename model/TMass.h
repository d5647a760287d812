// The rigid body: its initial pose and velocity, mass and moment of inertia,
// centre of mass, frictions, elasticity and charge as formula values, the
// material it is made of, the way its moment is obtained, its appearance,
// the points attached to it and the cached transforms between the body, the
// world and the view. It writes the engine's body record 1200 and takes its
// state back from each recorded frame.
#pragma once

#include <cstdint>

#include "BaseDimensions.h"
#include "TVectorMass.h"

class TGeometrySolver;
class TGadget;

inline constexpr int16_t tagEngBody = 1200, tagUIMass = 5005, tagUIPosition = 5023, tagUICentreOfMass = 5029,
                         tagUIShape = 5030;
inline constexpr int16_t kFillPatternCount = 24;
// The mode in which the moment of inertia is the user's value.
inline constexpr int32_t kMomentGiven = 1;
// Dimension codes of the body's values.
inline constexpr FormulaDimension kSpeedDimension = 0x1f00000, kAngularSpeedDimension = 0xf10000,
                                  kMomentDimension = 0x12000000, kAreaDimension = 0x2000000,
                                  kDensityDimension = 0x1e000000;

// A material of the 'mate' table.
struct TMaterial {
  double density, staticFriction, kineticFriction, elasticity, charge;
};
// Decodes one number of a material: five 16-bit words of which the low bytes
// are sign, exponent and three mantissa bytes.
double DecodeMaterialNumber(const uint16_t words[5]);
// Material index from the resource libraries; false when there is none.
bool LoadMaterialResource(int16_t index, TMaterial& material);

class TMass : public TVectorMass {
  ZN_CLASS_ID(TVectorMass, 523)

public:
  using BodyFunction = bool (*)(TMass* body, void* data);
  using SearchFunction = bool (*)(TMass* body, int16_t& goOn, void* data);
  using ConstraintTest = bool (*)(TLink* constraint, void* data);

  TMass();
  ~TMass() override;

  // Material and moment.
  virtual void LoadMaterial(int16_t index);
  virtual void SetMaterialState();
  virtual int16_t MatchMaterial();
  virtual void SetMomentMode(int32_t mode);
  virtual int32_t GetMomentMode();
  virtual void SetAnchorMode(int32_t mode);
  virtual void SetState(const Pose2D& pose, const Pose2D& velocity, const Vector2D& cosSin);
  virtual void UpdateChargeSign();
  virtual void UpdateInverseDisplayTransform();
  virtual void UpdateInversePlacement();
  virtual void GetScreenCorners(ZN_CPoint corners[4]);
  virtual void ComputeArea() {}
  virtual void ComputeBoundingRadius();
  virtual void ComputeDensity();
  virtual void ComputeMass();
  virtual void ComputeMoment();
  virtual double MomentMode2() { return 0.0; }
  virtual double MomentMode3() { return 0.0; }
  virtual double MomentMode4() { return 0.0; }
  virtual void EnsureCentreOfMass() { fCentreComputed = 1; }
  virtual void CentreOfMassMoved();
  virtual Vector2D GetLocalCentreOfMass();
  virtual ZN_CPoint GetCentreOfMassScreenPoint();
  virtual Vector2D GetWorldCentreOfMass();
  virtual bool ContainsLocalPoint(const Vector2D& point);
  virtual void DrawAttached(const ZN_CRect& screenRect);
  virtual void DrawOutline(const ZN_CRect& /*screenRect*/, int16_t /*flags*/, int16_t /*frame*/, int16_t /*inset*/) {}
  virtual void DrawLeaderLine(TThing* other, ZN_CPoint screenPoint, int16_t draw, int16_t a, int16_t b);
  virtual double GetArea();
  virtual double GetDensity();
  virtual TFormulaValue* GetMassFormula();
  virtual double GetMassValue() { return GetMassFormula()->GetValue(); }
  virtual TFormulaValue* GetMomentFormula();
  virtual double GetMomentValue() { return GetMomentFormula()->GetValue(); }
  virtual void SetArea(double area) { fArea = area, fAreaValid = 1; }
  virtual void SetDensity(double density) { fDensity = density, fDensityValid = 1; }
  virtual void SetMassFormula(TFormulaValue* value);
  virtual void SetMassText(const Str255& text);
  virtual void SetMassConstant(double value);
  virtual void SetMomentFormula(TFormulaValue* value);
  virtual void SetMomentText(const Str255& text);
  virtual void SetMomentConstant(double value);
  virtual bool HitTestScreen(const ZN_CRect& /*rect*/) { return true; }
  virtual bool QuickHitTest(ZN_CPoint /*point*/) { return true; }
  virtual void UpdateScreenPosition();
  virtual bool IsTooSmallOnScreen();
  virtual void SetAttachedGadget(TGadget* gadget, bool on);
  virtual void ForEachPoint(LinkFunction function, void* data);
  virtual TMass* FindConnectedBody(SearchFunction function, void* data);
  virtual TMass* FindConnectedBodyFrom(SearchFunction function, TObjectList* visited, void* data);
  virtual bool ForEachNeighbourBody(BodyFunction function, void* data);
  virtual bool IsJoined() const { return fJoinParent != nullptr || fAnchorMode != 0; }
  virtual void SetJoinParent(TMass* body);
  virtual void ResetGeometry();
  virtual bool FollowsInChain(TMass* body);
  virtual TMass* GetJoinRoot();
  virtual bool IsInJoinChain(TMass* body);
  virtual void SetPlacement(const Pose2D& pose, double cosine, double sine);
  virtual bool ForEachConstraintNeighbour(BodyFunction function, ConstraintTest test, void* data);
  virtual void AddPoint(TThing* point);
  virtual void RemovePoint(TThing* point);
  virtual void DropPoint(TThing* point) { fPoints->Delete(point); }
  virtual bool IsAnchored() const { return !IsSelected() && fAnchorMode != 0; }
  virtual ZN_CPoint GetScreenPosition();
  virtual void SetCentreOfMassOffset(const Vector2D& offset);
  virtual void GetCentreOfMassFormulas(TFormulaValue*& x, TFormulaValue*& y);
  virtual Vector2D GetCentreOfMassOffset();
  virtual int16_t GetShapeKind() const { return 1; }
  virtual int16_t GetAnchorKind() const;
  virtual Pose2D GetVelocityPose();
  virtual TFormulaValue* GetChargeFormula() const { return fCharge; }
  virtual TFormulaValue* GetElasticityFormula() const { return fElasticity; }
  virtual TFormulaValue* GetStaticFrictionFormula() const { return fStaticFriction; }
  virtual TFormulaValue* GetKineticFrictionFormula() const { return fKineticFriction; }
  virtual double GetWidth() { return 0.0; }
  virtual double GetHeight() { return 0.0; }
  virtual double GetRadius() { return 0.0; }
  virtual void GetPositionFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r);
  virtual Pose2D GetInitialPose();
  virtual void BeforeEdit(int16_t /*action*/) {}
  [[noreturn]] virtual void FailWithReference(int16_t error, int32_t message);
  // The hot point within the tolerance of the world point: its world and
  // local position and its code; the body's own is its origin (code 1).
  virtual bool HitBodyHotPoint(double tolerance, const Vector2D& world, Vector2D& worldOut, Vector2D& localOut,
                               int16_t& code);
  // Registers the goals of the body's formula coordinates with the editing-time solver.
  virtual void AddToGeometrySolver(TGeometrySolver* solver);

  // Overrides.
  void Initialize() override;
  bool IsMass() const override { return true; }
  bool IsKindOfCode(uint32_t code) const override;
  int16_t GetClassResourceId() const override { return 10410; }
  void GetKindName(Str255& text) const override { text = Str255::FromCString("Body"); }
  void WriteTypeCode(TObjectWriter& writer) override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  void SetNumberPropertyEx(uint32_t code, TFormulaValue* value, int32_t solver) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  int32_t GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) override;
  void SetColorProperty(uint32_t code, const RGBColor& colour) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) override;
  void ListPositionTags(TagFunction function, void* data) override { function(tagUIPosition, data); }
  void EnumerateOwnedObjects(LinkFunction function, void* data) override;
  int32_t ListPropertyTags(uint32_t code, int16_t& handled, TagFunction tagFunction, DoneFunction doneFunction,
                           void* data) override;
  void ForEachFormulaValue(FormulaFunction function, void* data) override;
  void ValueChanged(TFormulaValue* value) override;
  void NoOpHook(TObjectReader& reader) override;
  int32_t CountVarList() override;
  void WriteVarList(TObjectWriter& writer) override;
  void ReadVarList(int32_t count, TObjectReader& reader) override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void LinkRemoved(TLink* other) override;
  void CollectRigidCluster(TLink* sender, TObjectList* bodies, TObjectList* constraints) override;
  TLink* FindThis(LinkTest test, void* data) override;
  void ResetDerived() override;
  void UpdateFrame() override;
  void GetFrame(Transform2D& frame) override;
  void GetFrameB(Transform2D& frame) override;
  void GetViewTransform(Transform2D& transform) override;
  void GetScreenFrame(Transform2D& frame) override;
  void UpdateScreenOutline(int16_t flag) override;
  void GetPose(Pose2D& pose) override;
  void GetPosition(Vector2D& position) override;
  void LocalToWorldPose(Pose2D& pose) override;
  void LocalToWorldPoint(Vector2D& point) override;
  void WorldToLocalPose(Pose2D& pose) override;
  void WorldToLocalPoint(Vector2D& point) override;
  void SetPose(const Pose2D& pose) override;
  void OffsetPose(const Pose2D& delta) override;
  void SetCurrentAngle(double angle) override;
  double GetAngle() override { return fPosR->GetValue(); }
  void GeometryChanged() override;
  void InvalidateCaches() override;
  void GetEmptyRect(DRect& rect) override;
  void GetPositionRect(DRect& rect) override;
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  void SetDrawColor(int16_t flags) override;
  bool HasHotPointFormulas() const override { return true; }
  bool AffectsGeometry(uint32_t code) const override;
  void SetNextInChain(TDrawLink* object, int16_t flag) override;
  TDrawLink* GetNextInChain() const override { return fNextInChain; }
  void ClearMarks() override;
  bool HasHandles() const override { return true; }
  bool ContainsPoint(ZN_CPoint point) override;
  bool FindObjectAt(ZN_CPoint point, TDrawLink*& found) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  void GetLabelPoint(ZN_CPoint& point) override { point = GetScreenPosition(); }
  void GetVectorAnchor(ZN_CPoint& screen, Vector2D& world) override;
  int16_t GetVectorOwnerNumber() const override { return GetNumber(); }
  void GetVelocityFormulas(TFormulaValue*& x, TFormulaValue*& y, TFormulaValue*& r) override;
  void SetVelocity(const Vector2D& velocity) override;

  // Coordinates-bar fields 17 and 18: "pM_x" and "pM_y".
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  void SetMarks(bool markB, bool ignored, bool markA) override;
  TLink* RequestRedraw() override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  void SetupMenus() override;
  void DrawHandles(const ZN_CRect& screenRect, int16_t oldState, int16_t newState) override;
  void GetTrackPoint(ZN_CPoint& point) override { point = GetCentreOfMassScreenPoint(); }
  // The view position, as a rectangle of no extent.
  void GetBounds(DRect& rect) override;
  void DrawTrackDots(const ZN_CRect& screenRect, int16_t flags) override;
  // No vector tip on a body too small to pick apart from it.
  int16_t HitVectorTip(ZN_CPoint point, int16_t& index) override;
  bool IsUnreferenced(TLink* object) override;
  void PropertyChanged(uint32_t code, TLink* object) override;

  // The label that string list 3438 + i gives (item 1), loaded at registration.
  static const Str255& FieldLabel(int16_t list);
  // The pattern number of the body's fill: the entry of the 24-entry pattern table.
  int16_t GetFillPatternNumber() const;

  // The selection handle within 3 pixels of the screen point: 0 (left, top),
  // 3 (right, bottom), 1 (right, top), 2 (left, bottom); -1 when none.
  int16_t HandleAt(ZN_CPoint point);
  TObjectList* GetPoints() const { return fPoints; }
  TMass* GetJoinParent() const { return fJoinParent; }
  int32_t GetAnchorMode() const { return fAnchorMode; }
  const DRect& GetLocalBounds() const { return fLocalBounds; }
  double GetExtentSquared() const { return fExtentSquared; }
  int16_t GetMaterial() const { return fMaterial; }
  bool MassGiven() const { return fMassGiven != 0; }
  bool MomentGiven() const { return fMomentGiven != 0; }
  bool CentreOfMassAutomatic() const { return fCentreAutomatic != 0; }
  int16_t GetChargeSign() const { return fChargeSign; }
  int16_t GetFillPattern() const { return fFillPattern; }
  bool IsFilled() const { return fFillOn != 0; }
  int16_t GetOutlineThickness() const { return fThickness; }
  TGadget* GetAttachedGadget() const { return fGadget; }
  static void SetFieldLabels();
  // The number properties that stand for the coordinates-bar fields.
  static constexpr uint32_t kXFieldCode = FourCC("pM_x"), kYFieldCode = FourCC("pM_y"), kAngleFieldCode = FourCC("pM_r");
  // Commands of the body's context menu that need a selected body.
  static constexpr int16_t kSelectedBodyCommandA = 10414, kSelectedBodyCommandB = 10416;

protected:
  // The extent that the range suggestions of field controls reach to.
  static DRect FieldRangeExtent() { return {-6, 6, 6, -6}; }
  // A coordinates-bar field answered from the number property of the code.
  int32_t AnswerIndexedField(uint32_t code, int16_t labelList, double& minimum, double& maximum,
                             FormulaDimension& dimension, TFormulaValue*& value, int16_t& enabled, int16_t& isSet,
                             double& number, Str255& label, int16_t& flags);
  void SetLocalBounds(const DRect& bounds) { fLocalBounds = bounds; }
  // Sets the placement from a pose whose cosine and sine are given.
  void FillPlacement(const Pose2D& pose, double cosine, double sine);
  // The placement is valid.
  bool PlacementValid() const { return fPlacementValid != 0; }
  // The display transform as it is.
  const Transform2D& DisplayTransform() const { return fDisplay; }
  void SetStandardFill(bool on) { fFillOn = on; }
  // The flags by which shapes with computed geometry ask for their centre
  // of mass, area and density to be worked out again.
  bool CentreComputed() const { return fCentreComputed != 0; }
  void ClearCentreComputed() { fCentreComputed = 0; }
  void ClearAreaValid() { fAreaValid = 0; }
  void ClearDensityValid() { fDensityValid = 0; }
  void SetExtentSquared(double extent) { fExtentSquared = extent; }
  // The stored area and moment, without computing them.
  double CachedArea() const { return fArea; }
  double CachedMoment() const { return fMoment->GetValue(); }

private:
  void ClearCaches();
  void ApplyMaterial(const TMaterial& material);
  TFormulaValue* ValueOf(uint32_t code) const;
  FormulaDimension DimensionOf(uint32_t code) const;
  // The position goal of a formula coordinate (0 x, 1 y, 2 angle).
  void AddPositionGoal(TGeometrySolver* solver, int16_t coordinate);
  void ReadPositionRecord(TObjectReader& reader);
  void WritePositionRecord(TObjectWriter& writer);
  void DrawMarks();
  bool MarkedByCharge(int16_t& sign) const;

  TMass* fNextInChain = nullptr;
  TMass* fJoinParent = nullptr;
  int16_t fPlacementValid = 0;
  Transform2D fPlacement{};
  int16_t fInversePlacementValid = 0;
  Transform2D fInversePlacement{};
  int16_t fDisplayValid = 0;
  Transform2D fDisplay{};
  int16_t fInverseDisplayValid = 0;
  Transform2D fInverseDisplay{};
  int16_t fCornersValid = 0;
  ZN_CPoint fCorners[4]{};
  int16_t fEngineWord = 0;
  int32_t fAnchorMode = 0;
  TFormulaValue* fEngineA = nullptr;
  TFormulaValue* fEngineB = nullptr;
  double fExtentSquared = 0;
  DRect fLocalBounds{0, 0, 0, 0};
  TFormulaValue* fPosX = nullptr;
  TFormulaValue* fPosY = nullptr;
  TFormulaValue* fPosR = nullptr;
  TFormulaValue* fVelX = nullptr;
  TFormulaValue* fVelY = nullptr;
  TFormulaValue* fVelR = nullptr;
  TFormulaValue* fMass = nullptr;
  TFormulaValue* fMoment = nullptr;
  TFormulaValue* fComX = nullptr;
  TFormulaValue* fComY = nullptr;
  int16_t fCentreComputed = 1;
  int16_t fCentreAutomatic = 1;
  ZN_CPoint fCentreScreen{0, 0};
  int16_t fCentreScreenValid = 0;
  TFormulaValue* fStaticFriction = nullptr;
  TFormulaValue* fKineticFriction = nullptr;
  TFormulaValue* fElasticity = nullptr;
  TFormulaValue* fCharge = nullptr;
  double fArea = 1.0;
  double fDensity = 1.0;
  int16_t fMaterial = 1;
  int32_t fMomentMode = 2;
  int16_t fMassGiven = 0;
  int16_t fMomentGiven = 0;
  int16_t fAreaValid = 0, fDensityValid = 0, fMassValid = 0, fMomentValid = 0;
  TObjectList* fPoints = nullptr;
  TGadget* fGadget = nullptr;
  int16_t fThickness = 1;
  int16_t fFillOn = 1;
  int16_t fFillPattern = 1;  // 1-based index into the pattern table
  RGBColor fFillColour{0xFFFF, 0xFFFF, 0xFFFF};
  int16_t fShowCentre = 0;
  int16_t fShowChargeSign = 0;
  int16_t fTrackOutline = 0;
  int32_t fChargeSign = 1;
  ZN_CPoint fScreenPosition{0, 0};
  Vector2D fViewPosition{0, 0};
  int16_t fScreenPositionValid = 0;
};

// The gadget that can stand in for a body's drawing.
class TGadget {
public:
  virtual ~TGadget() = default;
  virtual void AttachToBody(TMass* body, bool on) = 0;
  virtual bool ContainsPoint(ZN_CPoint point) = 0;
  virtual bool IntersectsRect(const ZN_CRect& rect) = 0;
  virtual void DrawHandles(const ZN_CRect& rect) = 0;
  virtual void DrawFrame(const ZN_CRect& rect) = 0;
  virtual ZN_CRect GetRect() const = 0;
  virtual void MoveTo(ZN_CPoint topLeft) = 0;
  // The gadget's own model object, which the body stays linked with so that
  // a deleted gadget is let go; null for a gadget without one.
  virtual TLink* GetGadgetLink() { return nullptr; }
};
