#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dynamics/world.h"
#include "engine_world_fixture.h"
#include "fixture_file.h"
#include "objects/body_base.h"

namespace qleng {
namespace {

class WorldPhases : public engine_world {
 protected:
  // The pendulum fixture with one Kutta-Merson step per frame of 0.01 s.
  void read_pendulum() {
    std::string text = fixture("pendulum.txt");
    text.replace(text.find("0.001 3"), 7, "0.01 3");
    ASSERT_EQ(read(text), 0);
  }
  // Runs frames 0 to last; answers the solve phases of each frame.
  std::vector<int32_t> phases_per_frame(int32_t last) {
    std::vector<uint8_t> buffer(QLENG_HISTORY_HEADER_BYTES + (last + 1) * 64 * 8, 0);
    std::vector<int32_t> phases;
    for (int32_t n = 0; n <= last; ++n) {
      int32_t status[13];
      EXPECT_EQ(run_world(handle, nullptr, buffer.data(), static_cast<int32_t>(buffer.size()), nullptr,
                          nullptr, status),
                0);
      phases.push_back(world_of_handle(handle)->statistics.steps);
    }
    state = world_of_handle(handle)->the_model().bodies.at<body_base>(0)->state();
    return phases;
  }
  body_state state;
};

// A pinned pendulum at a fixed step: the joints ask no impulse after the
// start, so no impulse phase is solved, and each step's first stage takes
// the rates of the frame's last evaluation: 4 stage solves and the frame's
// end. At the start the pin would restore its rate, but released from rest
// it has none to restore: the first step takes the rates of the assembled
// start.
TEST_F(WorldPhases, JointsAloneSolveNoImpulsesAndReuseTheFrameEndRates) {
  read_pendulum();
  const std::vector<int32_t> phases = phases_per_frame(20);
  EXPECT_EQ(phases[0], 1);  // the assembled start
  for (int32_t n = 1; n <= 20; ++n) EXPECT_EQ(phases[n], 5) << n;
  // Released from the horizontal: after 0.2 s it has fallen through about
  // g t^2 / 2 on the pin's circle.
  EXPECT_NEAR(state.pose.x * state.pose.x + state.pose.y * state.pose.y, 1.0, 1e-6);
  EXPECT_NEAR(state.pose.y, -9.81 * 0.2 * 0.2 / 2, 0.01);
}

// A box dropped onto a plank comes to rest: its contacts approach at no more
// than round-off, so a resting frame (one step) solves no impulse phase,
// only four stages and the frame's end.
TEST_F(WorldPhases, RestingContactsCarryTheFrameEndRatesOver) {
  std::string text = fixture("box_rest.txt");
  const size_t meters = text.find("  1600");
  text.erase(meters, text.find("\n-1", meters) - meters);
  text.replace(text.find("0.001 3"), 7, "0.01 3");
  ASSERT_EQ(read(text), 0);
  const std::vector<int32_t> phases = phases_per_frame(200);
  int32_t carried = 0;
  for (int32_t n = 100; n <= 200; ++n) carried += phases[n] == 5 ? 1 : 0;
  EXPECT_GE(carried, 90);
  EXPECT_NEAR(state.pose.y, 0.2, 1e-3);
}

}  // namespace
}  // namespace qleng
