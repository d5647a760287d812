// The caller's progress callback, set for the duration of one export call.
#pragma once

#include <cstdint>

#include "qleng.h"

namespace qleng {

void set_progress_callback(qleng_progress_fn callback);
qleng_progress_fn progress_callback();

// Calls the callback when one is set; a stop request raises 2101.
void report_progress(double low, double current, double high);
void report_fraction(double fraction);
void report_count(int32_t count, int32_t total);

}  // namespace qleng
