// The six state slots and six derivative slots that the stepper rotates
// through: per body index, a state record (x, y, angle, x rate, y rate, angle
// rate of the centre of mass) and a derivative record (the three
// accelerations).
#pragma once

#include <cstdint>

namespace qleng {

inline constexpr int32_t slot_count = 6;
inline constexpr int32_t state_record = 6;
inline constexpr int32_t derivative_record = 3;

struct state_storage {
  void* state_handle = nullptr;
  void* derivative_handle = nullptr;
  double* states[slot_count] = {};
  double* derivatives[slot_count] = {};
  int32_t capacity = 0;

  // Room for records per row (grown only when smaller); record records - 1
  // (the ground body's) of every row is zeroed.
  void size_for(int32_t records);
  void free();
};

}  // namespace qleng
