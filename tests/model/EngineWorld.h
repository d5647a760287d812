// Runs model objects on the engine library: they are written with the
// engine data writer (world settings first), read with read_world and run
// frame by frame with run_world; the states of the bodies come back per frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TEngineDataWriter.h"
#include "TLink.h"
#include "platform/module.h"
#include "qleng.h"

// The state of one body in one frame.
struct BodyState {
  double x, y, angle, vx, vy, omega;
};

class EngineWorld {
public:
  // The engine's world settings record: time step and accuracy.
  class Settings : public TLink {
  public:
    void ListTags(TObjectWriter& writer) override { writer.AddTag(this, 41); }
    void WriteTag(int16_t tag, TObjectWriter& w) override {
      if (tag != 41) return;
      for (double v : {2.0, 0.001}) w.WriteDouble(v);
      w.WriteShort(3);
      for (double v : {0.0, 0.05, 0.01, 0.0, 1.0, 0.0, 0.05, 1.0, 1.0, 0.05}) w.WriteDouble(v);
      w.WriteShort(7);
      w.WriteShort(0);
    }
  };

  // Runs the objects for that many frames; answers the engine's first error (0 for none).
  int32_t Run(const std::vector<TLink*>& objects, int frames) {
    Settings settings;
    settings.SetNumber(0);
    std::vector<TLink*> all{&settings};
    all.insert(all.end(), objects.begin(), objects.end());
    std::string text = Describe(all);
    platform::HMODULE library = platform::LoadLibrary("qleng");
    if (!library) return -1;
    int32_t (*init)() = Bound<int32_t (*)()>(library, "init_engine");
    int32_t (*freeEngine)() = Bound<int32_t (*)()>(library, "free_engine");
    void* (*newWorld)() = Bound<void* (*)()>(library, "new_world");
    auto readWorld = Bound<int32_t (*)(void*, char*, int32_t)>(library, "read_world");
    auto runWorld =
        Bound<int32_t (*)(void*, void*, void*, int32_t, void*, qleng_progress_fn, int32_t*)>(library, "run_world");
    int32_t error = init();
    void* world = error == 0 ? newWorld() : nullptr;
    if (error == 0) error = readWorld(world, text.data(), static_cast<int32_t>(text.size()));
    history.assign(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * 512 * 8, 0);
    for (int n = 0; n < frames && error == 0; ++n) {
      int32_t status[13];
      error = runWorld(world, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr, status);
    }
    std::memcpy(&stored, history.data() + QLENG_HISTORY_FRAMES_STORED_AT, 4);
    std::memcpy(&perFrame, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
    std::memcpy(&step, history.data() + QLENG_HISTORY_FRAME_STEP_AT, 8);
    freeEngine();
    platform::FreeLibrary(library);
    return error;
  }

  // The state of the body at that position among the bodies (by ascending number) in the frame.
  BodyState State(int frame, int body) const {
    double d[6];
    const size_t at = QLENG_HISTORY_HEADER_BYTES +
                      (static_cast<size_t>(frame) * static_cast<size_t>(perFrame) +
                       static_cast<size_t>(body) * QLENG_FRAME_BODY_DOUBLES) * sizeof(double);
    std::memcpy(d, history.data() + at, sizeof d);
    return {d[0], d[1], d[2], d[3], d[4], d[5]};
  }

  int32_t stored = 0, perFrame = 0;
  double step = 0;

private:
  static std::string Describe(const std::vector<TLink*>& objects) {
    auto* writer = new TEngineDataWriter;
    writer->IEngineDataWriter(nullptr);
    writer->WriteHeader();
    for (TLink* object : objects) object->ListTagsFor(*writer, false);
    writer->Finish();
    Handle handle = writer->TakeHandle();
    writer->Free();
    std::string bytes(*handle, static_cast<size_t>(GetHandleSize(handle)));
    DisposeHandle(handle);
    return bytes;
  }
  template <class F>
  static F Bound(platform::HMODULE library, const char* name) {
    auto f = reinterpret_cast<F>(platform::GetProcAddress(library, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  std::vector<char> history;
};
