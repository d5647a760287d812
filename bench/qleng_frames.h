#pragma once
// Runs a world description through the engine's exports frame by frame, the
// way the program does: the history buffer grows whenever it is full. Once
// frame 0 gives the frame's size, the buffer is sized for the whole run, as a
// caller that knows the run's length sizes it, so that the run times the
// engine and not the buffer's growth.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qleng.h"

// Calls on_frame(n, frame, code) for frames 0 to frames, where frame holds
// the frame's doubles (body records of 8 doubles first, in description order)
// and code is the frame's answer: 0 or a warning. A run ends early at an
// error; warnings do not end it.
template <class OnFrame>
void run_qleng_frames(std::string text, int frames, OnFrame on_frame) {
  init_engine();
  void* w = new_world();
  read_world(w, text.data(), static_cast<int32_t>(text.size()));
  std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 64, 0);
  std::vector<double> frame;
  for (int n = 0; n <= frames; ++n) {
    int32_t status[13];
    int32_t code;
    while ((code = run_world(w, nullptr, history.data(), static_cast<int32_t>(history.size()),
                             nullptr, nullptr, status)) == QLENG_HISTORY_FULL) {
      history.resize(history.size() * 2, 0);
    }
    if (code != 0 && (code < QLENG_ACCELERATION || code > QLENG_INCONSISTENT)) {
      std::fprintf(stderr, "frame %d: code %d\n", n, static_cast<int>(code));
      break;
    }
    int32_t doubles;
    std::memcpy(&doubles, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
    frame.resize(static_cast<size_t>(doubles));
    if (n == 0) {
      const size_t run_bytes = QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames + 1) * doubles * 8;
      history.resize(std::max(history.size(), run_bytes), 0);
    }
    std::memcpy(frame.data(), history.data() + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(n) * doubles * 8,
                frame.size() * sizeof(double));
    on_frame(n, frame.data(), code);
  }
  free_engine();
}
