// A plain link used by commands and converters as a set of objects: its
// number never meets a world object's, and DisconnectAll empties it without
// freeing it (its creator frees it).
#pragma once

#include "TLink.h"

class TObjectSet : public TLink {
  ZN_CLASS_ID(TLink, 518)

public:
  static constexpr int16_t kSetNumber = -400;

  void Initialize() override;
  void DisposeNow() override {}
};
