// Formulas of a world read its bodies, points and constraints.
#include "objects/object_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "constraint_records.h"
#include "engine_world_fixture.h"
#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"

namespace qleng {
namespace {

using ObjectAnswers = engine_world;

TEST_F(ObjectAnswers, FormulasReadBodiesPointsAndConstraints) {
  const struct {
    const char* formula;
    double value;
  } rows[] = {
      {"body[2].p.x", 2},           {"body[1].mass", 1},         {"body[2].staticfric", 0.6},
      {"body[2].radius", 0.5},      {"body[2].width", 1},        {"body[999].mass", 1e200},
      {"point[14].p.x", 2.5},       {"point[14].offset.x", 0.5}, {"point[14].body.mass", 1},
      {"constraint[70].length", 2}, {"body[2].cofm.p.x", 2},     {"constraint[70].p2.p.x", 2},
  };
  std::string text = two_bodies() + constraint_record(70, -1, {11, 12}, {{1, 0, 0, "1"}});
  int32_t id = 80;
  for (const auto& r : rows)
    text += constraint_record(id++, -1, {11, 12}, {{0, 0, 0, std::string("\"") + r.formula + "\""}});
  ASSERT_EQ(read_and_link(text), 0);
  id = 80;
  for (const auto& r : rows) {
    drive* d = object<constraint>(id++)->drives[0];
    EXPECT_DOUBLE_EQ(formula_now(d->target), r.value) << r.formula;
  }
}

TEST_F(ObjectAnswers, BodyFallsAtGInTheGravityGroup) {
  // the program's gravity: the ground with every body, the force on "self"
  std::string text = two_bodies() + "30 1800  2 9  3 0  0 0 0 0  0\n-1\n" +
                     constraint_record(40, 0, {}, {{0, 0, 1, "\"-self.mass*9.81\""}}, 30);
  ASSERT_EQ(read_and_link(text), 0);
  auto* gravity = object<constraint>(40);
  auto* body = object<body_base>(2);
  body->mass_value.set_constant(3);
  double y = 0, vy = 0, h = 1e-3;
  for (int step = 0; step < 1000; ++step) {
    body->set_state(body_state{{2, y, 0}, {0, vy, 0}});
    for (int32_t i = 0; i < gravity->point_count(); ++i) gravity->apply_results(i, 0);
    double ay = body->acceleration().y;
    ASSERT_NEAR(ay, -9.81, 1e-12);
    y += h * vy + 0.5 * h * h * ay;
    vy += h * ay;
  }
  EXPECT_NEAR(y, -0.5 * 9.81, 1e-9);  // after one second
}

// The model keeps a plain body's position and velocity where formulas read
// them in place, the same as the body answers them; a body moved by its
// position formulas keeps its velocity apart and answers none.
TEST_F(ObjectAnswers, ModelKeepsPlainBodiesStatesInPlace) {
  ASSERT_EQ(read_and_link(two_bodies()), 0);
  auto* body = object<body_base>(2);
  body->set_state(body_state{{2, 3, 0.5}, {4, 5, 6}});
  const double* kept = model().body_states(2);
  ASSERT_NE(kept, nullptr);
  for (int32_t which = 0; which < body_states_in_place; ++which) {
    double answered[3];
    model().objects->body_state(model().body(2), which, answered);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(kept[3 * which + i], answered[i]) << which << i;
  }
  body->motion_mode = 1;
  EXPECT_EQ(model().body_states(2), nullptr);
}

// A prepared run lists what body_states answers for each body number in the
// formula world's directory, where formulas read it without a call; undoing
// the preparation empties it.
TEST_F(ObjectAnswers, PreparedRunListsBodyStatesByNumber) {
  ASSERT_EQ(read_and_link(two_bodies()), 0);
  ASSERT_EQ(model().state_directory_count, 3);
  EXPECT_EQ(model().state_directory[0], nullptr);
  for (int32_t number = 1; number <= 2; ++number)
    EXPECT_EQ(model().state_directory[number], model().body_states(number)) << number;
  EXPECT_NE(model().state_directory[2], nullptr);
  model().unprepare_run();
  EXPECT_EQ(model().state_directory_count, 0);
  EXPECT_EQ(model().state_directory, nullptr);
}

// A freed world is no longer the world running formulas read.
TEST_F(ObjectAnswers, AFreedModelIsNoLongerTheFormulaWorld) {
  ASSERT_EQ(read_and_link(two_bodies()), 0);
  ASSERT_EQ(current_formula_world(), &model());
  set_current_model(nullptr);
  free_world(handle);
  handle = new_world();
  EXPECT_EQ(current_formula_world(), nullptr);
}

}  // namespace
}  // namespace qleng
