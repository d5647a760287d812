// The vector settings of a world: which parts of a vector are drawn, the
// colour and length scale of the velocity, acceleration and force vectors,
// the pen size and where force arrows sit; and the world's four field
// constraints, which the field-force vectors are built from. It tells every
// object of its world when a setting or a field constraint changes, opens the
// two vector dialogs and draws the vectors' lines, arrow heads and dots.
#pragma once

#include "RGBColor.h"
#include "TDrawWorld.h"
#include "Vector2D.h"
#include "ZN_CRect.h"

class TAirCnstr;
class TCustomCnstr;
class TElectCnstr;
class TFieldCnstr;
class TGravCnstr;
struct PenState;

inline constexpr int16_t tagUIVectorGlobalData = 5250;
inline constexpr int16_t kVectorDisplayDialog = 10424, kVectorScalesDialog = 10425;
// The parts of a vector that a hit finds.
inline constexpr int16_t kResultantPart = 2, kXPart = 3, kYPart = 4;

// The labels of the vector indices 0 to 10, then the x and y suffixes, from
// string list 1120; made by RegisterVectorClasses.
inline constexpr int16_t kVectorLabelCount = 13, kXSuffixLabel = 11, kYSuffixLabel = 12;
const Str255& VectorLabel(int16_t index);

class TGlobalVectorHandler : public TWorldVectorHandler {
  ZN_CLASS_ID(THandlerLink, 687)

public:
  // The style kinds of the vector indices.
  enum StyleKind : int16_t { kVelocityStyle, kAccelerationStyle, kForceStyle };

  virtual void GetKindStyle(int16_t index, RGBColor& colour, double& scale) const;
  virtual void GetKindPlacement(int16_t index, int16_t& combine, int16_t& tail) const;
  virtual void GetComponentFlags(int16_t& x, int16_t& y, int16_t& resultant, int16_t& labels) const;
  virtual TAirCnstr* FindAirField();
  virtual TCustomCnstr* FindCustomField();
  virtual TElectCnstr* FindElectField();
  virtual TGravCnstr* FindGravityField();
  virtual void UnscaleVector(int16_t index, const Vector2D& in, Vector2D& out) const;
  virtual void SetComponentFlags(int16_t x, int16_t y, int16_t resultant, int16_t labels);
  virtual void SetScales(double velocity, double acceleration, double force);
  // Drawing through the current port, in screen points.
  virtual void DrawVector(ZN_CPoint from, ZN_CPoint to, const Str255& label, bool dot);
  virtual void DrawVectorParts(ZN_CPoint from, ZN_CPoint to, const Str255& label, bool useSettings, bool x, bool y,
                               bool resultant, bool labels, bool dot);
  virtual void DrawArrowHead(ZN_CPoint from, ZN_CPoint to, int16_t part);
  virtual void DrawVectorDot(ZN_CPoint point);
  virtual bool IsVectorTooShort(ZN_CPoint a, ZN_CPoint b) const;
  virtual bool HitTestVector(ZN_CPoint mouse, ZN_CPoint from, ZN_CPoint to, int16_t& part) const;
  // The object number of the index's field constraint (remembered ones only), 0 for none.
  virtual int16_t GetFieldNumber(int16_t index) const;
  virtual bool IsFieldOn(int16_t index) const;
  virtual bool HasAirField();
  virtual bool HasCustomField();
  virtual bool HasElectField();
  virtual bool HasGravityField();
  virtual void SetUpVectorPen(PenState& saved);
  virtual void SettingsChanged(int16_t code);

  // What the vector carriers ask: whether the world has the index's field
  // constraint, its kind and its object number; the pen; the origin mark.
  virtual bool GetFieldConstraint(int16_t index, int16_t& kind, int16_t& number);
  virtual void PrepareVectorPen();
  virtual void MarkOrigin(ZN_CPoint anchor);

  int16_t GetPenSize() const { return fPenSize; }
  bool IsFieldMissing() const { return fFieldMissing != 0; }
  double GetVelocityScale() const { return fScales[kVelocityStyle]; }
  double GetAccelerationScale() const { return fScales[kAccelerationStyle]; }
  double GetForceScale() const override { return fScales[kForceStyle]; }

  // Overrides.
  void Initialize() override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagUIVectorGlobalData || TWorldVectorHandler::HasReadableTag(tag); }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void ListPreferenceTags(TObjectWriter& writer) override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetColorProperty(uint32_t code, RGBColor& colour, int16_t& enabled) override;
  void SetColorProperty(uint32_t code, const RGBColor& colour) override;
  int32_t GetComputedProperty(uint32_t code, double& value, double& minimum, double& maximum,
                              FormulaDimension& dimension, int16_t& enabled) override;
  void SetComputedProperty(uint32_t code, double value) override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  void Update(TLink* sender, int16_t code) override;
  void Connected(TLink* object) override;
  void LinkRemoved(TLink* object) override;
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;

  static TObject* NewObject();

private:
  // The kinds of field constraint, in the order they are looked at.
  enum FieldKind : int16_t { kAirField, kElectField, kGravityField, kCustomField, kFieldKinds };
  static int16_t FieldKindOf(const TLink* object);
  static int16_t FieldKindOfIndex(int16_t index);
  TFieldCnstr* FindField(int16_t kind);
  void Remember(int16_t kind, TFieldCnstr* field);
  // The world the handler belongs to, or null.
  TDrawWorld* World() const;
  // Tells every vector carrier of the world that a field constraint changed.
  void BroadcastFieldChange();
  int16_t* ShowFlag(uint32_t code);

  int16_t fRegistered = 0;
  int16_t fFieldMissing = 0;
  int16_t fShowX = 0, fShowY = 0, fShowResultant = 1, fShowLabels = 1;
  RGBColor fColours[3] = {};
  double fScales[3] = {0.2, 0.13, 0.13};
  int16_t fCombineContacts = 1;
  int16_t fTailAtPoint = 1;
  int16_t fPenSize = 1;
  TFieldCnstr* fFields[kFieldKinds] = {};
};

// The resultant's barbs: (a, b) and (b, -a) from the tip, about 6 pixels
// long and 45 degrees either side of the line.
void ComputeArrowBarbs(ZN_CPoint from, ZN_CPoint to, int16_t& a, int16_t& b);

// Start-up: registers the handler's class, reads the labels (a missing one
// fails with the resource error) and makes the label scratch context.
void RegisterVectorClasses();
// Exit: frees the labels and the scratch context.
void FreeVectorGlobals();
