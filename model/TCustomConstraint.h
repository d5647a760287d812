// A plain concrete constraint with no records of its own: it never takes a
// further point.
#pragma once

#include "TConstraint.h"

class TCustomConstraint : public TConstraint {
  ZN_CLASS_ID(TConstraint, 368)

public:
  bool KeepsEnoughPoints(TLink* /*object*/) override { return false; }
};
