#include "objects/drive.h"

#include <gtest/gtest.h>

#include <cmath>

#include "constraint_records.h"
#include "engine_world_fixture.h"
#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/engine_registry.h"

namespace qleng {
namespace {

class Drives : public engine_world {
 protected:
  // Reads the two bodies with one constraint (id 70) and answers its first drive.
  drive& with(int32_t reference, const drive_spec& spec) {
    EXPECT_EQ(read_and_link(two_bodies() + constraint_record(70, reference, {11, 12}, {spec})), 0);
    world_settings& s = model().settings;
    s.variable_step = 0;
    s.current_step = 0.01;
    s.constraint_tolerance = 0.05;
    return *object<constraint>(70)->drives[0];
  }
  void place_second(const vec3& pose, const vec3& velocity) {
    object<body_base>(2)->set_state(body_state{pose, velocity});
  }
};

TEST_F(Drives, AngularPositionErrorWrapsIntoOneTurn) {
  drive& d = with(0, {1, 0, 2});
  place_second({2, 0, 3.5}, {0, 0, 0});
  double companion;
  double result = d.right_hand_side(1, companion, 0);
  double g = model().settings.stage_factor, h = 0.01;
  EXPECT_NEAR(result / (g * g / (h * h)), 0 - 3.5 + 6.283185307179586, 1e-9);
  EXPECT_EQ(companion, 1);
}

// A position equality of a constant target at a step's start: its
// acceleration error plus g^2/h^2 times its position error and 1.4 g/h times
// its rate error, the feedback kept for the later stages; with a variable
// step no feedback.
TEST_F(Drives, AConstantPositionEqualityFeedsBackItsErrors) {
  drive& d = with(0, {1, 0, 0, "0.5"});
  place_second({1.5, 0, 0}, {0.3, 0, 0});
  world_settings& s = model().settings;
  const double g = s.stage_factor, h = 0.01;
  const double ea = -d.owner->total_separation_acceleration().x;
  const double feedback = g * g / (h * h) * (0.5 - 1.5) + 1.4 * g / h * (0 - 0.3);
  double companion = 0;
  EXPECT_NEAR(d.right_hand_side(1, companion, 0), ea + feedback, 1e-9 * std::fabs(feedback));
  EXPECT_NEAR(d.working[drive::held_feedback], feedback, 1e-9 * std::fabs(feedback));
  EXPECT_EQ(companion, 1);
  s.variable_step = 1;
  EXPECT_EQ(d.right_hand_side(1, companion, 0), ea);
  EXPECT_EQ(d.working[drive::held_feedback], 0);
}

TEST_F(Drives, OneSidedLimitEngagesWithinTheWorkingTolerance) {
  drive& d = with(-1, {1, 1, 0});
  place_second({0.5, 0, 0}, {0, 0, 0});
  model().settings.working_tolerance = 0.3;
  EXPECT_FALSE(d.is_engaged());
  model().settings.working_tolerance = 0.6;
  EXPECT_TRUE(d.is_engaged());
  EXPECT_DOUBLE_EQ(d.engage_threshold(), 0.6);
}

// The solver's variables of one class follow the state: a limit counts
// while it is engaged, however often the same state is asked about.
TEST_F(Drives, DrivesInRangeFollowTheState) {
  // a distance of at least 1.5 along the line, and a held relative angle
  ASSERT_EQ(read_and_link(two_bodies() + constraint_record(70, -1, {11, 12}, {{1, 1, 0, "1.5"}, {1, 0, 2}})), 0);
  model().settings.working_tolerance = 0.1;
  constraint& c = *object<constraint>(70);
  drive* limit = c.drives[0];
  drive* held = c.drives[1];
  const vec3 start = object<body_base>(2)->centre_pose();
  EXPECT_EQ(c.drive_in_range(drive_equal, drive_equal, true, 0), held);
  EXPECT_EQ(c.drive_in_range(drive_equal, drive_equal, true, 1), nullptr);
  EXPECT_EQ(c.drive_in_range(drive_at_least, drive_at_least, true, 0), nullptr);
  EXPECT_EQ(c.drive_in_range(drive_equal, drive_at_least, false, 0), limit);
  place_second({1.55, start.y, 0}, {0, 0, 0});
  EXPECT_EQ(c.drive_in_range(drive_at_least, drive_at_least, true, 0), limit);
  EXPECT_EQ(c.drive_in_range(drive_equal, drive_equal, true, 0), held);
  place_second({2, start.y, 0}, {0, 0, 0});
  EXPECT_EQ(c.drive_in_range(drive_at_least, drive_at_least, true, 0), nullptr);
}

TEST_F(Drives, ReanchorMovesATargetOnlyBeyondTheTolerance) {
  drive& d = with(-1, {1, 0, 0, "1.0"});
  place_second({1.03, 0, 0}, {0, 0, 0});
  d.reanchor();
  EXPECT_DOUBLE_EQ(formula_now(d.target), 1.0);
  place_second({1.2, 0, 0}, {0, 0, 0});
  d.reanchor();
  EXPECT_DOUBLE_EQ(formula_now(d.target), 1.2);
}

TEST_F(Drives, ImpulseRightHandSides) {
  drive& d = with(-1, {2, 0, 0, "0.5"});
  place_second({2, 0, 0}, {2, 0, 0});  // moving apart at 2
  double companion = 0;
  EXPECT_DOUBLE_EQ(d.right_hand_side(2, companion, 0), 0.5 - 2);
  EXPECT_EQ(companion, 1);

  // a contact's normal drive restitutes with the smaller elasticity
  auto* contact = static_cast<constraint*>(new_engine_object(1302));
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  place_second({2, 0, 0}, {-1, 0, 0});  // closing at 1
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_DOUBLE_EQ(contact->drives[0]->right_hand_side(2, companion, 1), 1.5 * (0 - -1));
  double s, k;
  contact->drives[0]->friction_coefficients(s, k);
  EXPECT_DOUBLE_EQ(s, 0.3);  // static 0.2 and 0.6 raised to the kinetic 0.3
  EXPECT_DOUBLE_EQ(k, 0.3);
  release_engine_object(contact);
}

// A contact's friction coefficients follow a formula of its bodies at each
// request, and the bodies of each setup.
TEST_F(Drives, ContactFrictionFollowsItsBodies) {
  std::string world = two_bodies();
  const std::string second_friction = "0.6 0.3 0.5";  // static, kinetic of body 2
  world.replace(world.find(second_friction), second_friction.size(), "0.6 \"t\" 0.5");
  ASSERT_EQ(read_and_link(world), 0);
  auto* contact = static_cast<constraint*>(new_engine_object(1302));
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  const struct {
    double time, static_coefficient, kinetic;
  } rows[] = {{0.1, 0.2, 0.1}, {0.25, 0.25, 0.25}, {0.1, 0.2, 0.1}};
  for (const auto& r : rows) {
    model().set_time(r.time);
    double s = 0, k = 0;
    contact->drives[1]->friction_coefficients(s, k);
    EXPECT_DOUBLE_EQ(s, r.static_coefficient) << r.time;
    EXPECT_DOUBLE_EQ(k, r.kinetic) << r.time;
  }
  // constant coefficients: the next setup takes the bodies' values anew
  b->kinetic_friction.set_constant(0.3);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  double s = 0, k = 0;
  contact->drives[1]->friction_coefficients(s, k);
  EXPECT_DOUBLE_EQ(k, 0.3);
  a->kinetic_friction.set_constant(0.1);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  contact->drives[1]->friction_coefficients(s, k);
  EXPECT_DOUBLE_EQ(s, 0.2);
  EXPECT_DOUBLE_EQ(k, 0.1);
  release_engine_object(contact);
}

// A contact may overlap by the small tolerance before its normal drive holds
// the bodies apart. With a fixed step, within that overlap it holds them
// where they are instead of pulling them deeper, and beyond it pushes them
// back out; with a variable step it pulls them to the allowed overlap.
TEST_F(Drives, ContactNormalDriveOnlyPushes) {
  ASSERT_EQ(read_and_link(two_bodies()), 0);
  world_settings& s = model().settings;
  s.variable_step = 0;
  s.current_step = 0.01;
  s.small_tolerance = 0.015;
  auto* contact = static_cast<constraint*>(new_engine_object(1302));
  const double g = s.stage_factor, h = s.current_step;
  const struct {
    double x, vx;  // body 2; the circles touch at x = 1
    double expected;
  } rows[] = {
      {0.995, 0, 0},                                   // resting within the overlap
      {0.995, -0.1, 1.4 * g / h * 0.1},                // closing: braked
      {0.995, 0.1, -1.4 * g / h * 0.1},                // parting: no pull from the overlap
      {0.98, 0, 0.4 * g * g / (h * h) * (0.02 - 0.015)},  // deeper than the tolerance
      {1.01, -0.1, 1.4 * g / (0.1 * h) * 0.1},            // apart and closing: braked within a tenth of the step
  };
  auto normal_rhs = [&](double x, double vx) {
    place_second({x, 0, 0}, {vx, 0, 0});
    contact->setup_contact(object<body_base>(1), object<body_base>(2), 0, 0, nullptr, nullptr,
                           contact_circles);
    double companion = 0;
    return contact->drives[0]->right_hand_side(1, companion, 0);
  };
  for (const auto& r : rows) {
    EXPECT_NEAR(normal_rhs(r.x, r.vx), r.expected, 1e-6) << r.x << " " << r.vx;
  }
  s.variable_step = 1;
  EXPECT_NEAR(normal_rhs(0.995, 0), g * g / (h * s.frame_step) * (0.005 - 0.015), 1e-6);
  release_engine_object(contact);
}

// Within the overlap a contact holds its bodies only while they restitute
// (1 plus their least elasticity above 0): it follows a formula of their
// elasticity at each request, and a constant one of each setup.
TEST_F(Drives, ContactNormalHoldsByItsBodiesElasticity) {
  std::string world = two_bodies();
  const std::string second_values = "0.6 0.3 0.5";  // static, kinetic friction and elasticity of body 2
  world.replace(world.find(second_values), second_values.size(), "0.6 0.3 \"t - 2\"");
  ASSERT_EQ(read_and_link(world), 0);
  world_settings& s = model().settings;
  s.variable_step = 0;
  s.current_step = 0.01;
  s.small_tolerance = 0.015;
  const double g = s.stage_factor, h = s.current_step;
  const double pulled = g * g / (h * h) * (0.005 - 0.015);
  auto* contact = static_cast<constraint*>(new_engine_object(1302));
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  place_second({0.995, 0, 0}, {0, 0, 0});
  auto normal_rhs = [&] {
    double companion = 0;
    return contact->drives[0]->right_hand_side(1, companion, 0);
  };
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  const struct {
    double time, expected;
  } rows[] = {{0.25, pulled}, {1.5, 0}, {0.25, pulled}};
  for (const auto& r : rows) {
    model().set_time(r.time);
    EXPECT_NEAR(normal_rhs(), r.expected, 1e-6) << r.time;
  }
  b->elasticity.set_constant(-3);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_NEAR(normal_rhs(), pulled, 1e-6);
  b->elasticity.set_constant(0);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_NEAR(normal_rhs(), 0, 1e-6);
  release_engine_object(contact);
}

// A contact's impulse restitutes by 1 plus its bodies' least elasticity: it
// follows a formula of their elasticity at each request, and a constant one
// of each setup.
TEST_F(Drives, ContactImpulseRestitutesByItsBodiesElasticity) {
  std::string world = two_bodies();
  const std::string second_values = "0.6 0.3 0.5";  // static, kinetic friction and elasticity of body 2
  world.replace(world.find(second_values), second_values.size(), "0.6 0.3 \"t - 2\"");
  ASSERT_EQ(read_and_link(world), 0);
  model().settings.variable_step = 0;
  auto* contact = static_cast<constraint*>(new_engine_object(1302));
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  place_second({1, 0, 0}, {-1, 0, 0});  // touching, closing at 1
  auto impulse_rhs = [&] {
    double companion = 0;
    return contact->drives[0]->right_hand_side(2, companion, 1);
  };
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  const struct {
    double time, restitution;  // body 1's elasticity is 0.5
  } rows[] = {{0.25, 1 - 1.75}, {1.5, 1 - 0.5}, {2.75, 1.5}, {2.3, 1 + (2.3 - 2)}};
  for (const auto& r : rows) {
    model().set_time(r.time);
    EXPECT_DOUBLE_EQ(impulse_rhs(), r.restitution * 1) << r.time;
  }
  b->elasticity.set_constant(-3);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_DOUBLE_EQ(impulse_rhs(), -2.0);
  b->elasticity.set_constant(0.25);
  contact->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_DOUBLE_EQ(impulse_rhs(), 1.25);
  EXPECT_DOUBLE_EQ(impulse_rhs(), 1.25);
  release_engine_object(contact);
}

TEST_F(Drives, TargetsFollowTheirFormulas) {
  const struct {
    int32_t kind;
    double value, rate, accel;
  } rows[] = {{1, 0.75, 1, 0}, {2, 0, 0.75, 1}, {3, 0, 0, 0.75}};
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    drive& d = with(-1, {r.kind, 0, 0, "\"t\""});
    model().set_time(0.75);
    double v = -1, rate = -1, accel = -1;
    d.target_levels(v, rate, accel);
    EXPECT_DOUBLE_EQ(v, r.value) << r.kind;
    EXPECT_DOUBLE_EQ(rate, r.rate) << r.kind;
    EXPECT_DOUBLE_EQ(accel, r.accel) << r.kind;
  }
  // a value drive hands its formula's value on as a force
  TearDown();
  SetUp();
  drive& force = with(-1, {0, 0, 0, "\"t\""});
  model().set_time(2.5);
  double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
  force.results(0, a, b);
  EXPECT_DOUBLE_EQ(a[0], 2.5);
  EXPECT_EQ(b[0], 0);
}

}  // namespace
}  // namespace qleng
