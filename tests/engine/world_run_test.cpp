#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/engine_codes.h"
#include "qleng.h"
#include "elliptic_k.h"
#include "fixture_file.h"

namespace {

// A history buffer with room for a number of frames of a given size.
struct history {
  std::vector<uint8_t> bytes;
  history(int32_t frames, int32_t doubles)
      : bytes(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames) * doubles * 8, 0) {}
  int32_t size() const { return static_cast<int32_t>(bytes.size()); }
  int32_t read32(int32_t at) const {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  int32_t frames() const { return read32(QLENG_HISTORY_FRAMES_STORED_AT); }
  double value(int32_t frame, int32_t k) const {
    const int32_t doubles = read32(QLENG_HISTORY_FRAME_DOUBLES_AT);
    double v;
    std::memcpy(&v, bytes.data() + QLENG_HISTORY_HEADER_BYTES + (frame * doubles + k) * 8, 8);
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
  const int32_t doubles = probe.read32(QLENG_HISTORY_FRAME_DOUBLES_AT);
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

namespace {

// Frames of a world description run through the exports.
struct run_result {
  std::vector<std::vector<double>> frames;  // the first doubles: 8 of each body in turn
  double frame_step;
};

// A run of a world description, keeping the first kept doubles of each frame.
run_result run_text(std::string text, int32_t frames, int32_t kept = 6) {
  EXPECT_EQ(init_engine(), 0);
  void* w = new_world();
  EXPECT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  history h(frames, 128);
  run_result out{};
  for (int32_t n = 0; n < frames; ++n) {
    int32_t status[13];
    EXPECT_EQ(run_world(w, nullptr, h.bytes.data(), h.size(), nullptr, nullptr, status), 0) << n;
    std::vector<double> state(kept);
    for (int32_t k = 0; k < kept; ++k) state[k] = h.value(n, k);
    out.frames.push_back(state);
  }
  double step;
  std::memcpy(&step, h.bytes.data() + QLENG_HISTORY_FRAME_STEP_AT, 8);
  out.frame_step = step;
  free_engine();
  return out;
}

// A fixture run, with its settings text `from` replaced by `to` when given.
run_result run_fixture(const char* name, int32_t frames, const std::string& from = "",
                       const std::string& to = "") {
  std::string text = fixture(name);
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  return run_text(text, frames);
}

TEST(Physics, ValueDriveGivesFreeFall) {
  const run_result r = run_fixture("free_fall.txt", 11);
  for (size_t n = 0; n < r.frames.size(); ++n) {
    const double t = r.frame_step * static_cast<double>(n);
    EXPECT_NEAR(r.frames[n][1], -9.81 * t * t / 2, 1e-9) << n;
    EXPECT_NEAR(r.frames[n][4], -9.81 * t, 1e-9) << n;
    EXPECT_EQ(r.frames[n][0], 0.0);
  }
}

// Fixed-step Kutta-Merson, and both integrators with a variable step; then
// the same world written with the pin and the gravity drive before the body
// and the points they name.
TEST(Physics, PinnedPendulumKeepsItsExactPeriodAndEnergy) {
  struct integrator_case {
    std::string settings;  // integrator, ..., variable step flag, integration tolerance
    double period_error, energy_error, pin_error;
  };
  const std::string fixed = "3 0 0.05 0.01 0 1 0 0.05";
  const integrator_case cases[] = {
      {fixed, 1e-3, 1e-3, 1e-4},
      {"3 0 0.05 0.01 0 1 1 0.0001", 1e-3, 1e-3, 1e-4},
      // First order: 1 % of m g L, and the pin within a tenth of the
      // constraint tolerance.
      {"0 0 0.05 0.01 0 1 1 0.00001", 1e-2, 0.1, 5e-3},
  };
  const double g = 9.81, length = 1.0, mass = 1.0;
  const double pivot_moment = 0.001 + mass * length * length;
  const double period = 4 * std::sqrt(pivot_moment / (mass * g * length)) *
                        elliptic_k(std::sin(3.141592653589793 / 4));
  auto check_swing = [&](const run_result& r, const integrator_case& c) {
    // Released at rest from the horizontal: it is back there, at rest, after
    // one period, where the angle rate turns from rising to falling.
    double back = 0.0;
    for (size_t n = 100; n + 1 < r.frames.size(); ++n) {
      const double w0 = r.frames[n][5], w1 = r.frames[n + 1][5];
      if (w0 > 0 && w1 <= 0) {
        back = r.frame_step * (static_cast<double>(n) + w0 / (w0 - w1));
        break;
      }
    }
    EXPECT_NEAR(back, period, c.period_error * period);
    double drift = 0.0;
    for (const std::vector<double>& s : r.frames) {
      const double x = s[0], y = s[1];
      EXPECT_NEAR(x * x + y * y, length * length, c.pin_error);  // the pin holds
      const double energy =
          0.5 * (mass * (s[3] * s[3] + s[4] * s[4]) + 0.001 * s[5] * s[5]) + mass * g * y;
      drift = std::fmax(drift, std::fabs(energy));
    }
    EXPECT_LT(drift, c.energy_error);
  };
  for (const integrator_case& c : cases) {
    SCOPED_TRACE(c.settings);
    check_swing(run_fixture("pendulum.txt", 300, fixed, c.settings), c);
  }
  // The pin measured in a frame turned half a radian from the ground's:
  // its two components hold the point all the same.
  SCOPED_TRACE("pin in a turned frame");
  check_swing(run_fixture("pendulum.txt", 300, "20 1310  2 0  0 0 0 1", "20 1310  2 0  0 0 0.5 1"), cases[0]);
  SCOPED_TRACE("pin first");
  const std::string text = fixture("pendulum.txt");
  const size_t body_at = text.find("1 1202"), pin_at = text.find("20 1310");
  check_swing(run_text(text.substr(0, body_at) + text.substr(pin_at) +
                           text.substr(body_at, pin_at - body_at),
                       300),
              cases[0]);
  // Beside it, in an island of twice its variables solved after it, a
  // double pendulum hanging at rest from (5, 0): each island's system is
  // its own, and the double pendulum stays where it hangs.
  SCOPED_TRACE("beside a double pendulum");
  const std::string hanging_pair =
      "2 1202  2 4  0.1 0  0 0\n  1200  2 24  5 -1 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "3 1202  2 4  0.1 0  0 0\n  1200  2 24  5 -3 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "40 1500  2 6  0 5 0 0  0 0\n-1\n41 1500  2 6  2 0 1 0  0 0\n-1\n"
      "42 1500  2 6  2 0 -1 0  0 0\n-1\n43 1500  2 6  3 0 1 0  0 0\n-1\n"
      "44 1500  2 6  2 0 0 0  0 0\n-1\n45 1500  2 6  3 0 0 0  0 0\n-1\n"
      "50 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 40 41  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n"
      "51 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 42 43  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n"
      "52 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 44  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n"
      "53 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 45  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  const run_result beside = run_text(text + hanging_pair, 300, 18);
  check_swing(beside, cases[0]);
  for (const std::vector<double>& s : beside.frames) {
    EXPECT_NEAR(s[8], 5.0, 1e-9);
    EXPECT_NEAR(s[9], -1.0, 1e-9);
    EXPECT_NEAR(s[16], 5.0, 1e-9);
    EXPECT_NEAR(s[17], -3.0, 1e-9);
  }
  // With them, an island with no force to solve: a disc on a slack rope of
  // length 1 from (10, 0), dropped from (10, 0.5), falls freely until the
  // rope goes taut, which then holds it, while each island beside it keeps
  // its motion.
  SCOPED_TRACE("beside a slack rope");
  const std::string slack_rope =
      "4 1202  2 4  0.1 0  0 0\n  1200  2 24  10 0.5 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "60 1500  2 6  4 0 0 0  0 0\n-1\n61 1500  2 6  0 10 0 0  0 0\n-1\n"
      "70 1310  2 0  -1 0 0 1 0 0 0 0  0 0 0 0  2 61 60  1  1 2 0 1  0 0 0 0 0 0 0\n-1\n"
      "71 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 60  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  const run_result between = run_text(text + slack_rope + hanging_pair, 300, 26);
  check_swing(between, cases[0]);
  for (size_t n = 0; n < between.frames.size(); ++n) {
    const std::vector<double>& s = between.frames[n];
    const double t = between.frame_step * static_cast<double>(n);
    EXPECT_NEAR(s[8], 5.0, 1e-9) << n;
    EXPECT_NEAR(s[9], -1.0, 1e-9) << n;
    EXPECT_NEAR(s[16], 5.0, 1e-9) << n;
    EXPECT_NEAR(s[17], -3.0, 1e-9) << n;
    if (t <= 0.5) {
      EXPECT_NEAR(s[24], 10.0, 1e-9) << n;
      EXPECT_NEAR(s[25], 0.5 - 9.81 * t * t / 2, 1e-9) << n;
    } else if (t >= 0.7) {
      EXPECT_LE(std::hypot(s[24] - 10.0, s[25]), 1.0 + 1e-6) << n;
      EXPECT_GT(std::hypot(s[24] - 10.0, s[25]), 0.9) << n;
    }
  }
}

// The pendulum released from the horizontal, integrated at its frame step
// of 0.01 s for 20 s: it keeps its energy within 1e-6 of m g L (its fall to
// the bottom) and swings with its exact period within 1e-6. The pin's
// stabilising feedback at the intermediate stages of a step used to drain
// and feed back 2e-5 of it.
TEST(Physics, PendulumAtItsFrameStepKeepsItsEnergyForTwentySeconds) {
  const run_result r = run_fixture("pendulum.txt", 2001, "2.0 0.001", "2.0 0.01");
  const double g = 9.81, moment = 0.001 + 1.0;
  const double period = 4 * std::sqrt(moment / g) * elliptic_k(std::sin(3.141592653589793 / 4));
  double drift = 0.0, first = -1.0, last = -1.0;
  int periods = -1;
  for (size_t n = 0; n + 1 < r.frames.size(); ++n) {
    const std::vector<double>& s = r.frames[n];
    const double energy = 0.5 * (s[3] * s[3] + s[4] * s[4] + 0.001 * s[5] * s[5]) + g * s[1];
    drift = std::fmax(drift, std::fabs(energy));
    const double w0 = s[5], w1 = r.frames[n + 1][5];
    if (n == 0 || !(w0 > 0 && w1 <= 0)) continue;
    last = r.frame_step * (static_cast<double>(n) + w0 / (w0 - w1));
    if (first < 0) first = last;
    ++periods;
  }
  ASSERT_GT(periods, 5);
  EXPECT_NEAR((last - first) / periods, period, 1e-6 * period);
  EXPECT_LT(drift, 1e-6 * g);
}

}  // namespace

namespace {

// The pendulum with every warning switched on and further records added;
// answers the warning of each of its first frames.
std::vector<int32_t> frame_warnings(const std::string& extra, int32_t frames) {
  std::string text = fixture("pendulum.txt");
  const size_t at = text.find("2.0 0.001");
  text.replace(at, 3, "1.0");
  text += extra;
  EXPECT_EQ(init_engine(), 0);
  void* w = new_world();
  EXPECT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  history h(frames, 128);
  std::vector<int32_t> found;
  for (int32_t n = 0; n < frames; ++n) {
    int32_t status[13];
    found.push_back(run_world(w, nullptr, h.bytes.data(), h.size(), nullptr, nullptr, status));
  }
  free_engine();
  return found;
}

int32_t first_warning(const std::string& extra) {
  for (int32_t code : frame_warnings(extra, 4)) {
    if (code != 0) return code;
  }
  return 0;
}

TEST(Physics, ConstraintAndMassWarnings) {
  const std::string second_pin =
      "30 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 11 10  2  1 0 0 0  0 0 0 0 0 0 0  "
      "1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  const std::string pin_elsewhere =
      "13 1500  2 6  0 0.5 0 0  0 0\n-1\n"
      "30 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 13 10  2  1 0 0 0  0 0 0 0 0 0 0  "
      "1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  // A second disc hanging from the first by a pin at their shared point.
  auto heavy_disc = [](const char* mass) {
    return std::string("2 1202  2 4  0.1 0  0 0\n  1200  2 24  1 -1 0  0 0 0  ") + mass +
           " 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
           "14 1500  2 6  2 0 1 0  0 0\n-1\n15 1500  2 6  1 0 0 0  0 0\n-1\n"
           "31 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 15 14  2  1 0 0 0  0 0 0 0 0 0 0  "
           "1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  };
  struct warning_case {
    std::string extra;
    int32_t code;
  };
  const warning_case cases[] = {
      {"", 0},
      {second_pin, qleng::code_redundant},
      {pin_elsewhere, qleng::code_inconsistent},
      {heavy_disc("1e6"), qleng::code_mass_ratio},
      {heavy_disc("1e5"), 0},  // the ratio test is strict
  };
  for (const warning_case& c : cases) EXPECT_EQ(first_warning(c.extra), c.code) << c.extra;
  // A mass that its formula changes is judged at each time: 1e4 at the
  // start, 1.1e5 from the end of the first frame step on.
  EXPECT_EQ(frame_warnings(heavy_disc("\"1e4+1e7*t\""), 2), (std::vector<int32_t>{0, qleng::code_mass_ratio}));
}

}  // namespace

namespace {

// The frames' first two bodies: the six state values of each.
std::vector<std::vector<double>> two_body_frames(const char* name, int32_t frames) {
  EXPECT_EQ(init_engine(), 0);
  void* w = new_world();
  std::string text = fixture(name);
  EXPECT_EQ(read_world(w, text.data(), static_cast<int32_t>(text.size())), 0);
  history h(frames, 64);
  std::vector<std::vector<double>> out;
  for (int32_t n = 0; n < frames; ++n) {
    int32_t status[13];
    EXPECT_EQ(run_world(w, nullptr, h.bytes.data(), h.size(), nullptr, nullptr, status), 0);
    std::vector<double> s;
    for (int32_t k : {0, 1, 2, 3, 4, 5, 8, 9, 10}) s.push_back(h.value(n, k));
    out.push_back(s);
  }
  free_engine();
  return out;
}

// A pin switched off by a formula of the time lets its pendulum go, with a
// second disc pinned below the first: the lower pin, solved from then on
// without the upper one (whose links stay in the island), keeps holding.
TEST(Physics, PinSwitchedOffByTimeLeavesTheOtherPinHolding) {
  std::string text = fixture("pendulum.txt");
  const std::string pin = "20 1310  2 0  0 0 0 1 ";
  text.replace(text.find(pin), pin.size(), "20 1310  2 0  0 0 0 \"0.2-t\" ");
  text += "2 1202  2 4  0.1 0  0 0\n  1200  2 24  1 -1 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
          "14 1500  2 6  2 0 1 0  0 0\n-1\n15 1500  2 6  1 0 0 0  0 0\n-1\n"
          "31 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 15 14  2  "
          "1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  const run_result r = run_text(text, 41, 14);
  double largest_gap = 0.0;
  for (const std::vector<double>& s : r.frames) {
    // The lower disc's point (0, 1) against the upper disc's centre.
    const double x = s[8] - std::sin(s[10]), y = s[9] + std::cos(s[10]);
    largest_gap = std::fmax(largest_gap, std::hypot(x - s[0], y - s[1]));
  }
  EXPECT_LT(largest_gap, 1e-6);
  // The upper disc's centre keeps 1 from its pin's ground point at the
  // origin while the pin holds, and leaves that circle once released.
  EXPECT_NEAR(std::hypot(r.frames[15][0], r.frames[15][1]), 1.0, 1e-6);
  EXPECT_GT(std::hypot(r.frames[40][0], r.frames[40][1]) - 1.0, 1e-3);
}

TEST(Physics, MotorTurnsAtItsSpeed) {
  const auto frames = two_body_frames("motor.txt", 11);
  for (size_t n = 0; n < frames.size(); ++n) {
    EXPECT_NEAR(frames[n][2], 2.0 * 0.1 * static_cast<double>(n), 1e-9) << n;
    EXPECT_NEAR(frames[n][5], n == 0 ? 0.0 : 2.0, 1e-9) << n;
    EXPECT_NEAR(std::hypot(frames[n][0], frames[n][1]), 0.0, 1e-9) << n;
  }
}

// Welded, the pair moves as one body of mass 2: its centre falls at g / 2,
// its two parts keep their distance and turn together.
TEST(Physics, WeldedPairMovesAsOneBody) {
  const auto frames = two_body_frames("welded_pair.txt", 6);
  for (size_t n = 0; n < frames.size(); ++n) {
    const std::vector<double>& s = frames[n];
    const double t = 0.1 * static_cast<double>(n);
    EXPECT_NEAR((s[1] + s[7]) / 2, -9.81 / 2 * t * t / 2, 1e-6) << n;
    EXPECT_NEAR(std::hypot(s[6] - s[0], s[7] - s[1]), 1.0, 1e-6) << n;
    EXPECT_NEAR(s[2], s[8], 1e-12) << n;
  }
}

}  // namespace

namespace {

TEST(Physics, RodLinkedPairSpinsAboutItsCentreOfMass) {
  const auto frames = two_body_frames("rod_pair.txt", 33);
  for (size_t n = 0; n < frames.size(); ++n) {
    const std::vector<double>& s = frames[n];
    const double t = 0.1 * static_cast<double>(n);
    EXPECT_NEAR((s[0] + s[6]) / 2, 1.0, 1e-6) << n;
    EXPECT_NEAR((s[1] + s[7]) / 2, t, 1e-6) << n;
    const double dx = s[6] - s[0], dy = s[7] - s[1];
    EXPECT_NEAR(std::hypot(dx, dy), 2.0, 1e-6) << n;
    EXPECT_NEAR(std::remainder(std::atan2(dy, dx) - t, 2 * 3.141592653589793), 0.0, 1e-5) << n;
  }
}

}  // namespace

namespace {

TEST(Physics, SpringMassOscillatesWithItsPeriod) {
  const double mass = 1.0, stiffness = 4.0;
  const double omega = std::sqrt(stiffness / mass);  // period 2 pi sqrt(m / k)
  const run_result r = run_fixture("spring_mass.txt", 64);
  for (size_t n = 0; n < r.frames.size(); ++n) {
    const double t = r.frame_step * static_cast<double>(n);
    EXPECT_NEAR(r.frames[n][0], std::cos(omega * t), 1e-7) << n;
    EXPECT_NEAR(r.frames[n][3], -omega * std::sin(omega * t), 1e-7) << n;
  }
}

}  // namespace

namespace {

TEST(Physics, RopeIsSlackUntilTautThenHolds) {
  struct rope_case {
    std::string settings;
    double stretch;  // how far past its length the rope may let the body go
  };
  const std::string fixed = "3 0 0.05 0.01 0 1 0 0.05";
  // With a variable step the catch may overshoot within the constraint
  // tolerance, 0.05.
  const rope_case cases[] = {{fixed, 1e-6}, {"3 0 0.05 0.01 0 1 1 0.0001", 0.05}};
  for (const rope_case& c : cases) {
    SCOPED_TRACE(c.settings);
    const run_result r = run_fixture("rope_drop.txt", 100, fixed, c.settings);
    for (size_t n = 0; n < r.frames.size(); ++n) {
      const double t = r.frame_step * static_cast<double>(n);
      const double y = r.frames[n][1];
      if (t <= 0.5) {
        EXPECT_NEAR(y, 0.5 - 9.81 * t * t / 2, 1e-9) << n;  // slack: free fall
      } else if (t >= 0.7) {
        EXPECT_LE(std::fabs(y), 1.0 + c.stretch) << n;
        EXPECT_GT(std::fabs(y), 0.9) << n;
        EXPECT_LT(std::fabs(r.frames[n][4]), 0.05) << n;
      }
    }
  }
}

}  // namespace

namespace {

// The links of a chain: their length, mass and moment about the centre.
struct chain_link {
  double length, mass, moment;
};
const chain_link unit_rod{1.0, 1.0, 1.0 / 12 + 0.001};

// A chain of links pinned end to end, the first to the ground at the origin,
// lying along x and turning rigidly about the origin at rate w, under
// gravity; Kutta-Merson at a fixed step of 0.01 s.
std::string spinning_chain(int links, double w, const chain_link& l) {
  std::ostringstream out;
  out.precision(17);
  out << "0\n0 41  2 24  0 0.01 3 0 0.05 0.01 0 0 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  int point = 1000, constraint = 5000;
  auto add_point = [&](int body, double x) {
    out << ++point << " 1500  2 6  " << body << " " << x << " 0 0  0 0\n-1\n";
    return point;
  };
  for (int i = 1; i <= links; ++i) {
    const double x = (i - 0.5) * l.length;
    out << i << " 1202  2 4  0.1 0  0 0\n  1200  2 24  " << x << " 0 0  0 " << w * x << " " << w
        << "  " << l.mass << " " << l.moment << "  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
    const int centre = add_point(i, 0);
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 " << centre
        << "  1  0 0 1 " << -9.81 * l.mass << "  0 0 0 0 0 0 0\n-1\n";
    const int behind = add_point(i - 1, i == 1 ? 0.0 : l.length / 2), ahead = add_point(i, -l.length / 2);
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 " << behind << " " << ahead
        << "  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  }
  return out.str();
}

// Energy of every frame of a chain run, the widest gap at a pin and the
// free end's place.
struct chain_run {
  std::vector<double> energies;
  double widest_gap = 0.0;
  std::vector<std::pair<double, double>> free_ends;
};

// The run of a chain, with further records when given.
chain_run run_chain(int links, double w, int32_t frames, const chain_link& l = unit_rod,
                    const std::string& extra = "") {
  EXPECT_EQ(init_engine(), 0);
  void* world = new_world();
  std::string text = spinning_chain(links, w, l) + extra;
  EXPECT_EQ(read_world(world, text.data(), static_cast<int32_t>(text.size())), 0);
  history h(frames, 16 * links + 64);
  chain_run out;
  for (int32_t n = 0; n < frames; ++n) {
    int32_t status[13];
    EXPECT_EQ(run_world(world, nullptr, h.bytes.data(), h.size(), nullptr, nullptr, status), 0);
    double energy = 0.0, behind_x = 0.0, behind_y = 0.0;
    for (int i = 0; i < links; ++i) {
      double s[6];
      for (int k = 0; k < 6; ++k) s[k] = h.value(n, 8 * i + k);
      energy += 0.5 * l.mass * (s[3] * s[3] + s[4] * s[4]) + 0.5 * l.moment * s[5] * s[5] + l.mass * 9.81 * s[1];
      const double c = 0.5 * l.length * std::cos(s[2]), sn = 0.5 * l.length * std::sin(s[2]);
      out.widest_gap = std::fmax(out.widest_gap, std::hypot(s[0] - c - behind_x, s[1] - sn - behind_y));
      behind_x = s[0] + c;
      behind_y = s[1] + sn;
    }
    out.energies.push_back(energy);
    out.free_ends.push_back({behind_x, behind_y});
  }
  free_engine();
  return out;
}

// A frictionless pinned chain keeps its energy. Turning 0.9 rad in one fixed
// step used to blow the constraints up within a few frames.
TEST(Physics, FastSpinningChainKeepsItsEnergyAtAFixedStep) {
  const chain_run r = run_chain(3, 90.0, 100);
  const double start = r.energies.front();
  ASSERT_GT(start, 3e4);  // 0.5 w^2 times the moment about the origin
  for (double e : r.energies) EXPECT_LT(std::fabs(e - start), 1e-3 * start);
  EXPECT_LT(r.widest_gap, 1e-3);
}

// Chains of 10 and 50 boxes of 0.1 x 0.02 and mass 0.1 released horizontal
// fall as chains: through the first second, while the free end whips past
// the pin, every joint holds within 0.01 mm and the chain keeps its energy
// (the scale is the fall of all links' centres through half the chain's
// length, m g l N^2 / 2).
TEST(Physics, ReleasedBoxChainStaysAssembledAndKeepsItsEnergy) {
  const chain_link box{0.1, 0.1, 0.1 * (0.1 * 0.1 + 0.02 * 0.02) / 12};
  for (int links : {10, 50}) {
    SCOPED_TRACE(links);
    const chain_run r = run_chain(links, 0.0, 101, box);
    const double scale = 0.1 * 9.81 * 0.1 * links * links / 2;
    for (double e : r.energies) EXPECT_LT(std::fabs(e - r.energies.front()), 1e-5 * scale);
    EXPECT_LT(r.widest_gap, 1e-5);
  }
}

// The box chain of 10 with a rope of 0.3 from where its free end starts:
// the free end of the chain alone passes that reach as the chain falls; with
// the rope (its variable joining the chain's system mid-run) it stays
// within, and every joint holds.
TEST(Physics, RopeOnAFallingChainHoldsItsFreeEnd) {
  const chain_link box{0.1, 0.1, 0.1 * (0.1 * 0.1 + 0.02 * 0.02) / 12};
  const std::string rope =
      "2001 1500  2 6  0 1 0 0  0 0\n-1\n2002 1500  2 6  10 0.05 0 0  0 0\n-1\n"
      "6001 1310  2 0  -1 0 0 1 0 0 0 0  0 0 0 0  2 2001 2002  1  1 2 0 0.3  0 0 0 0 0 0 0\n-1\n";
  auto farthest = [](const chain_run& r) {
    double d = 0.0;
    for (const auto& [x, y] : r.free_ends) d = std::fmax(d, std::hypot(x - 1.0, y));
    return d;
  };
  EXPECT_GT(farthest(run_chain(10, 0.0, 101, box)), 0.4);
  const chain_run held = run_chain(10, 0.0, 101, box, rope);
  EXPECT_LT(farthest(held), 0.3 + 1e-4);
  EXPECT_LT(held.widest_gap, 1e-5);
}

}  // namespace
