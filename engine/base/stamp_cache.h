// Validity of a value cached against a 16-bit change stamp. Stamps wrap, so a
// "never computed" value is marked by a flag rather than by a stamp that a
// live counter could reach.
#pragma once

#include <cstdint>

namespace qleng {

struct stamp_cache {
  uint16_t stamp = 0;
  bool valid = false;

  bool current(uint16_t now) const { return valid && stamp == now; }
  void mark(uint16_t now) {
    stamp = now;
    valid = true;
  }
  void invalidate() { valid = false; }
};

// Stamps advance by one and wrap at 16 bits.
inline uint16_t next_stamp(uint16_t stamp) { return static_cast<uint16_t>(stamp + 1); }

// Engine-wide counts of state changes. Every change of a body's pose or
// velocity advances both; every force added to a body advances the force
// epoch, which the accelerations follow. A value derived from the state (a
// point's kinematics, a pair's separations and residuals, a constraint's
// drive ranges) keeps the epoch it was computed at and is read as it stands
// while that epoch lasts: one comparison in place of a walk over the stamps
// of every point and body it depends on. 64 bits do not wrap; 0 is never an
// epoch, so a cleared cache is stale.
struct state_epochs {
  uint64_t state = 1;
  uint64_t force = 1;
};
inline state_epochs epochs;

inline void advance_state_epoch() {
  ++epochs.state;
  ++epochs.force;
}
inline void advance_force_epoch() { ++epochs.force; }

struct epoch_cache {
  uint64_t at = 0;

  bool current(uint64_t now) const { return at == now; }
  void mark(uint64_t now) { at = now; }
  void invalidate() { at = 0; }
};

}  // namespace qleng
