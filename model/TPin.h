// The pin joint: two points, one on each body, held on top of each other
// while the bodies turn freely; a square pin also keeps their relative
// angle, so it acts as a rigid joint. The square flag follows the points.
#pragma once

#include "TTwoPointCnstr.h"

// Tags of the pin's UI record and of its saved square mode.
inline constexpr int16_t tagUIPin = 5230, tagUIPinMode = 5246;
inline constexpr uint32_t kPinFormulaModeCode = FourCC("pinM"), kPinConstantModeCode = FourCC("pinO"),
                          kPinSquareCode = FourCC("pinS");

class TPin : public TTwoPointCnstr {
  ZN_CLASS_ID(TTwoPointCnstr, 678)

public:
  // 0 writes the square angle goal as the constant 0, 1 as the formula "(0)"; the mode is saved
  // even for a plain pin.
  virtual int16_t GetSquareMode() const { return fSquareMode; }
  virtual void SetSquareMode(int16_t mode);

  // Set only from attached points in PointAttached, never by a property.
  bool IsSquare() const { return fSquare != 0; }

  // Overrides.
  void Initialize() override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
  int16_t GetMenuCommand() const override { return IsSquare() ? 2523 : 2524; }
  void DrawAtPoint(const ZN_CRect& screenRect, int16_t flags, TThing* point, int16_t& drawPoint) override;
  TGeomGoal* AddSolverGoals(TGeometrySolver* solver, int32_t value, int16_t& skipBase) override;
  int16_t BindsBodiesRigidly() const override;
  void PointAttached(TPoint* point) override;
  // fSquare holds 0 or 1, so the extra goal agrees with GoalCount.
  int16_t HasExtraGoal() const override { return fSquare; }
  int16_t CanTakeJoinedPoint() const override { return 0; }
  int16_t BlocksLinkPassing() const override { return 0; }
  int16_t QueryPointJoin(TPoint* point, int16_t& answer) override;
  void JoinParentsRebuilt(int32_t a, int32_t b) override;
  int16_t KeepsPointsTogether() const override { return 1; }
  // Two goals keep the points together; a square pin adds the angle goal, giving 3.
  int32_t GoalCount() const override { return 2 + (IsSquare() ? 1 : 0); }
  void FillGoals() override;
  int16_t GetUITag() const override { return tagUIPin; }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  int16_t IsLocked() const override { return 1; }
  // The flag passed in is ignored and the pin stays locked.
  void SetLocked(int16_t /*flag*/) override { TTwoPointCnstr::SetLocked(1); }
  const char* GetJointIcon() const override { return IsSquare() ? "PinLockIcon" : "PinIcon"; }

private:
  // 0 for a constant angle, 1 for a formula.
  int16_t fSquareMode = 0;
  // Copied from the base point or second point, then given to further points.
  int16_t fSquare = 0;
};
