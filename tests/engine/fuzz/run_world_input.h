// One input of the run_world fuzz target: the bytes read as a world
// description and, when it reads, run for a few frames through the engine's
// exports, so that the stepper, the contacts and the force solver see it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qleng.h"

namespace run_world_fuzz {

constexpr int32_t frames = 3;
// The engine reports progress many times a step; an input that asks for more
// work than this many reports (a tiny step, say), or that has run for more
// than a second at a report, is stopped through the progress callback's stop flag,
// as a user would stop it, so every input ends well within the fuzzer's time
// limit even under the sanitizers. Each seed's frames take at most a thousand
// reports. An engine loop that neither reports nor stops still hangs.
constexpr int32_t progress_budget = 5000;
constexpr std::chrono::seconds time_budget{1};

struct progress_count {
  int32_t calls = 0;
  std::chrono::steady_clock::time_point start;
};

inline progress_count& progress() {
  static progress_count count;
  return count;
}

inline void count_progress(int32_t* stop, double*, double*, double*) {
  progress_count& p = progress();
  if (++p.calls > progress_budget || std::chrono::steady_clock::now() - p.start > time_budget) *stop = 1;
}

// Needs an initialised engine; the world is cleared afterwards. Answers the
// code the run ended with (0 when every frame ran).
inline int32_t run_input(void* handle, const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  int32_t code = read_world(handle, text.data(), static_cast<int32_t>(text.size()));
  // An input that does not read needs no history.
  std::vector<uint8_t> history(code == 0 ? QLENG_HISTORY_HEADER_BYTES + (1 << 16) : 0, 0);
  progress() = {0, std::chrono::steady_clock::now()};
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
