#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_world_fixture.h"
#include "objects/body_base.h"
#include "objects/var_list.h"

namespace qleng {
namespace {

class CollisionRun : public engine_world {
 protected:
  void load(const char* name) { ASSERT_EQ(read(engine_fixture(name)), 0); }

  // Runs frames one by one, handing each frame's pose of body id to observe.
  template <class Observe>
  void run_frames(int32_t frames, int32_t id, Observe&& observe) {
    history.assign(QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(frames + 2) * 128 * 8, 0);
    for (int32_t f = 0; f < frames; ++f) {
      int32_t status[13];
      const int32_t code = run_world(handle, nullptr, history.data(),
                                     static_cast<int32_t>(history.size()), nullptr, nullptr, status);
      ASSERT_EQ(code, 0) << "frame " << f;
      set_current_model(&model());
      observe(object<body_base>(id)->pose());
    }
  }

  std::vector<uint8_t> history;  // kept: the world reads it after the run
};

TEST_F(CollisionRun, BallReboundsToElasticitySquaredTimesTheDropHeight) {
  load("ball_drop.txt");
  const double h = 1.0, e = 0.8, g = 9.81;
  const double fall = std::sqrt(2 * h / g);
  // Past the first impact, up to just before the second one.
  const auto first_bounce = static_cast<int32_t>((fall + 2 * e * fall) * 100) - 5;
  double lowest = 1e9, highest_after = -1e9;
  int32_t frame = 0;
  run_frames(first_bounce, 1, [&](const vec3& p) {
    const double bottom = p.y - 0.1;
    lowest = std::min(lowest, bottom);
    if (frame * 0.01 > fall + 0.05) highest_after = std::max(highest_after, bottom);
    ++frame;
  });
  EXPECT_GT(lowest, -0.02);  // it does not fall through the plank
  EXPECT_NEAR(highest_after, e * e * h, 0.05);
}

// At an integration step as long as the frame step the impact is still found
// at its time within the step: the rebound keeps e^2 h and the ball barely
// enters the plank.
TEST_F(CollisionRun, BallReboundsToElasticitySquaredTimesTheDropHeightAtALongStep) {
  std::string text = engine_fixture("ball_drop.txt");
  text.replace(text.find("2.0 0.001 3"), 11, "2.0 0.01 3");
  ASSERT_EQ(read(text), 0);
  const double h = 1.0, e = 0.8, g = 9.81;
  const double fall = std::sqrt(2 * h / g);
  const auto first_bounce = static_cast<int32_t>((fall + 2 * e * fall) * 100) - 5;
  double lowest = 1e9, highest_after = -1e9;
  int32_t frame = 0;
  run_frames(first_bounce, 1, [&](const vec3& p) {
    const double bottom = p.y - 0.1;
    lowest = std::min(lowest, bottom);
    if (frame * 0.01 > fall + 0.05) highest_after = std::max(highest_after, bottom);
    ++frame;
  });
  EXPECT_GT(lowest, -1e-3);
  EXPECT_NEAR(highest_after, e * e * h, 1e-3 * e * e * h);
}

// A group of every pair but the listed ones, described after the bodies: the
// ball still meets the plank.
TEST_F(CollisionRun, AGroupOfAllPairsDescribedAfterTheBodiesStillCollides) {
  std::string text = engine_fixture("ball_drop.txt");
  const std::string members = "1800  2 9  1 -1  0 0 0 0  2  1 2";
  text.replace(text.find(members), members.size(), "1800  2 7  5 -1  0 0 0 0  0");
  ASSERT_EQ(read(text), 0);
  double lowest = 1e9;
  run_frames(60, 1, [&](const vec3& p) { lowest = std::min(lowest, p.y - 0.1); });
  EXPECT_GT(lowest, -0.02);
}

TEST_F(CollisionRun, HeadOnElasticImpactKeepsMomentumAndEnergy) {
  load("disc_impact.txt");
  run_frames(100, 1, [](const vec3&) {});
  const vec3 v1 = object<body_base>(1)->velocity();
  const vec3 v2 = object<body_base>(2)->velocity();
  // m1 = 1 at 2 against m2 = 3 at rest: (m1 - m2) / (m1 + m2) * 2 and 2 m1 / (m1 + m2) * 2.
  EXPECT_NEAR(v1.x, -1.0, 0.02);
  EXPECT_NEAR(v2.x, 1.0, 0.02);
  EXPECT_NEAR(v1.x + 3 * v2.x, 2.0, 1e-6);
  EXPECT_NEAR(0.5 * v1.x * v1.x + 1.5 * v2.x * v2.x, 2.0, 0.02);
}

TEST_F(CollisionRun, BoxComesToRestOnAPlankWithoutDrift) {
  load("box_rest.txt");
  std::vector<vec3> poses;
  run_frames(300, 1, [&](const vec3& p) { poses.push_back(p); });
  for (size_t f = 100; f < poses.size(); ++f) {
    EXPECT_NEAR(poses[f].y, 0.2, 0.01) << "frame " << f;
    EXPECT_NEAR(poses[f].x, 0.0, 1e-3) << "frame " << f;
    EXPECT_NEAR(poses[f].angle, 0.0, 1e-3) << "frame " << f;
  }
  // The box's variables read the world: at rest it has no kinetic energy and
  // the plank carries its weight.
  engine.current_world = world_of_handle(handle);
  var_list& vars = *static_cast<var_list*>(object<body_base>(1)->variable_list());
  EXPECT_NEAR(vars.value_at(0), 0.0, 1e-4);
  EXPECT_NEAR(vars.value_at(1), 9.81, 9.81e-3);  // m g
  EXPECT_GE(vars.value_at(2), 1.0);
  EXPECT_EQ(vars.value_at(3), 0.0);  // no ninth contact
  EXPECT_EQ(vars.value_at(4), 300.0);
  EXPECT_NEAR(vars.value_at(5), 0.2, 0.01);  // the free box alone
  engine.current_world = nullptr;
}

TEST_F(CollisionRun, BlockOnAnInclineSticksOrSlidesByItsFriction) {
  const double theta = 0.3, g = 9.81;
  const struct {
    const char* fixture;
    double acceleration;  // along the slope, downward
  } cases[] = {
      {"incline_rough.txt", 0.0},  // tan 0.3 < 0.5
      {"incline_slippery.txt", g * (std::sin(theta) - 0.1 * std::cos(theta))},
  };
  for (const auto& c : cases) {
    load(c.fixture);
    std::vector<double> along;  // distance travelled down the slope
    run_frames(150, 2, [&](const vec3& p) {
      along.push_back(-(p.x * std::cos(theta) + p.y * std::sin(theta)));
    });
    const double a = (along[149] - 2 * along[99] + along[49]) / (0.5 * 0.5);
    EXPECT_NEAR(a, c.acceleration, 0.05) << c.fixture;
    if (c.acceleration == 0.0) {
      // Held by friction it stays put; the slope carries its weight, across
      // and along itself.
      EXPECT_NEAR(along[149], along[49], 1e-4) << c.fixture;
      world& w = *world_of_handle(handle);
      const vec2 normal = w.contact_force_between(2, 1, 1);
      const vec2 friction = w.contact_force_between(2, 1, 2);
      EXPECT_NEAR(normal.x, -g * std::cos(theta) * std::sin(theta), 1e-2);
      EXPECT_NEAR(normal.y, g * std::cos(theta) * std::cos(theta), 1e-2);
      EXPECT_NEAR(friction.x, g * std::sin(theta) * std::cos(theta), 1e-2);
      EXPECT_NEAR(friction.y, g * std::sin(theta) * std::sin(theta), 1e-2);
    }
    clear_world(handle);
  }
}

// Four blocks in a row on the slippery slope (friction 0.1 < tan 0.3), the
// lowest one tied by a rope of length 1 to a fixed point up the slope, taut
// at the start. The rope's force is of the other sign, solved by the sweeps
// together with the row's contacts.
const double slope = 0.3;
const double lowest_x = -0.059252, lowest_y = 0.191545;  // the fixture's block

std::string rope_up_slippery_slope() {
  const double c = std::cos(slope), s = std::sin(slope);
  std::string text = engine_fixture("incline_slippery.txt");
  text.replace(text.find("2  1 2"), 6, "5  1 2 3 4 5");
  char line[400];
  for (int k = 1; k < 4; ++k) {
    std::snprintf(line, sizeof line,
                  "%d 1203  2 4  0.2 0.2  0 0\n  1200  2 24  %.17g %.17g 0.3  0 0 0  1 0.00667  0 0  0.1 0.1 0 0  "
                  "0 0 0  0  0 0 0\n-1\n%d 1500  2 6  %d 0 0 0  0 0\n-1\n%d 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  "
                  "1 %d  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n",
                  2 + k, lowest_x + 0.2002 * k * c, lowest_y + 0.2002 * k * s, 12 + k, 2 + k, 21 + k, 12 + k);
    text += line;
  }
  std::snprintf(line, sizeof line,
                "30 1500  2 6  2 0 0 0  0 0\n-1\n31 1500  2 6  0 %.17g %.17g 0  0 0\n-1\n"
                "32 1310  2 0  -1 0 0 1 0 0 0 0  0 0 0 0  2 31 30  1  1 2 0 1  0 0 0 0 0 0 0\n-1\n",
                lowest_x + c, lowest_y + s);
  return text + line;
}

// The rope holds the row that its friction lets slide, each block resting on
// the one below.
TEST_F(CollisionRun, RopeUpASlipperySlopeHoldsTheRowOfBlocksItsFrictionCannot) {
  const double c = std::cos(slope), s = std::sin(slope);
  ASSERT_EQ(read(rope_up_slippery_slope()), 0);
  run_frames(150, 5, [](const vec3&) {});
  for (int32_t id = 2; id <= 5; ++id) {  // each where it started
    const vec3 p = object<body_base>(id)->pose();
    const double k = id - 2;
    EXPECT_NEAR(p.x, lowest_x + 0.2002 * k * c, 2e-3) << id;
    EXPECT_NEAR(p.y, lowest_y + 0.2002 * k * s, 2e-3) << id;
  }
  clear_world(handle);
}

// The rope's sign turns its variable's rows of A before the sweeps, so A is
// written after an assembly from the row's body rows, which keeps A's
// diagonal as the sweeps' diagonal till then: A takes it with the other
// entries, at every such writing.
TEST_F(CollisionRun, RopeUpASlipperySlopeWritesTheBodyRowsDiagonalIntoA) {
  ASSERT_EQ(read(rope_up_slippery_slope()), 0);
  const force_solver& solver = world_of_handle(handle)->solver;
  int32_t written = 0;
  run_frames(150, 5, [&](const vec3&) {
    if (!solver.rows_assembled || solver.coupling_pending) return;
    ++written;
    for (int32_t i = 0; i < solver.variables.count(); ++i) {
      EXPECT_EQ(solver.coupling[i][i], solver.work_solution[i]) << i;
    }
  });
  EXPECT_GT(written, 100);
  clear_world(handle);
}

// Friction makes a disc roll without slipping: a = g sin(theta) / (1 + I / (m r^2)).
TEST_F(CollisionRun, DiscRollsDownAnInclineWithoutSlipping) {
  ASSERT_EQ(read("0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
                 "1 1203  2 4  4 0.2  0 0\n  1200  2 24  0 0 0.3  0 0 0  1 1  0 0  0.5 0.5 0 0  0 0 0  1  0 0 0\n-1\n"
                 "2 1202  2 4  0.2 0  0 0\n  1200  2 24  -0.059252 0.191545 0  0 0 0  1 0.005  0 0  0.5 0.5 0 0  0 0 0  0  0 0 0\n-1\n"
                 "8 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  2  1 2\n-1\n"
                 "12 1500  2 6  2 0 0 0  0 0\n-1\n"
                 "21 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 12  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n"),
            0);
  const double theta = 0.3, g = 9.81, r = 0.1, m = 1, moment = 0.005;
  std::vector<double> along;
  run_frames(100, 2, [&](const vec3& p) {
    along.push_back(-(p.x * std::cos(theta) + p.y * std::sin(theta)));
  });
  const double a = (along[99] - 2 * along[59] + along[19]) / (0.4 * 0.4);
  EXPECT_NEAR(a, g * std::sin(theta) / (1 + moment / (m * r * r)), 0.01);
  const vec3 v = object<body_base>(2)->velocity();
  EXPECT_NEAR(std::hypot(v.x, v.y), v.angle * r, 1e-3);
}

TEST_F(CollisionRun, CentreOfMassOfNoFreeBodyIsTheOrigin) {
  // Only a fixed plank: no body moves freely, so no mass to weigh positions by.
  ASSERT_EQ(read("0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
                 "1 1203  2 4  4 0.2  0 0\n  1200  2 24  3 -0.1 0  0 0 0  1 1  0 0  0 0 0 0  0 0 0  1  0 0 0\n"
                 "  1600  2 2  2  \"groupcofm(0).x\" \"groupcofm(0).y\"\n-1\n"),
            0);
  run_frames(2, 1, [](const vec3&) {});
  engine.current_world = world_of_handle(handle);
  var_list& vars = *static_cast<var_list*>(object<body_base>(1)->variable_list());
  EXPECT_EQ(vars.value_at(0), 0.0);
  EXPECT_EQ(vars.value_at(1), 0.0);
  engine.current_world = nullptr;
}

// Settled after its first second, the stack holds still for the other nine:
// a tenth of a millimetre is far below the millimetres that a steady sinking
// of even a fraction of a millimetre a second would add up to. With a fixed
// step the collision impulses stop each box where it lands; with a variable
// step each contact settles at its allowed overlap of 0.3 x the tolerance.
TEST_F(CollisionRun, StackOfBoxesRestsForTenSecondsWithoutDrift) {
  const struct {
    const char* settings;  // integration tolerance preceded by the variable step flag
    double top;            // where the top box settles
  } cases[] = {{" 0 0.05 1 1 ", 1.0}, {" 1 0.05 1 1 ", 1.0 - 3 * 0.3 * 0.05}};
  for (const auto& c : cases) {
    std::string text = engine_fixture("box_stack.txt");
    text.replace(text.find(" 0 0.05 1 1 "), 12, c.settings);
    ASSERT_EQ(read(text), 0);
    std::vector<vec3> top;
    run_frames(1000, 4, [&](const vec3& p) { top.push_back(p); });
    const vec3 settled = top[100];
    EXPECT_NEAR(settled.y, c.top, 0.01) << c.settings;
    EXPECT_NEAR(top.back().x, settled.x, 1e-4) << c.settings;
    EXPECT_NEAR(top.back().y, settled.y, 1e-4) << c.settings;
    EXPECT_NEAR(top.back().angle, settled.angle, 1e-4) << c.settings;
    clear_world(handle);
  }
}

// The solver keeps one coupling matrix for every island of a world, each
// island's assembly writing only what its readers ask for: a chain of three
// discs (a joint island whose pins do not all couple) or a stack of two
// boxes, each beside a stack of three, moves as it does alone.
TEST_F(CollisionRun, IslandsBesideAStackMoveAsTheyDoAlone) {
  // Disc k (id 101 + k) one unit right of the last, pinned at its point one
  // unit to its left to the last one's centre (the first to the ground at
  // (10, 5)), with gravity at its centre.
  std::string chain;
  for (int k = 0; k < 3; ++k) {
    const std::string disc = std::to_string(101 + k), left = std::to_string(110 + k),
                      centre = std::to_string(120 + k);
    const std::string last = k == 0 ? "130" : std::to_string(120 + k - 1);
    chain += disc + " 1202  2 4  0.1 0  0 0\n  1200  2 24  " + std::to_string(11 + k) +
             " 5 0  0 0 0  1 0.001  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
    chain += left + " 1500  2 6  " + disc + " -1 0 0  0 0\n-1\n";
    chain += centre + " 1500  2 6  " + disc + " 0 0 0  0 0\n-1\n";
    chain += std::to_string(140 + k) + " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 " + last + " " + left +
             "  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
    chain += std::to_string(150 + k) + " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 " + centre +
             "  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  }
  chain += "130 1500  2 6  0 10 5 0  0 0\n-1\n";
  // Two boxes as the fixture's on a plank of their own at x = 6.
  const std::string stack =
      "101 1203  2 4  4 0.2  0 0\n  1200  2 24  6 -0.1 0  0 0 0  1 1.33667  0 0  0.5 0.5 0.2 0  0 0 0  1  0 0 0\n-1\n"
      "102 1203  2 4  0.4 0.4  0 0\n  1200  2 24  6 0.2 0  0 0 0  1 0.02667  0 0  0.5 0.5 0.2 0  0 0 0  0  0 0 0\n-1\n"
      "103 1203  2 4  0.4 0.4  0 0\n  1200  2 24  6 0.601 0  0 0 0  1 0.02667  0 0  0.5 0.5 0.2 0  0 0 0  0  0 0 0\n-1\n"
      "108 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  3  101 102 103\n-1\n"
      "112 1500  2 6  102 0 0 0  0 0\n-1\n"
      "140 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 112  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n"
      "113 1500  2 6  103 0 0 0  0 0\n-1\n"
      "141 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 113  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  const std::string header = "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  const struct {
    const std::string* island;
    int32_t id;  // the body observed
  } cases[] = {{&chain, 103}, {&stack, 103}};
  for (const auto& c : cases) {
    std::vector<vec3> alone, beside;
    ASSERT_EQ(read(header + *c.island), 0);
    run_frames(200, c.id, [&](const vec3& p) { alone.push_back(p); });
    clear_world(handle);
    ASSERT_EQ(read(engine_fixture("box_stack.txt") + *c.island), 0);
    run_frames(200, c.id, [&](const vec3& p) { beside.push_back(p); });
    clear_world(handle);
    ASSERT_EQ(alone.size(), beside.size());
    for (size_t f = 0; f < alone.size(); ++f) {
      EXPECT_NEAR(beside[f].x, alone[f].x, 1e-9) << "frame " << f;
      EXPECT_NEAR(beside[f].y, alone[f].y, 1e-9) << "frame " << f;
    }
  }
}

}  // namespace
}  // namespace qleng
