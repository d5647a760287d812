// The centre-of-mass point of the whole system: it sits on the background,
// hands the engine the system's centre of mass as its position while it is
// shown, and remembers which frame's values it was last given.
#pragma once

#include "TPoint.h"

inline constexpr int16_t tagUICOMPoint = 5018;
// The menu command that flips whether the point is shown.
inline constexpr int16_t kToggleCOMCommand = 1105;

// The shown state decides both drawing and whether WriteTag sends the centre-of-mass formulas or
// zeros.
class TCOMPoint : public TPoint {
  ZN_CLASS_ID(TPoint, 824)

public:
  // Overrides.
  void Initialize() override;
  TFormulaValue* GetNumberProperty(uint32_t code, double& minimum, double& maximum, FormulaDimension& dimension,
                                   int16_t& enabled) override;
  void SetNumberProperty(uint32_t code, TFormulaValue* value) override;
  int32_t GetVectorProperty(int16_t code, int16_t& enabled, int16_t& value) override;
  void ConnectPair(TLink* object, TLink* second, TSnapshotNotes* command) override;
  bool HasReadableTag(int16_t tag) const override { return tag == tagUICOMPoint || TPoint::HasReadableTag(tag); }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override;
  void WriteTag(int16_t tag, TObjectWriter& writer) override;
  void ListTags(TObjectWriter& writer) override;
  void VarListItemChanged(int32_t index, TFormulaValue* value) override;
  void FrameChanged(int16_t frame, int16_t firstFrame, int16_t lastFrame) override;
  // Object commands are refused; only the toggle menu command acts on it.
  bool CanDoObjectCommand(int16_t) override { return false; }
  TCommand* DoMenuCommand(int16_t command, int16_t& handled) override;
  void SetupMenus() override;
  platform::HMENU GetInMenu() override;
  platform::HMENU GetOutMenu() override;
  void SetMarks(bool, bool, bool) override {}
  void DrawHandles(const ZN_CRect& rect, int16_t oldState, int16_t newState) override;
  bool ContainsPoint(ZN_CPoint point) override;
  // The point can never be moved.
  bool IsMovable() const override { return false; }
  bool IsDrawable() const override { return IsShown(); }
  void DrawShape(const ZN_CRect& screenRect, int16_t flags) override;
  bool HitPointHotPoint(double tolerance, const Vector2D& world, Vector2D& local, Vector2D& worldOut,
                        int16_t& kind) override;
  // It never attaches to a body under it.
  int16_t AttachesToBodyUnder() const override { return 0; }

  bool HasFrameValues() const { return fHasFrameValues != 0; }

private:
  // The index of the list item last given by VarListItemChanged; -1 before any.
  int16_t fFrame = -1;
  // Nonzero while those values are within the frame range; it picks the icon in DrawShape.
  int16_t fHasFrameValues = 0;
};
