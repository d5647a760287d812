#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dynamics/world.h"
#include "engine_world_fixture.h"
#include "fixture_file.h"
#include "objects/body_base.h"
#include "objects/drive.h"

namespace qleng {
namespace {

// Bars of mass 1 pinned end to end at the given points, the first and last
// pins optionally to the ground; gravity 9.81 as a value drive at each
// bar's centre. Integration at 0.001 s, frames every 0.01 s.
struct pinned_bars {
  std::vector<double> ends;  // x0, y0, x1, y1, ... of the pins in turn
  bool ground_first, ground_last;
};

std::string pin_record(int id, int a, int b, const std::string& drives) {
  return std::to_string(id) + " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 " + std::to_string(a) + " " +
         std::to_string(b) + "  " + drives + "\n-1\n";
}

constexpr const char* pin_drives = "2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0";

// first_drives are those of the first pin.
std::string bars_world(const pinned_bars& s, const std::string& first_drives = pin_drives) {
  std::ostringstream out;
  out.precision(17);
  out << "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  const auto bars = static_cast<int>(s.ends.size() / 2) - 1;
  int next_point = 100, next_constraint = 500;
  auto point_at = [&](int body, double x, double y) {
    out << ++next_point << " 1500  2 6  " << body << " " << x << " " << y << " 0  0 0\n-1\n";
    return next_point;
  };
  std::vector<int> left(bars), right(bars);
  for (int i = 0; i < bars; ++i) {
    const double x0 = s.ends[2 * i], y0 = s.ends[2 * i + 1], x1 = s.ends[2 * i + 2], y1 = s.ends[2 * i + 3];
    const double length = std::hypot(x1 - x0, y1 - y0), angle = std::atan2(y1 - y0, x1 - x0);
    out << i + 1 << " 1202  2 4  0.1 0  0 0\n  1200  2 24  " << (x0 + x1) / 2 << " " << (y0 + y1) / 2 << " "
        << angle << "  0 0 0  1 " << length * length / 12 + 1e-3 << "  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
    left[i] = point_at(i + 1, -length / 2, 0);
    right[i] = point_at(i + 1, length / 2, 0);
    const int centre = point_at(i + 1, 0, 0);
    out << ++next_constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 " << centre
        << "  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n";
  }
  if (s.ground_first) {
    out << pin_record(++next_constraint, point_at(0, s.ends[0], s.ends[1]), left[0], first_drives);
  }
  for (int i = 0; i + 1 < bars; ++i) out << pin_record(++next_constraint, right[i], left[i + 1], pin_drives);
  if (s.ground_last) {
    out << pin_record(++next_constraint, right[bars - 1], point_at(0, s.ends[2 * bars], s.ends[2 * bars + 1]),
                      pin_drives);
  }
  return out.str();
}

// A chain of n bars of length 0.1 hanging from the origin, released
// horizontal.
pinned_bars horizontal_chain(int n) {
  pinned_bars s{{}, true, false};
  for (int i = 0; i <= n; ++i) s.ends.insert(s.ends.end(), {0.1 * i, 0.0});
  return s;
}

// A four-bar loop: crank, coupler and rocker over a ground of 3.
const pinned_bars four_bar_loop{{0, 0, 0, 1, 1.5, 2.2, 3, 0}, true, true};

// The solved forces of an island of one plan, the feedback its drives keep
// for the later stages of a step (feedback, its rate and time, drive by
// drive) and every body's acceleration.
struct evaluation {
  std::vector<double> forces, kept_feedback, accelerations;
  bool by_pass;
};

class JointPass : public engine_world {
 protected:
  world& the_world() { return *world_of_handle(handle); }
  // Runs frames 0 to frames into history; answers the first code other
  // than 0 (0: none).
  int32_t run_frames(int32_t frames) {
    history.assign(QLENG_HISTORY_HEADER_BYTES + (frames + 1) * 256 * 8, 0);
    int32_t first = 0;
    for (int32_t n = 0; n <= frames; ++n) {
      int32_t status[13];
      const int32_t code =
          run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr, status);
      if (first == 0) first = code;
    }
    return first;
  }
  // The frames of the last run_frames.
  std::vector<uint8_t> history;
  // A world of text made afresh and run to frame frames without a warning.
  void run_afresh(const std::string& text, int32_t frames) {
    TearDown();
    SetUp();
    ASSERT_EQ(read(text), 0);
    ASSERT_EQ(run_frames(frames), 0);
  }
  // One force evaluation of the state states, by the pass where it fits
  // and use_pass asks it, at a step's start or (held) a later stage.
  evaluation evaluate(const std::vector<double>& states, bool use_pass, bool held) {
    world& w = the_world();
    w.solver.use_joint_pass = use_pass;
    model().settings.hold_feedback = held ? 1 : 0;
    w.load_states(states.data());
    w.solve_forces(no_contacts, model().time(), false);
    evaluation e = drive_values();
    const object_list& bodies = model().bodies;
    for (int32_t i = 0; i < bodies.count(); ++i) {
      const vec3& a = bodies.at<body_base>(i)->acceleration();
      e.accelerations.insert(e.accelerations.end(), {a.x, a.y, a.angle});
    }
    e.by_pass = w.solver.solved_islands.at(0).by_pass;
    return e;
  }
  // The forces and kept feedback of the first plan's drives.
  evaluation drive_values() {
    evaluation e;
    for (const drive* d : the_world().solver.plans.at(0).drives) {
      e.forces.push_back(d->force);
      e.kept_feedback.insert(e.kept_feedback.end(), {d->working[drive::held_feedback],
                                                     d->working[drive::held_rate], d->working[drive::held_time]});
    }
    return e;
  }
  void TearDown() override {
    no_contacts.free();
    engine_world::TearDown();
  }
  // The contacts of every evaluation: none, in one list, which the world
  // keeps attached between them.
  object_list no_contacts;
  std::vector<double> current_states() {
    std::vector<double> states(static_cast<size_t>(model().bodies.count()) * 6);
    the_world().store_states(states.data());
    return states;
  }
};

void expect_same_values(const std::vector<double>& pass, const std::vector<double>& general, const char* what) {
  ASSERT_EQ(pass.size(), general.size());
  double largest = 0;
  for (double v : general) largest = std::max(largest, std::fabs(v));
  for (size_t i = 0; i < pass.size(); ++i) EXPECT_NEAR(pass[i], general[i], 1e-12 * largest) << what << " " << i;
}

// Moving islands of pins alone: the pass gives the forces, kept feedback
// and accelerations of the general path, at a step's start (which sets the
// feedback, here on a state off the joints) and at a later stage (which
// holds it).
TEST_F(JointPass, PinIslandsGiveTheForcesOfTheGeneralPath) {
  struct scene_case {
    const char* name;
    std::string text;
  };
  const scene_case cases[] = {
      {"pendulum", fixture("pendulum.txt")},
      {"chain of 10", bars_world(horizontal_chain(10))},
      {"four-bar loop", bars_world(four_bar_loop)},
  };
  for (const scene_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_afresh(c.text, 20);
    if (HasFatalFailure()) return;
    std::vector<double> states = current_states();
    // The bars turn: the comparison is of forces that change.
    EXPECT_GT(std::fabs(states[5]), 0.01);
    // Every body off its place on the joints by its own amount: the
    // feedback is of errors that matter.
    for (size_t i = 0; i < states.size(); i += 6) states[i] += 1e-4 * static_cast<double>(i / 6);
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "held" : "start");
      const evaluation pass = evaluate(states, true, held);
      const evaluation general = evaluate(states, false, held);
      EXPECT_TRUE(pass.by_pass);
      EXPECT_FALSE(general.by_pass);
      expect_same_values(pass.forces, general.forces, "force");
      expect_same_values(pass.kept_feedback, general.kept_feedback, "kept feedback");
      expect_same_values(pass.accelerations, general.accelerations, "acceleration");
    }
  }
}

// Bar 20 hangs from the right end of bar 2 of a chain of bars_world
// (point 105), beside bar 3: the pins make a tree.
const std::string hanging_bar =
    "20 1202  2 4  0.1 0  0 0\n  1200  2 24  0.2 -0.05 -1.5707963267948966  0 0 0  1 0.001833  0 0  0 0 0 0  "
    "0 0 0  0  0 0 0\n-1\n"
    "201 1500  2 6  20 -0.05 0 0  0 0\n-1\n203 1500  2 6  20 0 0 0  0 0\n-1\n"
    "601 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 203  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n" +
    pin_record(602, 105, 201, pin_drives);

// A step's start and a later stage, evaluated from their state records
// alone, give the accelerations, forces and kept feedback the general
// evaluation (which loads the bodies) gives for the same state after the
// same evaluation, on a chain and on a loop of pins, the bodies holding
// another state; so does an evaluation of loaded bodies that solves their
// island again as it stands. A tree of pins, whose band the paired
// elimination does not take, leaves them to the general evaluation. Whole
// runs with and without these end in the same states and histories.
TEST_F(JointPass, HeldStagesFromTheRecordsGiveTheGeneralValues) {
  struct scene_case {
    const char* name;
    std::string text;
    bool from_records;
  };
  const scene_case cases[] = {
      {"chain of 10", bars_world(horizontal_chain(10)), true},
      {"four-bar loop", bars_world(four_bar_loop), true},
      {"tree", bars_world(horizontal_chain(4)) + hanging_bar, false},
  };
  for (const scene_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_afresh(c.text, 20);
    if (HasFatalFailure()) return;
    world& w = the_world();
    std::vector<double> start = current_states();
    for (size_t i = 0; i < start.size(); i += 6) start[i] += 1e-4 * static_cast<double>(i / 6);
    // The stage's state: moved on from the start, the bodies turning.
    std::vector<double> stage = start;
    for (size_t i = 0; i < stage.size(); i += 6) {
      for (int k = 0; k < 3; ++k) stage[i + k] += 1e-3 * stage[i + 3 + k] + 1e-5 * static_cast<double>(k + 1);
      stage[i + 5] += 0.1;
    }
    ASSERT_TRUE(evaluate(start, true, false).by_pass);
    // The general solve, through the walk of the islands.
    auto general_evaluation = [&](const std::vector<double>& states, bool held) {
      w.solver.use_held_pins = false;
      const evaluation e = evaluate(states, true, held);
      w.solver.use_held_pins = true;
      return e;
    };
    // The stage's state with the bodies loaded (a frame's end), its island
    // solved again as it stands.
    const evaluation loaded = evaluate(stage, true, false);
    const evaluation reference = general_evaluation(stage, false);
    EXPECT_EQ(loaded.accelerations, reference.accelerations);
    EXPECT_EQ(loaded.forces, reference.forces);
    EXPECT_EQ(loaded.kept_feedback, reference.kept_feedback);
    // A step's start of the stage's state, then a later stage of the
    // start's, each after the general evaluation of the other state.
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "held" : "start");
      const std::vector<double>& states = held ? start : stage;
      std::vector<double> derivatives(states.size() / 2, -1.0);
      model().settings.hold_feedback = held ? 1 : 0;
      const bool from_records =
          w.evaluate_from_records(no_contacts, model().time(), states.data(), derivatives.data());
      EXPECT_EQ(from_records, c.from_records);
      const evaluation records = drive_values();
      const evaluation general = general_evaluation(states, held);
      if (from_records) {
        EXPECT_EQ(derivatives, general.accelerations);
        EXPECT_EQ(records.forces, general.forces);
        EXPECT_EQ(records.kept_feedback, general.kept_feedback);
      }
    }
    // Runs with and without them: every frame's bodies, points and
    // constraints' values alike.
    std::vector<double> ends[2];
    std::vector<uint8_t> histories[2];
    for (const bool records : {true, false}) {
      run_afresh(c.text, 0);
      if (HasFatalFailure()) return;
      the_world().solver.use_held_pins = records;
      ASSERT_EQ(run_frames(30), 0);
      ends[records ? 0 : 1] = current_states();
      histories[records ? 0 : 1] = history;
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_TRUE(histories[0] == histories[1]);
  }
}

// Islands that hold more than pins take the general path.
TEST_F(JointPass, OtherIslandsTakeTheGeneralPath) {
  std::string pinned_box = fixture("box_rest.txt");
  // The box pinned at its top left corner swings onto the plank.
  pinned_box += "30 1500  2 6  1 -0.2 0.2 0  0 0\n-1\n31 1500  2 6  0 -0.2 0.45 0  0 0\n-1\n" +
                pin_record(40, 31, 30, pin_drives);
  struct scene_case {
    const char* name;
    std::string text;
    size_t variables;  // of the island at least
  };
  const scene_case cases[] = {
      {"pin and contact", pinned_box, 3},
      // The chain's top pin moves along x.
      {"formula target", bars_world(horizontal_chain(3), "2  1 0 0 \"0.01*t\"  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0"),
       6},
      // The chain's top bar slides along the x axis at a fixed angle.
      {"slider", bars_world(horizontal_chain(3), "2  1 0 1 0  0 0 0 0 0 0 0  1 0 2 0  0 0 0 0 0 0 0"), 6},
  };
  for (const scene_case& c : cases) {
    SCOPED_TRACE(c.name);
    run_afresh(c.text, 30);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(the_world().solver.solved_islands.at(0).by_pass);
    EXPECT_GE(the_world().solver.plans.at(0).drives.size(), c.variables);
    // Nor do their steps' starts and later stages take it from the state
    // records.
    std::vector<double> states = current_states(), derivatives(states.size() / 2);
    for (const bool held : {false, true}) {
      model().settings.hold_feedback = held ? 1 : 0;
      EXPECT_FALSE(
          the_world().evaluate_from_records(no_contacts, model().time(), states.data(), derivatives.data()));
    }
  }
}

// A straight chain pinned to the ground at both ends: its pins' rows along
// the line are one more than its bars (A is singular until it sags). The
// pass's paired elimination meets the singular system, and the general
// solve takes it with the outcome and forces it gives without the pass,
// also beside an island of the general path, solved in the same storage
// (a bar pinned by its right end to a moving point, the pin's first body
// the bar's).
TEST_F(JointPass, ASingularChainIsSolvedAsWithoutThePass) {
  pinned_bars bridge = horizontal_chain(10);
  bridge.ground_last = true;
  const std::string moving_pin =
      "20 1202  2 4  0.1 0  0 0\n  1200  2 24  4.95 0 0  0 0 0  1 0.00183  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "201 1500  2 6  20 0.05 0 0  0 0\n-1\n202 1500  2 6  0 5 0 0  0 0\n-1\n203 1500  2 6  20 0 0 0  0 0\n-1\n"
      "601 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 203  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n" +
      pin_record(602, 201, 202, "2  1 0 0 \"0.01*t\"  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0");
  for (const std::string& text : {bars_world(bridge), bars_world(bridge) + moving_pin}) {
    SCOPED_TRACE(text.size());
    int32_t codes[2];
    std::vector<double> states[2];
    for (const bool use_pass : {true, false}) {
      TearDown();
      SetUp();
      ASSERT_EQ(read(text), 0);
      the_world().solver.use_joint_pass = use_pass;
      codes[use_pass ? 0 : 1] = run_frames(0);
      EXPECT_TRUE(the_world().solver.met_singular);
      run_frames(5);
      EXPECT_EQ(the_world().solver.solved_islands.at(0).by_pass, use_pass);
      states[use_pass ? 0 : 1] = current_states();
    }
    EXPECT_EQ(codes[0], codes[1]);
    expect_same_values(states[0], states[1], "state");
  }
}

}  // namespace
}  // namespace qleng
