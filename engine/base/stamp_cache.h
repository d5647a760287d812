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

}  // namespace qleng
