#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine_codes.h"
#include "history_buffer.h"
#include "qleng.h"

namespace {

std::string fixture(const char* name) {
  std::ifstream in(std::filesystem::path(ENGINE_FIXTURES) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A history buffer with room for a number of frames of a given size.
struct history {
  std::vector<uint8_t> bytes;
  history(int32_t frames, int32_t doubles)
      : bytes(qleng::history_header_bytes + static_cast<size_t>(frames) * doubles * 8, 0) {}
  int32_t size() const { return static_cast<int32_t>(bytes.size()); }
  int32_t read32(int32_t at) const {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  int32_t frames() const { return read32(qleng::history_frames_stored_at); }
  double value(int32_t frame, int32_t k) const {
    const int32_t doubles = read32(qleng::history_frame_doubles_at);
    double v;
    std::memcpy(&v, bytes.data() + qleng::history_header_bytes + (frame * doubles + k) * 8, 8);
    return v;
  }
};

int32_t stop_after = -1;  // calls of the progress callback before a stop request
void stopping_progress(int32_t* stop, double*, double*, double*) {
  if (stop_after >= 0 && stop_after-- == 0) *stop = 1;
}

class WorldRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(init_engine(), 0);
    w = new_world();
    std::string text = fixture("drifting_disc.txt");
    ASSERT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  }
  void TearDown() override { free_engine(); }

  int32_t run(history& h, qleng_progress_fn progress = nullptr) {
    int32_t status[13];
    const int32_t code = run_world(w, nullptr, h.bytes.data(), h.size(), nullptr, progress, status);
    EXPECT_EQ(status[0], code);
    return code;
  }
  void expect_drifted(const history& h, int32_t frame) {
    const double t = 0.1 * frame;
    EXPECT_NEAR(h.value(frame, 0), t, 1e-12) << frame;
    EXPECT_NEAR(h.value(frame, 1), 2 * t, 1e-12) << frame;
    EXPECT_NEAR(h.value(frame, 3), 1.0, 1e-12) << frame;
  }

  void* w = nullptr;
};

TEST_F(WorldRun, FramesFollowTheMotionAtFrameTimes) {
  history h(6, 64);
  for (int32_t n = 0; n < 6; ++n) ASSERT_EQ(run(h), 0) << n;
  EXPECT_EQ(h.frames(), 6);
  for (int32_t n = 0; n < 6; ++n) expect_drifted(h, n);
}

TEST_F(WorldRun, FullHistoryContinuesInALargerBuffer) {
  history probe(1, 64);
  ASSERT_EQ(run(probe), 0);
  const int32_t doubles = probe.read32(qleng::history_frame_doubles_at);
  ASSERT_EQ(unlock_world(w), 0);

  history small(3, doubles);
  for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(run(small), 0);
  EXPECT_EQ(run(small), qleng::code_history_full);
  EXPECT_EQ(small.frames(), 3);
  history large(5, doubles);
  std::memcpy(large.bytes.data(), small.bytes.data(), small.bytes.size());
  ASSERT_EQ(run(large), 0);
  EXPECT_EQ(large.frames(), 4);
  for (int32_t n = 0; n < 4; ++n) expect_drifted(large, n);
}

TEST_F(WorldRun, StoppedFrameRestartsFromTheLastStoredFrame) {
  history h(5, 64);
  for (int32_t n = 0; n < 2; ++n) ASSERT_EQ(run(h), 0);
  stop_after = 3;
  EXPECT_EQ(run(h, stopping_progress), qleng::code_stopped);
  stop_after = -1;
  EXPECT_EQ(h.frames(), 2);
  ASSERT_EQ(run(h), 0);
  ASSERT_EQ(run(h), 0);
  for (int32_t n = 0; n < 4; ++n) expect_drifted(h, n);
}

TEST_F(WorldRun, LoadedHistoryContinuesAfterItsLastFrame) {
  history h(5, 64);
  for (int32_t n = 0; n < 3; ++n) ASSERT_EQ(run(h), 0);
  ASSERT_EQ(unlock_world(w), 0);
  std::string text = fixture("drifting_disc.txt");
  ASSERT_EQ(clear_world(w), 0);
  ASSERT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  ASSERT_EQ(load_hist(w, h.bytes.data()), 0);
  ASSERT_EQ(run(h), 0);
  EXPECT_EQ(h.frames(), 4);
  expect_drifted(h, 3);
}

}  // namespace
