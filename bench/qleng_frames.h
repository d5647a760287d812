#pragma once
// Runs a world description through the engine's exports frame by frame, the
// way the program does: the history buffer grows whenever it is full. Once
// frame 0 gives the frame's size, the buffer is sized for the whole run, as a
// caller that knows the run's length sizes it, so that the run times the
// engine and not the buffer's growth. The engine writes every byte of a frame
// it stores, so the run's buffer is not cleared first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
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
  std::vector<uint8_t> growing(QLENG_HISTORY_HEADER_BYTES + 64, 0);
  std::unique_ptr<uint8_t[]> run_buffer;
  uint8_t* history = growing.data();
  size_t history_bytes = growing.size();
  std::vector<double> frame;
  for (int n = 0; n <= frames; ++n) {
    int32_t status[13];
    int32_t code;
    while ((code = run_world(w, nullptr, history, static_cast<int32_t>(history_bytes), nullptr, nullptr,
                             status)) == QLENG_HISTORY_FULL) {
      growing.resize(growing.size() * 2, 0);
      history = growing.data();
      history_bytes = growing.size();
    }
    if (code != 0 && (code < QLENG_ACCELERATION || code > QLENG_INCONSISTENT)) {
      std::fprintf(stderr, "frame %d: code %d\n", n, static_cast<int>(code));
      break;
    }
    int32_t doubles;
    std::memcpy(&doubles, history + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
    const size_t frame_bytes = static_cast<size_t>(doubles) * 8;
    if (n == 0) {
      const size_t run_bytes = QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames + 1) * frame_bytes;
      if (run_bytes > history_bytes) {
        run_buffer = std::make_unique_for_overwrite<uint8_t[]>(run_bytes);
        std::memcpy(run_buffer.get(), history, QLENG_HISTORY_HEADER_BYTES + frame_bytes);
        history = run_buffer.get();
        history_bytes = run_bytes;
      }
    }
    frame.resize(static_cast<size_t>(doubles));
    std::memcpy(frame.data(), history + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(n) * frame_bytes, frame_bytes);
    on_frame(n, frame.data(), code);
  }
  free_engine();
}
