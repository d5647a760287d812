// A yes-or-no property summarised over several things: all off, all on,
// mixed, or not yet set when nothing was added.
#pragma once

#include <cstdint>

class TTriState {
public:
  enum State : int32_t { kOff = 0, kOn = 1, kMixed = 2, kNotSet = 3 };

  TTriState() = default;

  void SetBool(int16_t flag) { fState = flag != 0 ? kOn : kOff; }
  void Copy(const TTriState& other) { fState = other.fState; }
  // Merges the other summary into this one; answers whether it is now mixed.
  bool Combine(const TTriState& other);
  bool AddBool(int16_t flag);
  bool IsOn() const { return fState == kOn; }
  int32_t GetState() const { return fState; }

private:
  int32_t fState = kNotSet;
};
