// Constant forces (weights) summed per body once, beside forces that change:
// a disc of mass 2 from rest at the origin moves exactly as the sum of its
// forces says, and every constraint still reads the force it applies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine_world_fixture.h"
#include "objects/constraint.h"

namespace qleng {
namespace {

constexpr double disc_mass = 2.0, quarter_turn = 1.5707963267948966;

// A force on the disc's centre point 10: a value drive of the component
// (in the ground's frame turned by angle) while active is above 0.
std::string disc_force(int32_t id, int32_t component, const std::string& value, double angle = 0,
                       const std::string& active = "1") {
  char angle_text[32];
  std::snprintf(angle_text, sizeof angle_text, "%.17g", angle);
  return std::to_string(id) + " 1310  2 0  0 0 " + angle_text + " " + active + " 0 0 0 0  0 0 0 0  1 10  1  0 0 " +
         std::to_string(component) + " " + value + "  0 0 0 0 0 0 0\n-1\n";
}

std::string disc_world(const std::string& forces) {
  return "0\n0 41  2 24  2.0 0.01 3 0 0.05 0.1 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
         "1 1202  2 4  0.1 0  0 0\n  1200  2 24  0 0 0  0 0 0  2 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
         "10 1500  2 6  1 0 0 0  0 0\n-1\n" +
         forces;
}

struct constant_force_case {
  const char* name;
  std::string forces;
  std::function<double(double)> x, y;  // the disc's centre at time t
  // The constant forces' constraints: id, component and value each reads.
  std::vector<std::array<double, 3>> reads;
};

class ConstantForces : public engine_world {
 protected:
  // The disc's centre (x, y, vy) at frames 0.1 s apart.
  std::vector<std::array<double, 3>> run_frames(int32_t frames) {
    std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + frames * 128 * 8, 0);
    std::vector<std::array<double, 3>> out;
    for (int32_t n = 0; n < frames; ++n) {
      int32_t status[13];
      EXPECT_EQ(run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr,
                          status),
                0);
      int32_t doubles;
      std::memcpy(&doubles, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
      double s[5];
      std::memcpy(s, history.data() + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(n) * doubles * 8, sizeof s);
      out.push_back({s[0], s[1], s[4]});
    }
    set_current_model(&model());
    return out;
  }
};

TEST_F(ConstantForces, DiscMovesUnderTheSumOfItsForces) {
  const double g = 9.81;
  const auto fall = [g](double t) { return -g * t * t / 2; };
  const auto still = [](double) { return 0.0; };
  const constant_force_case cases[] = {
      {"two halves of its weight", disc_force(21, 1, "-9.81") + disc_force(22, 1, "-9.81"), still, fall,
       {{21, 1, -9.81}, {22, 1, -9.81}}},
      {"its weight and a sideways push", disc_force(21, 1, "-19.62") + disc_force(22, 0, "4"),
       [](double t) { return t * t; }, fall, {{21, 1, -19.62}, {22, 0, 4}}},
      {"its weight along a turned frame", disc_force(21, 0, "-19.62", quarter_turn), still, fall,
       {{21, 0, -19.62}}},
      {"its weight and a force growing with time", disc_force(21, 1, "-19.62") + disc_force(22, 1, "\"2*t\""),
       still, [&](double t) { return fall(t) + 2 * t * t * t / (6 * disc_mass); }, {{21, 1, -19.62}}},
      {"no force at all beside its weight", disc_force(21, 1, "-19.62") + disc_force(22, 0, "0"), still, fall,
       {{21, 1, -19.62}, {22, 0, 0}}},
  };
  for (const constant_force_case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_EQ(read(disc_world(c.forces)), 0);
    const auto frames = run_frames(11);
    for (size_t n = 0; n < frames.size(); ++n) {
      const double t = 0.1 * static_cast<double>(n);
      EXPECT_NEAR(frames[n][0], c.x(t), 1e-9) << n;
      EXPECT_NEAR(frames[n][1], c.y(t), 1e-9) << n;
    }
    for (const auto& [id, component, value] : c.reads) {
      const vec3 f = object<constraint>(static_cast<int32_t>(id))->force();
      const double parts[3] = {f.x, f.y, f.angle};
      for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(parts[k], k == component ? value : 0.0) << id << " " << k;
    }
  }
}

// A weight switched off by a formula of the time is not summed with the
// constant ones: the disc falls until then and keeps its speed after.
TEST_F(ConstantForces, WeightSwitchedOffByTimeStopsActing) {
  ASSERT_EQ(read(disc_world(disc_force(21, 1, "-19.62", 0, "\"0.35-t\""))), 0);
  const auto frames = run_frames(11);
  for (size_t n = 0; n <= 3; ++n) {
    const double t = 0.1 * static_cast<double>(n);
    EXPECT_NEAR(frames[n][1], -9.81 * t * t / 2, 1e-9) << n;
  }
  for (size_t n = 4; n < frames.size(); ++n) {
    EXPECT_NEAR(frames[n][2], frames[4][2], 1e-12) << n;
    EXPECT_NEAR(frames[n][2], -9.81 * 0.35, 9.81 * 0.01) << n;
  }
}

}  // namespace
}  // namespace qleng
