// One input of the run_world fuzz target: the bytes read as a world
// description and, when it reads, run for a few frames through the engine's
// exports, so that the stepper, the contacts and the force solver see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "qleng.h"

namespace run_world_fuzz {

// The work of one input is bounded so that an ordinary input runs in well
// under a millisecond even under the sanitizers, and long inputs cannot fill
// the fuzzer's time. An input past a bound ends its run with the engine's own
// answer, as a caller would see it:
// - the assembly frame and two more;
// - a history with room for those frames of at most frame_doubles_limit
//   doubles (a dozen bodies, or fewer with points), so a larger world is
//   refused with "history full" before any of its work;
// - the progress callback's stop flag, set after progress_budget reports
//   (the engine reports each step, each simplex pivot, each active set tried)
//   or once the input has taken time_budget of processor time (a step that
//   the stepper halves many times, contact solves of many sweeps), so a world
//   of tiny steps or a long contact search is stopped as a user would stop it.
// Every seed runs all its frames within these bounds. An engine loop that
// neither reports nor stops still hangs. The replay of the kept inputs gives
// a larger processor-time budget: a loaded machine running the sanitizers
// can take several times an input's usual time, and a seed must still run
// all its frames there.
constexpr int32_t frames = 3;
constexpr int32_t frame_doubles_limit = 48;
constexpr int32_t progress_budget = 400;
constexpr std::clock_t time_budget = CLOCKS_PER_SEC / 100;

struct progress_count {
  int32_t calls = 0;
  std::clock_t start = 0;
  std::clock_t budget = time_budget;
};

inline progress_count& progress() {
  static progress_count count;
  return count;
}

inline void count_progress(int32_t* stop, double*, double*, double*) {
  progress_count& p = progress();
  if (++p.calls > progress_budget || std::clock() - p.start > p.budget) *stop = 1;
}

// Needs an initialised engine; the world is cleared afterwards. Answers the
// code the run ended with (0 when every frame ran).
inline int32_t run_input(void* handle, const uint8_t* data, size_t size, std::clock_t budget = time_budget) {
  std::vector<char> text(data, data + size);
  int32_t code = read_world(handle, text.data(), static_cast<int32_t>(text.size()));
  // An input that does not read needs no history.
  constexpr size_t history_bytes = QLENG_HISTORY_HEADER_BYTES + frames * frame_doubles_limit * sizeof(double);
  std::vector<uint8_t> history(code == 0 ? history_bytes : 0, 0);
  progress() = {0, std::clock(), budget};
  for (int32_t f = 0; code == 0 && f < frames; ++f) {
    int32_t status[13];
    code = run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr,
                     count_progress, status);
    if (code >= QLENG_ACCELERATION && code <= QLENG_INCONSISTENT) code = 0;  // warnings
  }
  clear_world(handle);
  return code;
}

}  // namespace run_world_fuzz
