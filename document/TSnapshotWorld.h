// What a snapshot command needs of the world it changes beyond the model
// root: the command-phase record and the refresh of its views.
#pragma once

#include <cstdint>

class TSnapshotWorld {
public:
  enum CommandPhase : int16_t { kIdle = 0, kDoing = 1, kUndoing = 2, kRedoing = 3 };

  virtual ~TSnapshotWorld() = default;
  // The two values of the command-phase record (first: the phase).
  virtual int16_t* CommandPhase() = 0;
  virtual void RefreshViews(int16_t code) = 0;
};
