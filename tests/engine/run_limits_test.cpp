// Inputs that once hung the engine or ran on with numbers that mean nothing:
// each now ends with the engine's code, in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qleng.h"
#include "fixture_file.h"

namespace {

// The drifting disc with one piece of its text replaced.
std::string drifting_disc_with(const std::string& from, const std::string& to) {
  std::string text = fixture("drifting_disc.txt");
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class RunLimits : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(init_engine(), 0); }
  void TearDown() override { free_engine(); }
  void* read(std::string text, int32_t expected = 0) {
    void* w = new_world();
    EXPECT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), expected);
    return w;
  }
  int32_t run(void* w) {
    int32_t status[13];
    return run_world(w, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr,
                     nullptr, status);
  }
  int32_t frames() const {
    int32_t n;
    std::memcpy(&n, history.data() + QLENG_HISTORY_FRAMES_STORED_AT, 4);
    return n;
  }
  std::vector<uint8_t> history = std::vector<uint8_t>(QLENG_HISTORY_HEADER_BYTES + 4096, 0);
};

}  // namespace

TEST_F(RunLimits, NonFiniteNumbersAreReaderErrors) {
  struct { const char* from; const char* to; } cases[] = {
      {"1 0.5", "1e999 0.5"},     // mass
      {"1 0.5", "1 inf"},         // moment
      {"0 0 0  1 2 0", "-1e999 0 0  1 2 0"},  // position
      {"2.0 0.01", "2.0 -1e400"},  // integration step
      {"1203  2 4  1 0", "1202  2 4  1e999 0"},  // a disc's size
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    read(drifting_disc_with(c.from, c.to), QLENG_BAD_REAL);
  }
}

TEST_F(RunLimits, AStepTooSmallForItsFrameEndsTheRunInBoundedTime) {
  void* w = read(drifting_disc_with("2.0 0.01 3 0 0.05 0.1", "2.0 1e-300 3 0 0.05 1e300"));
  ASSERT_EQ(run(w), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(w), QLENG_STEP_TOO_SMALL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(run(w), QLENG_STEP_TOO_SMALL) << "refused again, not only once";
  EXPECT_EQ(frames(), 1);
}

TEST_F(RunLimits, AStepBelowTheTimesResolutionIsRefused) {
  // At t = 1e6 a step of 1e-12 no longer moves the time on.
  void* w = read(drifting_disc_with("2.0 0.01 3 0 0.05 0.1", "2.0 1e-12 3 0 0.05 1e6"));
  ASSERT_EQ(run(w), 0);
  ASSERT_EQ(run(w), QLENG_STEP_TOO_SMALL);
}

TEST_F(RunLimits, AStateThatIsNotFiniteFailsTheRunAndIsNotStored) {
  void* w = read(drifting_disc_with("1 2 0  1 0.5", "\"1e200*1e200\" 2 0  1 0.5"));
  EXPECT_EQ(run(w), QLENG_STEP_TOO_SMALL);
  EXPECT_EQ(frames(), 0);
}

// Mass, moment, friction and elasticity given by formulas whose value is not
// finite: the run refuses the world before its first frame, as the reader
// refuses such numbers.
TEST_F(RunLimits, BodyParametersThatAreNotFiniteAreRefusedBeforeTheRun) {
  struct { const char* from; const char* to; } cases[] = {
      {"1 0.5  0 0  0 0 0", "\"-1e200*1e200*2\" 0.5  0 0  0 0 0"},
      {"1 0.5  0 0  0 0 0", "1 \"1e200*1e200\"  0 0  0 0 0"},
      {"0 0  0 0 0 0  0", "0 0  \"1e200*1e200\" 0 0 0  0"},
      {"0 0  0 0 0 0  0", "0 0  0 0 \"-1e200*1e200*2\" 0  0"},
      {"0 0  0 0 0 0  0", "0 0  0 0 \"-inf*2\" 0  0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    void* w = read(drifting_disc_with(c.from, c.to));
    EXPECT_EQ(run(w), QLENG_BAD_REAL);
    EXPECT_EQ(frames(), 0);
    EXPECT_EQ(run(w), QLENG_BAD_REAL) << "refused again, not only once";
  }
}

// A mass or moment so small that its inverse overflows, on a ball that falls
// onto a plank: the run ends with the engine's code, and no frame after the
// first is stored.
TEST_F(RunLimits, ADenormalMassOrMomentEndsTheRunWithItsCode) {
  for (const char* to : {"1e-310 0.005", "1 1e-310", "1e-310 1e-310"}) {
    SCOPED_TRACE(to);
    std::string text = fixture("ball_drop.txt");
    const std::string from = "0 1.1 0  0 0 0  1 0.005";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + from.size() - 7, 7, to);
    void* w = read(text);
    int32_t code = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < 100 && code == 0; ++f) code = run(w);
    EXPECT_EQ(code, QLENG_STEP_TOO_SMALL);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_LE(frames(), 1);
  }
}

TEST_F(RunLimits, AHistoryOfAnotherWorldIsALayoutMismatchNotAFullBuffer) {
  void* one = read(fixture("drifting_disc.txt"));
  ASSERT_EQ(run(one), 0);
  void* two = read(fixture("bodies.txt"));
  EXPECT_EQ(run(two), QLENG_HISTORY_LAYOUT);
  EXPECT_EQ(load_hist(two, history.data()), QLENG_HISTORY_LAYOUT);
}

TEST_F(RunLimits, ABoxThatIsNotANumberEndsTheRunInsteadOfTheCollisionSort) {
  std::string text = fixture("box_stack.txt");
  const std::string from = "0 0.601 0";
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, from.size(), "0 \"0*(1e200*1e200)\" 0");
  void* w = read(text);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run(w), QLENG_STEP_TOO_SMALL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(RunLimits, MoreBodiesThanTheLimitAnswerTheLimitsCode) {
  std::string text = "0\n0 41  2 24  2.0 0.01 3 0 0.05 0.1 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n";
  for (int id = 1; id <= 513; ++id) {
    text += "-1\n" + std::to_string(id) + " 1203  2 4  1 0  0 0\n";
    text += "  1200  2 24  " + std::to_string(2 * id) + " 0 0  0 0 0  1 0.5  0 0  0 0 0 0  0 0 0  0  0 0 0\n";
  }
  text += "-1\n";
  void* w = read(text);
  EXPECT_EQ(run(w), QLENG_TOO_MANY_BODIES);
}
