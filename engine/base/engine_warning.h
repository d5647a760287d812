// The warning collector: keeps the most severe warning of a frame.
#pragma once

#include <cstdint>

namespace qleng {

struct warning_record {
  int32_t code;
  int32_t first_index;
  int32_t second_index;
};

// The world settings' warning switches that decide which warnings are kept.
// The current world's settings copy theirs here; the defaults are the settings'
// defaults.
struct warning_switches {
  int16_t accuracy = 1;      // 2102, 2103, 2104, 2110, 2111
  int16_t redundant = 0;     // 2107
  int16_t deviation = 1;     // 2128
  int16_t inconsistent = 1;  // 2130
};

extern warning_switches current_warning_switches;

// Posts a warning or performs a warning operation (warning_operation); answers
// the address of the warning record.
const warning_record* post_warning(int32_t code, int32_t first_index = -1,
                                   int32_t second_index = -1);

}  // namespace qleng
