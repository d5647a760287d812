/*
 * Keeps one progress callback in a file-scope pointer. Each report passes it copies of the bounds
 * by address and raises code_stopped when the callback sets the stop flag.
 */
#include "base/engine_progress.h"

#include "base/engine_error.h"

namespace qleng {

namespace {
qleng_progress_fn callback_now = nullptr;
}

void set_progress_callback(qleng_progress_fn callback) { callback_now = callback; }

qleng_progress_fn progress_callback() { return callback_now; }

void report_progress(double low, double current, double high) {
  if (callback_now == nullptr) return;
  int32_t stop = 0;
  callback_now(&stop, &low, &current, &high);
  if (stop != 0) raise_error(code_stopped);
}

void report_fraction(double fraction) { report_progress(0.0, fraction, 1.0); }

void report_count(int32_t count, int32_t total) {
  // For example, 3 of 12 reports 0.25 on a 0-to-1 scale.
  report_fraction(static_cast<double>(count) / static_cast<double>(total));
}

}  // namespace qleng
