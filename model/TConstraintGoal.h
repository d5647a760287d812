// One goal item of a constraint: a formula value (the goal's target) with
// three small numbers: whether the goal is used, a second number and the
// kind of goal. The engine reads them from the constraint's record 1310.
#pragma once

#include <cstdint>

#include "TFormulaValue.h"

class TConstraintGoal : public TFormulaValue {
  ZN_CLASS_ID(TFormulaValue, 366)

public:
  TConstraintGoal() = default;

  void ClearGoal() {
    fFirst = fSecond = fThird = 0;
    Clear();
  }
  void SetNumbers(uint8_t first, uint8_t third) { fFirst = first, fThird = third; }

  uint8_t fFirst = 0;
  uint8_t fSecond = 0;
  uint8_t fThird = 0;
};
