// A constraint with a lock: a locked joint is rigid ("toMa"), an unlocked
// one pivots ("pivo"). Its user-interface record starts with the lock.
#pragma once

#include "TUICnstr.h"

inline constexpr uint32_t kLockCode = FourCC("loCk"), kRigidChoiceCode = FourCC("toMa"),
                          kPivotChoiceCode = FourCC("pivo");
// The drawing mode of outlines while objects are dragged.
inline constexpr int16_t kOutlineMode = 4;

class TJointCnstr : public TUICnstr {
  ZN_CLASS_ID(TUICnstr, 370)

public:
  virtual int16_t IsLocked() const { return fLocked; }
  virtual void SetLocked(int16_t flag) { fLocked = flag ? 1 : 0; }
  // The mark of a joint at the screen point: an inverted dot or a ring.
  void DrawJointMark(ZN_CPoint point, bool filled);

  // Overrides.
  void Initialize() override;
  int32_t GetBoolProperty(uint32_t code, int16_t& value, int16_t& enabled) override;
  void SetBoolProperty(uint32_t code, int16_t value) override;
  int32_t GetChoiceProperty(uint32_t code, int16_t& selected, int16_t& enabled) override;
  void SetChoiceProperty(uint32_t code) override;
  int16_t BindsBodiesRigidly() const override;
  int32_t GoalCount() const override { return TUICnstr::GoalCount() + (IsLocked() ? 2 : 0); }
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

private:
  int16_t fLocked = 0;
};
