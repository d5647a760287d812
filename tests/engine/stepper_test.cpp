#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_warning.h"
#include "dynamics/state_storage.h"
#include "dynamics/stepper.h"
#include "objects/world_settings.h"

namespace {

using namespace qleng;

// Point bodies on springs to the origin: every coordinate obeys q'' = -q, so
// from rest at q = 1 the exact motion is q = cos t. Bodies given a motion
// mode follow x = 2 + t instead.
class oscillators : public stepper_host {
 public:
  explicit oscillators(int32_t count, int32_t integrator, bool variable) {
    settings_.integrator = integrator;
    settings_.variable_step = variable ? 1 : 0;
    settings_.accuracy_warnings = 0;
    states.assign(count, {1, 1, 1, 0, 0, 0});
    modes.assign(count, 0);
    storage.size_for(count + 1);
    the_stepper.reset(stepper::code);
    the_stepper.bind(*this, storage);
  }
  ~oscillators() override {
    the_stepper.drop_sub_objects();
    storage.free();
  }

  world_settings& settings() override { return settings_; }
  int32_t body_count() override { return static_cast<int32_t>(states.size()); }
  int32_t body_id(int32_t i) override { return 100 + i; }
  int32_t motion_mode(int32_t i) override { return modes[i]; }
  double body_radius(int32_t) override { return 1.0; }
  void load_states(const double* s) override {
    for (size_t i = 0; i < states.size(); ++i, s += state_record) {
      for (int k = 0; k < 6; ++k) states[i][k] = s[k];
      if (modes[i] != 0) states[i] = {2 + now, 0, 0, 1, 0, 0};
    }
  }
  void store_states(double* s) override {
    for (size_t i = 0; i < states.size(); ++i, s += state_record) {
      for (int k = 0; k < 6; ++k) s[k] = states[i][k];
    }
  }
  // After an impulse phase, the velocity change it leaves.
  // With feedback, the rates depend on the step as a drive's feedback does.
  virtual void acceleration(size_t i, double* a) {
    for (int k = 0; k < 3; ++k) {
      a[k] = impulse_phase       ? impulse
             : modes[i] != 0     ? 0.0
                                 : -states[i][k] - feedback * settings_.current_step * states[i][3 + k];
    }
  }
  void store_rates(double* s, double* d) override {
    for (size_t i = 0; i < states.size(); ++i, s += state_record, d += derivative_record) {
      acceleration(i, d);
      if (modes[i] != 0) {
        for (int k = 0; k < 6; ++k) s[k] = states[i][k];
      }
    }
  }
  void merge_contacts() override {}
  void set_time(double t) override { now = t; }
  void solve_forces(object_list&, double, bool) override {
    ++evaluations;
    impulse_phase = false;
  }
  bool evaluation_repeatable() override { return repeatable; }
  impact_outcome resolve_impacts(object_list&, bool) override {
    impulse_phase = true;
    return impacts;
  }
  void find_contacts(object_list&) override {}
  void mark_new_contacts(object_list&, object_list&) override {}
  void drive_limits(void*, double, double&, double&) override {}
  double limit_deviation(void*) override { return 0.0; }
  void attached_ids(void*, int32_t&, int32_t&) override {}
  void engaged_deviations(double, double&, double&) override {}

  // Frame 0, then frames up to and including `frames`, as the driver runs them.
  void run_frames(int32_t frames) {
    the_stepper.start(0.0);
    the_stepper.step_to(0.0, 0.0, true);
    for (int32_t n = 1; n <= frames; ++n) run_frame(n);
  }
  void run_frame(int32_t n) {
    const double previous = settings_.frame_step * (n - 1), target = settings_.frame_step * n;
    while (the_stepper.time < target) {
      the_stepper.step_to(previous, target, false);
      ++steps;
    }
  }
  double position() { return the_stepper.state_of(the_stepper.current, 0)[0]; }

  world_settings settings_;
  std::vector<std::vector<double>> states;
  std::vector<int32_t> modes;
  state_storage storage;
  stepper the_stepper;
  double now = 0.0;
  int32_t evaluations = 0;
  int32_t steps = 0;
  bool repeatable = false;
  impact_outcome impacts = impacts_none;
  bool impulse_phase = false;
  double impulse = 0.0;
  double feedback = 0.0;
};

double error_at_one_second(int32_t integrator, double h) {
  oscillators world(1, integrator, false);
  world.settings_.frame_step = 0.1;
  world.settings_.integration_step = h;
  world.run_frames(10);
  return std::fabs(world.position() - std::cos(1.0));
}

TEST(Stepper, IntegratorsConvergeAtTheirOrder) {
  struct order_case {
    int32_t integrator;
    double order;
  };
  for (const order_case c : {order_case{0, 1.0}, order_case{3, 4.0}}) {
    SCOPED_TRACE(c.integrator);
    const double coarse = error_at_one_second(c.integrator, 0.1 / 4);
    const double fine = error_at_one_second(c.integrator, 0.1 / 8);
    EXPECT_NEAR(std::log2(coarse / fine), c.order, 0.15);
  }
}

TEST(Stepper, StepsLandOnTheFrameTime) {
  struct landing_case {
    double integration_step;
    int32_t steps;
  };
  // Frame step 0.02: half of it takes two steps; slightly more than half
  // splits the frame into equal halves; 0.008 leaves 1.5 steps after the
  // first, taken as 0.006 and a step that lands; the 1 % rule stretches
  // 0.0199 to the frame.
  for (const landing_case c : {landing_case{0.01, 2}, landing_case{0.0101, 2},
                               landing_case{0.008, 3}, landing_case{0.0199, 1}}) {
    SCOPED_TRACE(c.integration_step);
    oscillators world(1, 0, false);
    world.settings_.frame_step = 0.02;
    world.settings_.integration_step = c.integration_step;
    world.run_frames(1);
    EXPECT_EQ(world.steps, c.steps);
    EXPECT_EQ(world.the_stepper.time, 0.02);
    EXPECT_EQ(world.now, 0.02);  // the frame ends with an evaluation at its time
  }
}

// A step starts from the state and time of the frame's last evaluation: when
// that evaluation may stand and no impulse moved the state beyond round-off,
// its rates are the first stage's, and the motion is the same to the last bit.
TEST(Stepper, FrameEndRatesStartTheNextStepWhenNothingMovedTheState) {
  struct reuse_case {
    int32_t integrator;
    bool repeatable;
    impact_outcome impacts;
    double impulse;
    int32_t evaluations_per_frame;
  };
  for (const reuse_case c :
       {reuse_case{3, false, impacts_none, 0.0, 6}, reuse_case{3, true, impacts_none, 0.0, 5},
        reuse_case{3, true, impacts_zero, 0.0, 5}, reuse_case{3, true, impacts_resolved, 1e-17, 5},
        reuse_case{0, false, impacts_none, 0.0, 2}, reuse_case{0, true, impacts_zero, 0.0, 1},
        reuse_case{0, true, impacts_resolved, -1e-16, 1}}) {
    SCOPED_TRACE(c.integrator * 10 + (c.repeatable ? 1 : 0));
    oscillators world(2, c.integrator, false), reference(2, c.integrator, false);
    world.modes[1] = reference.modes[1] = 1;
    world.repeatable = c.repeatable;
    world.impacts = c.impacts;
    world.impulse = c.impulse;
    for (oscillators* w : {&world, &reference}) {
      w->settings_.frame_step = w->settings_.integration_step = 0.0625;
      w->run_frames(1);
    }
    const int32_t before = world.evaluations;
    world.run_frame(2);
    world.run_frame(3);
    reference.run_frame(2);
    reference.run_frame(3);
    EXPECT_EQ(world.evaluations - before, 2 * c.evaluations_per_frame);
    for (int32_t b = 0; b < 2; ++b) {
      for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(world.the_stepper.state_of(world.the_stepper.current, b)[k],
                  reference.the_stepper.state_of(reference.the_stepper.current, b)[k]);
      }
    }
  }
}

// Steps cut into parts while the body turns fast: the number of parts
// changes from frame to frame, and the frame's last evaluation takes the
// size of the next frame's first step, so that it stands for that step's
// first stage. The motion is that of evaluating every step's start afresh.
TEST(Stepper, FrameEndRatesStandForTheNextFramesFirstStepWhenStepsAreCut) {
  oscillators world(1, 3, false), reference(1, 3, false);
  world.repeatable = true;
  std::vector<int32_t> parts;
  for (oscillators* w : {&world, &reference}) {
    w->feedback = 1.0;
    w->settings_.frame_step = w->settings_.integration_step = 0.5;
    w->run_frames(0);
    for (int32_t n = 1; n <= 4; ++n) {
      const int32_t before = w->steps;
      w->run_frame(n);
      if (w == &world) parts.push_back(w->steps - before);
    }
  }
  EXPECT_EQ(parts, (std::vector<int32_t>{1, 5, 6, 6}));
  EXPECT_EQ(world.evaluations, 1 + 5 * world.steps);  // frame 0 and 5 a step
  EXPECT_EQ(reference.evaluations, 1 + 5 * world.steps + 4);
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(world.the_stepper.state_of(world.the_stepper.current, 0)[k],
              reference.the_stepper.state_of(reference.the_stepper.current, 0)[k]);
  }
}

// An impulse that moves the state beyond round-off is applied, and the step
// that follows evaluates its new state.
TEST(Stepper, ImpulsesAboveRoundOffMoveTheStateAndAreEvaluated) {
  oscillators world(1, 3, false), reference(1, 3, false);
  for (oscillators* w : {&world, &reference}) {
    w->repeatable = true;
    w->settings_.frame_step = w->settings_.integration_step = 0.0625;
    w->run_frames(1);
  }
  world.impacts = impacts_resolved;
  world.impulse = 0.5;
  const int32_t evaluations = world.evaluations;
  world.run_frame(2);
  reference.run_frame(2);
  EXPECT_EQ(world.evaluations - evaluations, 6);
  // The velocity is 0.5 higher through the step (the spring changes that
  // by a few parts in a thousand).
  EXPECT_NEAR(world.position() - reference.position(), 0.5 * 0.0625, 1e-4);
  // An impulse that is not a number is no round-off: it reaches the state,
  // where the driver refuses it.
  world.impulse = std::nan("");
  world.run_frame(3);
  EXPECT_TRUE(std::isnan(world.position()));
}

TEST(Stepper, RemainderOfOneAndAHalfStepsIsSplitInHalves) {
  oscillators world(1, 0, false);
  world.settings_.integration_step = 0.02;
  world.the_stepper.time = 0.0;
  EXPECT_FALSE(world.the_stepper.choose_step(0.03));
  EXPECT_DOUBLE_EQ(world.the_stepper.step, 0.015);
  world.the_stepper.time = 0.015;
  EXPECT_TRUE(world.the_stepper.choose_step(0.03));
  EXPECT_DOUBLE_EQ(world.the_stepper.step, 0.015);
}

TEST(Stepper, VariableStepRejectsLargeErrorsAndGrowsAfterExactSteps) {
  oscillators world(1, 3, true);
  world_settings& s = world.settings_;
  s.integration_step = 0.02;
  s.integration_tolerance = 0.01;
  stepper& st = world.the_stepper;

  st.step = st.next_step = 0.02;
  st.step_error = 0.001;  // at 0.1 x the tolerance: rejected
  EXPECT_FALSE(st.accept_step());
  EXPECT_DOUBLE_EQ(st.step, 0.01);
  EXPECT_DOUBLE_EQ(st.next_step, 0.01);

  st.step_error = 0.0;
  EXPECT_TRUE(st.accept_step());
  EXPECT_DOUBLE_EQ(st.next_step, 0.02);
  st.next_step = 0.04;  // more than the integration step: the choice caps it
  st.time = 0.0;
  st.choose_step(1.0);
  EXPECT_DOUBLE_EQ(st.step, 0.02);
}

TEST(Stepper, StepTooSmallRaises2135OnlyOnce) {
  oscillators world(1, 3, true);
  world.settings_.integration_step = 0.02;
  world.settings_.accuracy_warnings = 1;
  stepper& st = world.the_stepper;
  raise_error(raise_rearm);
  auto reject_tiny_step = [&] {
    st.step = 1.5e-6;
    st.step_error = 1.0;
    return guarded([&] { return st.accept_step() ? 1 : 0; },
                   [] { return raise_error(raise_query); });
  };
  EXPECT_EQ(reject_tiny_step(), code_step_too_small);
  raise_error(raise_clear);
  EXPECT_EQ(reject_tiny_step(), 0);  // halving goes on
  raise_error(raise_rearm);
}

// With a variable step, every accepted step's true local error (against the
// exact motion from the step's start) stays about within the acceptance
// threshold, a tenth of the integration tolerance, and no step is cut far
// below what that needs. Step doubling takes the whole difference of the two
// half steps from the full step as the error; Kutta-Merson a fifth of the
// difference between its result and its last stage's state, which follows
// the local error of a linear system such as this one.
TEST(Stepper, VariableStepsKeepAcceptedStepsWithinTolerance) {
  struct error_case {
    int32_t integrator;
    double frame_step;
    double integration_step;
    double smallest_step;  // at least
  };
  for (const error_case c : {error_case{0, 0.1, 0.101, 1e-3}, error_case{3, 1.0, 1.0, 0.1}}) {
    SCOPED_TRACE(c.integrator);
    oscillators world(1, c.integrator, true);
    world_settings& s = world.settings_;
    s.frame_step = c.frame_step;
    s.integration_step = c.integration_step;
    s.integration_tolerance = 1e-4;
    stepper& st = world.the_stepper;
    st.start(0.0);
    st.step_to(0.0, 0.0, true);
    double worst = 0.0, smallest = c.integration_step;
    for (int32_t n = 1; n <= 3; ++n) {
      while (st.time < c.frame_step * n) {
        const double* before = st.state_of(st.current, 0);
        const double x0 = before[0], v0 = before[3];
        st.step_to(c.frame_step * (n - 1), c.frame_step * n, false);
        const double h = st.step;
        const double exact = x0 * std::cos(h) + v0 * std::sin(h);
        worst = std::fmax(worst, std::fabs(world.position() - exact));
        smallest = std::fmin(smallest, h);
      }
    }
    EXPECT_LT(worst, 1.2 * 0.1 * s.integration_tolerance);
    EXPECT_GT(smallest, c.smallest_step);
  }
}

TEST(Stepper, PrescribedBodiesKeepTheirMotionAndAreNotEstimated) {
  oscillators world(2, 3, true);
  world.modes[1] = 1;
  world.settings_.frame_step = 0.1;
  world.settings_.integration_step = 0.101;
  world.run_frames(2);
  EXPECT_NEAR(world.the_stepper.state_of(world.the_stepper.current, 1)[0], 2.2, 1e-12);
  EXPECT_NEAR(world.position(), std::cos(0.2), 1e-6);
  // The prescribed body's records differ between slots; the estimate ignores it.
  double* a = world.the_stepper.state_of(0, 1);
  double* b = world.the_stepper.state_of(1, 1);
  a[0] = 0.0;
  b[0] = 5.0;
  for (int k = 0; k < 6; ++k) world.the_stepper.state_of(0, 0)[k] = world.the_stepper.state_of(1, 0)[k];
  world.the_stepper.estimate_error(0, 1, 0.0, 0.0);
  EXPECT_EQ(world.the_stepper.step_error, 0.0);
}

TEST(Stepper, EvaluationStampWrapsAt210000000) {
  oscillators world(1, 3, false);
  world.settings_.evaluation_stamp = 210000000;
  world.the_stepper.load_slot(0);
  EXPECT_EQ(world.settings_.evaluation_stamp, 0);
  world.the_stepper.load_slot(0);
  EXPECT_EQ(world.settings_.evaluation_stamp, 1);
}

TEST(Stepper, LimitWarningsNameTheFirstBodyOverALimit) {
  oscillators world(2, 0, false);
  world_settings& s = world.settings_;
  s.accuracy_warnings = 1;
  s.velocity_limit = 10.0;
  s.acceleration_limit = 10.0;
  stepper& st = world.the_stepper;
  for (int32_t b = 0; b < 2; ++b) {
    for (int k = 0; k < 6; ++k) st.state_of(0, b)[k] = 0.0;
    for (int k = 0; k < 3; ++k) st.derivative_of(0, b)[k] = 0.0;
  }
  post_warning(warning_clear);
  st.derivative_of(0, 0)[0] = 10.0;  // at the limit: not above it
  st.state_of(0, 1)[5] = 10.5;       // angle rate x radius 1 above it
  st.check_limits(0, false);
  const warning_record w = *post_warning(code_none);
  EXPECT_EQ(w.code, code_velocity);
  EXPECT_EQ(w.first_index, 101);
  post_warning(warning_clear);
  s.variable_step = 1;  // no limit checks with a variable step
  st.check_limits(0, false);
  EXPECT_EQ(post_warning(code_none)->code, 0);
}

// A body at rest whose acceleration spikes at the instant the last
// Kutta-Merson step of a frame starts: the limit check of that step sees the
// spike (it reads the accelerations of the state the step started from), and
// so the frame warns.
TEST(Stepper, LimitWarningsReadTheAccelerationsOfTheStepsStart) {
  class spike : public oscillators {
   public:
    spike() : oscillators(1, 3, false) {}
    void acceleration(size_t, double* a) override {
      a[0] = a[1] = a[2] = std::fabs(now - 0.09) < 1e-9 ? 100.0 : 0.0;
    }
  } world;
  world_settings& s = world.settings_;
  s.frame_step = 0.1;
  s.integration_step = 0.01;
  s.accuracy_warnings = 1;
  s.velocity_limit = 1e9;
  s.acceleration_limit = 50.0;
  post_warning(warning_clear);
  world.run_frames(1);
  const warning_record w = *post_warning(code_none);
  EXPECT_EQ(w.code, code_acceleration);
  EXPECT_EQ(w.first_index, 100);
}

}  // namespace
