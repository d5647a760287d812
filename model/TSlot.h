// The pin-in-slot joint: a straight slot along the line through a point of
// one body (the slot point, the base point, whose rotation on its body is
// the slot's direction) in which the other points (pins) slide. A locked
// (keyed) slot also keeps each pin's body from turning against the slot.
// The slot is drawn across the carrying body's bounding box.
#pragma once

#include "TJointCnstr.h"

inline constexpr int16_t tagUISlot = 5231;

class TSlot : public TJointCnstr {
  ZN_CLASS_ID(TJointCnstr, 616)

public:
  TPoint* GetSlotPoint() const { return GetBasePoint(); }
  double GetSlotAngle() const;
  void SetSlotAngle(double angle);
  Pose2D SlotToWorldPose(const Pose2D& pose);
  Vector2D SlotToWorldVector(const Vector2D& vector);
  Pose2D WorldToSlotPose(const Pose2D& pose);
  Vector2D WorldToSlotVector(const Vector2D& vector);
  void ComputeSlotFrame();
  void ComputeInverseFrame();
  void InvalidateSlotFrames();
  // The drawn ends of the slot, in body coordinates and on the screen.
  void ComputeEnds(Vector2D& first, Vector2D& second);
  void ComputeFrames();
  ZN_CPoint GetFirstEnd() const { return fFirstEnd; }
  ZN_CPoint GetSecondEnd() const { return fSecondEnd; }
  bool HitPin(ZN_CPoint point);
  bool HitSlot(ZN_CPoint point);

  // Overrides.
  void Initialize() override;
  int32_t GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                          TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number, Str255& label,
                          int16_t& flags) override;
  void SetIndexedField(int32_t indexOrCode, TFormulaValue* value) override;
  uint32_t IndexedFieldKind(int16_t index) override;
  void LinkedObjectChanged(TLink* object) override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  bool ContainsPoint(ZN_CPoint point) override { return IsJoined() && HitSlot(point); }
  bool FindObjectAt(ZN_CPoint point, TDrawLink*& found) override;
  bool IntersectsRect(const ZN_CRect& rect) override;
  int16_t GetMenuCommand() const override;
  void SetPose(const Pose2D& pose) override { SetSlotAngle(pose.angle); }
  void GetPose(Pose2D& pose) override;
  void GetPosition(Vector2D& position) override;
  void InvalidateCaches() override;
  void UpdateScreenOutline(int16_t /*flag*/) override { ComputeFrames(); }
  TThing* GetReferenceBody() override;
  void DrawJoined(const ZN_CRect& screenRect, int16_t flags) override;
  void DrawSplit(const ZN_CRect& screenRect, int16_t flags) override { DrawJoined(screenRect, flags); }
  int16_t IsCoincident() override { return 1; }
  int16_t IsJoint() const override { return 1; }
  void AssemblePoints(int16_t value, TPoint* point) override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  void PointAttached(TPoint* point) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;

  int32_t GoalCount() const override { return 1 + (IsLocked() ? 1 : 0); }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUISlot; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

private:
  Transform2D fFrame{};
  Transform2D fInverse{};
  int16_t fFrameValid = 0;
  int16_t fInverseValid = 0;
  int16_t fScreenValid = 0;
  double fCachedAngle = 0;
  double fSine = 0, fCosine = 1;
  ZN_CPoint fFirstEnd{0, 0}, fSecondEnd{0, 0};
};
