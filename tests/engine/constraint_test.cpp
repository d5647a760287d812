/*
 * Tests for constraint objects that the `engine_world` fixture reads from text made by
 * `two_bodies` and `constraint_record`, fetched back by id through `object<>`. The tests cover the
 * kind assigned from the reference, points and drives, and the error codes for malformed records.
 * They also cover the handling of single-point records, and the separations, forces and
 * accelerations of a line drive after a stored solver result. Contacts made with
 * `new_engine_object(1302)` are checked for friction-drive reuse, gap measurement per contact
 * type, and agreement of their own answers with the general drive walks. Objects made outside the
 * text are released by the test that made them.
 */
#include "objects/constraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/engine_codes.h"
#include "constraint_records.h"
#include "engine_world_fixture.h"
#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/drive.h"
#include "objects/engine_registry.h"
#include "objects/point.h"
#include "objects/point_coupling.h"

namespace qleng {

namespace {

using Constraints = engine_world;

// Each row gives a reference, point ids, drives as (kind, sub_kind, component[, target]) and the
// kind the reader must assign. For example, one drive {1, 0, 0} is expected to give 14 against
// reference -1 but 5 against reference 1.
TEST_F(Constraints, KindsFromReferenceDrivesAndPoints) {
  const struct {
    int32_t reference;
    std::vector<int32_t> points;
    std::vector<drive_spec> drives;
    int32_t kind;
  } rows[] = {
      {-1, {11, 12}, {{0, 0, 0}}, 2},
      {-1, {11, 12}, {{1, 0, 0}}, 14},
      {-1, {11, 12}, {{1, 1, 0}}, 13},
      {-1, {11, 12}, {{1, 2, 0}}, 12},
      {-1, {11, 12}, {{2, 0, 0}}, 15},
      {-1, {11, 12}, {{3, 0, 0}}, 16},
      {1, {11, 12}, {{1, 0, 0}}, 5},
      {1, {11, 12}, {{1, 0, 1}}, 6},
      {0, {11, 12}, {{1, 0, 2}}, 17},
      {0, {11, 12}, {{2, 0, 2}}, 18},
      {0, {11, 12}, {{3, 0, 2}}, 19},
      {-1, {11, 12, 14}, {{1, 0, 0}}, 11},
      {0, {11, 12}, {{0, 0, 0}, {1, 0, 1}}, 3},
      {0, {11, 12}, {{1, 0, 1}, {1, 0, 0}}, 20},
      {0, {11, 12}, {{1, 0, 0}, {1, 0, 1}}, 20},
      {0, {11, 12}, {{1, 0, 1}, {1, 0, 2}}, 8},
      {0, {11, 12}, {{1, 0, 0}, {1, 0, 2}}, 7},
      {0, {11, 12}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 4},
      {0, {11, 12}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 2}}, 21},
      {0, {11, 12}, {{2, 0, 0}, {1, 0, 1}, {1, 0, 2}}, 23},
      {0, {11, 12}, {{3, 0, 0}, {1, 0, 1}, {1, 0, 2}}, 24},
      {0, {11, 12}, {{1, 0, 0, "0.1"}, {1, 0, 1}, {1, 0, 2}}, 22},
      {0, {11, 12}, {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}}, 25},
      {0, {11, 12}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 10},
  };
  // Ids run from 100 in row order, so the check loop resets `id` to walk the same sequence; its
  // message prints `id - 1` because `id` was already advanced.
  int32_t id = 100;
  std::string text = two_bodies();
  for (const auto& r : rows) text += constraint_record(id++, r.reference, r.points, r.drives);
  // All rows are read as one text, so an error in any record stops the whole test here.
  ASSERT_EQ(read_and_link(text), 0);
  id = 100;
  for (const auto& r : rows) {
    auto* c = object<constraint>(id++);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, r.kind) << "constraint " << id - 1;
  }
  // the weld joined the two bodies
  EXPECT_TRUE(body_base::same_rigid_group(object<body_base>(1), object<body_base>(2)));
  // The kinds come from the table: 25 is three value drives and 14 is one line drive against
  // reference -1.
  EXPECT_TRUE(constraint::is_force_kind(25));
  EXPECT_FALSE(constraint::is_force_kind(14));
  EXPECT_TRUE(constraint::is_frame_kind(14));
}

// Each row appends one bad record (always id 50) to the two bodies and names the code
// `read_and_link` must return. Reference 9 and group 77 name no body, point 99 is never defined,
// and component 7 or a mixed pair of drives gives no kind.
TEST_F(Constraints, RecordAndLinkErrors) {
  // Sixteen points, or sixteen drives, are expected to exceed what a record may link.
  std::vector<int32_t> sixteen(16, 11);
  std::vector<drive_spec> sixteen_drives(16, drive_spec{0, 0, 0});
  const struct {
    std::string record;
    int32_t code;
  } rows[] = {
      {constraint_record(50, -1, sixteen, {{0, 0, 0}}), code_too_many_links},
      {constraint_record(50, -1, {11, 12}, sixteen_drives), code_too_many_links},
      {constraint_record(50, 9, {11, 12}, {{1, 0, 0}}), code_constraint_body},
      {constraint_record(50, -1, {11, 12}, {{1, 0, 0}}, 77), code_constraint_body},
      {constraint_record(50, -1, {11, 99}, {{1, 0, 0}}), code_constraint_points},
      {constraint_record(50, 0, {11, 12}, {{1, 0, 0}, {2, 0, 0}}), code_constraint_kind},
      {constraint_record(50, 0, {11, 12}, {{1, 0, 7}}), code_constraint_kind},
  };
  for (const auto& r : rows) {
    // A fresh world per row keeps objects from an earlier row, all with id 50, from clashing with
    // the next.
    TearDown();
    SetUp();
    EXPECT_EQ(read_and_link(two_bodies() + r.record), r.code) << r.record;
  }
}

// A lone point with drive kind 0 is kept with the ground (id 0) put in front of it. With drive
// kind 1 the record is dropped, so id 61 finds nothing.
TEST_F(Constraints, SinglePointGetsTheGroundOrIsDropped) {
  std::string text = two_bodies() + constraint_record(60, -1, {12}, {{0, 0, 0}}) +
                     constraint_record(61, -1, {12}, {{1, 0, 0}});
  ASSERT_EQ(read_and_link(text), 0);
  auto* kept = object<constraint>(60);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->point_id_count, 2);
  EXPECT_EQ(kept->point_ids[0], 0);
  EXPECT_EQ(kept->point_ids[1], 12);
  EXPECT_EQ(kept->drive_count, 1);
  EXPECT_EQ(object<constraint>(61), nullptr);
  body_base *a, *b;
  // Pair index 5 lies past the only pair; both bodies are then expected to come back as the
  // ground.
  kept->points_of(5, a, b);
  EXPECT_EQ(a, model().ground);
  EXPECT_EQ(b, model().ground);
}

// Centres 11 and 12 sit at x = 0 and x = 2, so the one pair separates by 2.
TEST_F(Constraints, SeparationsAndForcesOfALine) {
  std::string text = two_bodies() + constraint_record(70, -1, {11, 12}, {{1, 0, 0, "1.5"}});
  ASSERT_EQ(read_and_link(text), 0);
  auto* c = object<constraint>(70);
  vec3 s = c->total_separation();
  EXPECT_DOUBLE_EQ(s.x, 2);
  EXPECT_EQ(c->separation(3).x, 0);  // past the last pair
  // the solver's force along the line pulls body 2 towards body 1
  c->drives[0]->store_result(1, -4);
  vec3 on_b = c->force_on(2), on_a = c->force_on(1);
  EXPECT_DOUBLE_EQ(on_b.x, -4);
  EXPECT_DOUBLE_EQ(on_a.x, 4);
  EXPECT_EQ(c->force_on(9).x, 0);
  EXPECT_DOUBLE_EQ(c->force_between(1, 2).x, -4);
  EXPECT_EQ(c->force_between(9, 2).x, 0);
  // Both bodies have mass 1, so the applied accelerations equal the forces, ±4.
  c->apply_results(0, 1);
  EXPECT_DOUBLE_EQ(object<body_base>(2)->acceleration().x, -4);
  EXPECT_DOUBLE_EQ(object<body_base>(1)->acceleration().x, 4);
  EXPECT_DOUBLE_EQ(c->radius(), 0.5);
  double b[4];
  c->box_of_points(b);
  EXPECT_EQ(b[box_max_x], 2);
  EXPECT_EQ(b[box_min_x], 0);
}

// A contact read from a description has no previous contact: its own
// friction drive ends its chain.
TEST_F(Constraints, ReadContactEndsItsOwnChain) {
  // Replacing the 6-character " 1310 " with " 1302 " turns the constraint record into a contact
  // record of the same layout. `find` hits the type field, since the id 80 precedes it.
  std::string record = constraint_record(80, -1, {11, 12}, {{drive_position, drive_at_least, 0}, {drive_velocity, drive_friction, 1}});
  record.replace(record.find(" 1310 "), 6, " 1302 ");
  ASSERT_EQ(read_and_link(two_bodies() + record), 0);
  auto* c = object<constraint>(80);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->drive_count, 2);
  EXPECT_EQ(c->chain_end_drive(), c->drives[1]);
}

// A fresh contact starts with two drives, the first targeting -0.3 times the constraint tolerance.
TEST_F(Constraints, ContactsOfFrictionlessBodiesHaveNoFrictionDrive) {
  ASSERT_EQ(read_and_link(two_bodies()), 0);
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  auto* c = static_cast<constraint*>(new_engine_object(1302));
  EXPECT_EQ(c->type_code(), 1302);
  EXPECT_EQ(c->drive_count, 2);
  EXPECT_DOUBLE_EQ(formula_now(c->drives[0]->target), -0.3 * model().settings.constraint_tolerance);
  b->static_friction.set_constant(0);
  b->kinetic_friction.set_constant(0);
  // With both friction coefficients of body b at zero, setup leaves only the first drive, and the
  // friction force is zero.
  c->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  EXPECT_EQ(c->drive_count, 1);
  EXPECT_EQ(c->friction_force(0).x, 0);
  EXPECT_EQ(c->friction_force(0).y, 0);
  // the two circles of radius 0.5 are 2 apart: a gap of 1
  EXPECT_DOUBLE_EQ(c->separation(0).x, 1);
  // The circles' surfaces face each other at x = 0.5 and 1.5, so the contact point is their
  // midpoint, x = 1.
  vec2 p = c->contact_point();
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_EQ(c->chain_end_drive(), nullptr);
  // Made again between bodies with friction, the contact has its friction
  // drive back, clean, and its chain ends there.
  drive* set_aside = c->drives[1];
  ASSERT_NE(set_aside, nullptr);
  set_aside->force = 3;
  set_aside->solved = 1;
  b->static_friction.set_constant(0.5);
  c->reset(1302);
  c->setup_contact(a, b, 0, 0, nullptr, nullptr, contact_circles);
  ASSERT_EQ(c->drive_count, 2);
  EXPECT_EQ(c->drives[1], set_aside);
  EXPECT_EQ(c->drives[1]->solved, 0);
  EXPECT_EQ(c->drives[1]->force, 0.0);
  EXPECT_EQ(c->drives[1]->sub_kind, drive_friction);
  EXPECT_EQ(c->chain_end_drive(), c->drives[1]);
  // Made outside the world text, the contact must be released here.
  release_engine_object(c);
}

}  // namespace
}  // namespace qleng

namespace qleng {
namespace {

// Couplings are checked on body 2 (mass 1, moment 0.5) and body 1. The line with itself gives
// 1/mass = 1, and the angle with itself gives 1/moment = 2.
TEST_F(Constraints, CouplingThroughOneBody) {
  std::string text = two_bodies() + constraint_record(90, -1, {11, 12}, {{1, 0, 0}}) +
                     constraint_record(91, 0, {11, 12}, {{1, 0, 2}}) +
                     constraint_record(92, 0, {11, 14}, {{1, 0, 1}});
  ASSERT_EQ(read_and_link(text), 0);
  drive& line = *object<constraint>(90)->drives[0];
  drive& angle = *object<constraint>(91)->drives[0];
  drive& across = *object<constraint>(92)->drives[0];  // y at 0.5 m from the second body's centre
  auto* first = object<body_base>(1);
  auto* second = object<body_base>(2);  // mass 1, moment 0.5
  EXPECT_DOUBLE_EQ(point_coupling(line, 0, line, 0, *second), 1);
  // on neither drive's first side: negated twice
  EXPECT_DOUBLE_EQ(point_coupling(angle, 0, angle, 0, *second), 2);
  EXPECT_DOUBLE_EQ(point_coupling(angle, 0, angle, 0, *first), 2);
  // a force across the lever turns the body: lever 0.5 over moment 0.5,
  // both drives on their second side, either way round
  EXPECT_DOUBLE_EQ(point_coupling(across, 0, angle, 0, *second), 1);
  EXPECT_DOUBLE_EQ(point_coupling(angle, 0, across, 0, *second), 1);
}

}  // namespace
}  // namespace qleng

namespace qleng {
namespace {

// A contact's own answers for its limit deviation, its engaged drives, its
// steadiness and its links' place match the general walks over its drives,
// which count `counted` drives of classes 0 to 4.
void expect_contact_paths_as_general(constraint& c, int32_t counted) {
  // `deviation` starts at -1 so that a value left unwritten by `drive_limits` still shows up as a
  // mismatch.
  double deviation = -1, rate = 0;
  c.drive_limits(0.01, deviation, rate);
  EXPECT_EQ(c.limit_deviation(), deviation) << "contact type " << c.contact_kind;
  EXPECT_EQ(c.classify(0, 4, false) > 0, counted > 0);
  EXPECT_EQ(c.classifies_none_up_to_4(), c.classify(0, 4, false) == 0);
  EXPECT_TRUE(c.engages_steadily());
  drive* const* engaged = nullptr;
  const int32_t count = c.engaged_drives(engaged);
  EXPECT_EQ(count, counted > 0 ? c.drive_count : 0);
  // The loop runs to `n == count` to check that the index just past the engaged drives gives
  // nullptr from `drive_in_range` too.
  for (int32_t n = 0; n <= count; ++n)
    EXPECT_EQ(n < count ? engaged[n] : nullptr, c.drive_in_range(INT32_MIN, INT32_MAX, true, n));
}

// Body 5 is the square outline of record 20; its state is set to a default `body_state`. The
// circle is body 2 from `two_bodies`.
TEST_F(Constraints, ContactTypesMeasureTheirGaps) {
  // a unit square (body 5) at the origin and the circle of radius 0.5 (body 2)
  // at (2, 0): the gap between them is 1
  std::string text = two_bodies() +
                     "20 1701  2 10  2 4  -0.5 -0.5  0.5 -0.5  0.5 0.5  -0.5 0.5\n-1\n"
                     "5 1201  2 5  0 0  2 3  20 0 0\n"
                     "  1200  2 24  0 0 0  0 0 0  1 1  0 0  0.5 0.5 0 0  0 0 0  0  0 0 0\n-1\n";
  ASSERT_EQ(read_and_link(text), 0);
  auto* square = object<body_base>(5);
  auto* circle = object<body_base>(2);
  square->set_state(body_state{});
  // Each row's seven geometry values feed `setup_contact` for that contact type; the expected gaps
  // are written as the arithmetic of those values.
  const double surfaces[7] = {0.5, 0, 1.5, 0, 0.25, 0, 0};
  const double offsets[7] = {0.5, 0, 1.5, 0, 0.3, 0.1, 0};
  const double edge[7] = {0.5, -0.5, 0.5, 0.5, 1.5, 0, 0.2};
  const double frame[7] = {0.5, 0, 1.5, 0, 0, 1, 0};
  const double on_circle[7] = {1.5, 0, 0, 0, 0, 0, 0};
  const struct {
    int32_t type;
    body_base *a, *b;
    int32_t i, j;
    const double* geometry;
    double gap;
  } rows[] = {
      {contact_outer_value, square, circle, 0, 0, surfaces, 1 - 0.25},
      {contact_inner_value, square, circle, 0, 0, surfaces, 0.25 - 1},
      {contact_inner_offsets, square, circle, 0, 0, offsets, 0.3 - 1 - 0.1},
      {contact_offset_circles, square, circle, 0, 0, offsets, 1 - 0.1 - 0.3},
      {contact_edge_value, square, circle, 0, 0, edge, 1 - 0.2},
      {contact_circle_edge, square, circle, 1, 0, nullptr, 1},
      {contact_vertex, circle, square, 0, 1, nullptr, std::sqrt(2.5) - 0.5},
      {contact_edge, square, circle, 1, 0, on_circle, 1},
      {contact_frame, square, circle, 0, 0, frame, 0},
  };
  for (const auto& r : rows) {
    // Each row uses its own contact, released after the checks, so no drives or pair carry over to
    // the next type.
    auto* c = static_cast<constraint*>(new_engine_object(1302));
    c->setup_contact(r.a, r.b, r.i, r.j, r.geometry, nullptr, r.type);
    EXPECT_EQ(c->embedded_pair.mode, r.type);
    EXPECT_NEAR(c->separation(0).x, r.gap, 1e-12) << "contact type " << r.type;
    expect_contact_paths_as_general(*c, 1);
    release_engine_object(c);
  }
  // A contact of a body with itself joins one rigid group: no drive counts.
  auto* self = static_cast<constraint*>(new_engine_object(1302));
  self->setup_contact(circle, circle, 0, 0, nullptr, nullptr, contact_circles);
  expect_contact_paths_as_general(*self, 0);
  release_engine_object(self);
}

}  // namespace
}  // namespace qleng
