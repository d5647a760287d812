#include "objects/body_base.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/engine_codes.h"
#include "engine_world_fixture.h"
#include "formula/formula_levels.h"
#include "objects/shape_holder.h"

namespace qleng {
namespace {

class Bodies : public engine_world {
 protected:
  void SetUp() override {
    engine_world::SetUp();
    ASSERT_EQ(read_and_link(engine_fixture("bodies.txt")), 0);
  }
  body_base* b(int32_t id) { return object<body_base>(id); }
};

using BodyWorld = engine_world;

TEST_F(Bodies, ReadsEveryBodyRecord) {
  body* poly = object<body>(1);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->type_code(), 1201);
  EXPECT_EQ(poly->motion_mode, 1);  // mode 3 with constant velocities
  EXPECT_EQ(poly->offset_flag, 0);  // offset (0, -0)
  EXPECT_EQ(poly->vertex_count(), 4);  // the repeated row counts once

  auto* circle = object<circle_body>(2);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->type_code(), 1202);
  EXPECT_DOUBLE_EQ(circle->radius, 0.4);
  EXPECT_EQ(circle->offset_flag, 1);
  EXPECT_DOUBLE_EQ(circle->relative_.x, -0.1);
  EXPECT_DOUBLE_EQ(circle->relative_.y, -0.2);
  EXPECT_DOUBLE_EQ(formula_now(circle->charge), 2);

  auto* rect = object<rect_body>(3);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->type_code(), 1203);
  EXPECT_DOUBLE_EQ(rect->half_width(), 1);
  EXPECT_DOUBLE_EQ(rect->half_height(), 0.5);
  EXPECT_DOUBLE_EQ(rect->radius, std::sqrt(1.25));
  vec3 c1 = rect->local_vertex(1);
  EXPECT_EQ(c1.x, -1);
  EXPECT_EQ(c1.y, 0.5);
  for (int32_t i : {4, -1, 7}) {
    vec3 v = rect->local_vertex(i);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
  }
}

TEST_F(Bodies, ClockwiseTableIsReversed) {
  body* poly = object<body>(1);
  EXPECT_EQ(poly->reversed, 1);
  // table rows (0,0) (0,1) (1,1) (1,0): local vertex i is row n - 1 - i
  const double expected[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int32_t i = 0; i < 4; ++i) {
    vec3 v = poly->local_vertex(i);
    EXPECT_EQ(v.x, expected[i][0]) << i;
    EXPECT_EQ(v.y, expected[i][1]) << i;
  }
  ASSERT_EQ(poly->piece_count(), 1);
  EXPECT_EQ(poly->piece(0)->vertex_count(), 4);
}

TEST_F(BodyWorld, MissingBodyBlockIsAReaderError) {
  std::string text = "0\n1 1202  2 4  0.8 0  0 0\n  1500 2 6 0 0 0 0 0 0\n-1\n";
  EXPECT_EQ(read(text), code_missing_part);
}

TEST_F(BodyWorld, MissingVertexTableFailsTheLink) {
  std::string text =
      "0\n4 1201  2 5  0 0  2 3  99 0 0\n"
      "  1200  2 24  0 0 0  0 0 0  1 1  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
  EXPECT_EQ(read_and_link(text), code_object_missing);
}

TEST_F(Bodies, ForcesGiveAccelerationAndTorqueAboutTheCentre) {
  body_base* rect = b(3);  // mass 6, moment 2.5, at (-1, 0)
  rect->set_state(body_state{{-1, 0, 0}, {0, 0, 0}});
  rect->add_force(force_applied, {0, 12, 0}, {0, 0}, 0);  // 1 to the right of the centre
  const vec3& a = rect->acceleration();
  EXPECT_DOUBLE_EQ(a.x, 0);
  EXPECT_DOUBLE_EQ(a.y, 2);
  EXPECT_DOUBLE_EQ(a.angle, 12 / 2.5);
  // a projectile: constant acceleration from its weight, range v^2 sin(2a) / g
  double g = 9.81, v0 = 10, launch = 0.6, h = 1e-3, t = 0;
  body_state s{{0, 0, 0}, {v0 * std::cos(launch), v0 * std::sin(launch), 0}};
  rect->set_state(s);
  while (true) {
    rect->add_force(force_applied, {0, -6 * g, 0}, {rect->pose().x, rect->pose().y}, 0);
    vec3 acc = rect->acceleration();
    body_state next = rect->state();
    next.pose = {next.pose.x + h * next.velocity.x + 0.5 * h * h * acc.x,
                 next.pose.y + h * next.velocity.y + 0.5 * h * h * acc.y, 0};
    next.velocity = {next.velocity.x + h * acc.x, next.velocity.y + h * acc.y, 0};
    t += h;
    if (next.pose.y < 0) break;
    rect->set_state(next);
  }
  EXPECT_NEAR(rect->pose().x, v0 * v0 * std::sin(2 * launch) / g, 0.02);
  EXPECT_NEAR(t, 2 * v0 * std::sin(launch) / g, 2 * h);  // time of flight
}

// A new state always clears the forces; a new pose moves the frame and the
// corners, and the same pose keeps them (no new sine and cosine).
TEST_F(Bodies, SetStateMovesTheFrameOnlyWithThePose) {
  auto* rect = object<rect_body>(3);  // half sizes 1 x 0.5
  rect->set_state(body_state{{-1, 0, 0}, {0, 0, 0}});
  const vec2 corner = rect->world_corner(0);
  const uint16_t placed = rect->position_stamp;
  rect->add_force(force_applied, {0, 12, 0}, {-1, 0}, 0);
  rect->set_state(body_state{{-1, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(rect->position_stamp, placed);
  EXPECT_EQ(rect->velocity().x, 3);
  EXPECT_EQ(rect->acceleration().y, 0);
  rect->set_state(body_state{{-1, 0, 0.5}, {3, 0, 0}});  // turned only
  const frame& f = rect->reference_frame();
  EXPECT_DOUBLE_EQ(f.cos, std::cos(0.5));
  EXPECT_DOUBLE_EQ(f.sin, std::sin(0.5));
  const vec2 turned = rect->world_corner(0);
  const double rx = corner.x + 1, ry = corner.y;  // the corner about the centre
  EXPECT_NEAR(turned.x, -1 + rx * std::cos(0.5) - ry * std::sin(0.5), 1e-12);
  EXPECT_NEAR(turned.y, rx * std::sin(0.5) + ry * std::cos(0.5), 1e-12);
}

// A body's frame follows from its angle alone: turned to 0.71 through 0.6
// or straight there, the same sine and cosine, within 2 units in the last
// place of the library's.
TEST_F(Bodies, FramesFollowFromTheAngleAlone) {
  auto* through = object<rect_body>(3);
  through->set_state(body_state{{-1, 0, 0.6}, {0, 0, 0}});
  through->reference_frame();
  through->set_state(body_state{{-1, 0, 0.71}, {0, 0, 0}});
  const frame turned = through->reference_frame();
  rotation_anchor fresh;
  frame straight{};
  anchored_rotation(straight, fresh, 0.71);
  EXPECT_EQ(turned.sin, straight.sin);
  EXPECT_EQ(turned.cos, straight.cos);
  EXPECT_NEAR(turned.sin, std::sin(0.71), 4e-16);
  EXPECT_NEAR(turned.cos, std::cos(0.71), 4e-16);
}

// A move without a turn keeps the sine and cosine and moves the frame; a
// turn after it takes new ones. A new mass or moment gives the next
// acceleration at once, and so does every force added.
TEST_F(Bodies, FrameAndAccelerationFollowEveryChange) {
  auto* rect = object<rect_body>(3);  // mass 6, moment 2.5
  rect->set_state(body_state{{-1, 0, 0.5}, {0, 0, 0}});
  rect->reference_frame();
  rect->set_state(body_state{{2, 3, 0.5}, {0, 0, 0}});
  const frame moved = rect->reference_frame();
  EXPECT_EQ(moved.x, 2);
  EXPECT_EQ(moved.y, 3);
  EXPECT_EQ(moved.cos, std::cos(0.5));
  EXPECT_EQ(moved.sin, std::sin(0.5));
  rect->set_state(body_state{{2, 3, -0.25}, {0, 0, 0}});
  const frame turned = rect->reference_frame();
  EXPECT_EQ(turned.cos, std::cos(-0.25));
  EXPECT_EQ(turned.sin, std::sin(-0.25));
  EXPECT_DOUBLE_EQ(rect->world_corner(0).x, turned.cos * 1 - turned.sin * 0.5 + 2);

  struct mass_case {
    double mass, moment;
  };
  for (const mass_case c : {mass_case{6, 2.5}, mass_case{3, 2.5}, mass_case{3, 0.5}, mass_case{6, 2.5}}) {
    rect->mass_value.set_constant(c.mass);
    rect->moment_of_inertia.set_constant(c.moment);
    rect->set_state(body_state{{2, 3, -0.25}, {0, 0, 0}});
    rect->add_force(force_applied, {12, 0, 3}, {2, 3}, 0);
    EXPECT_DOUBLE_EQ(rect->acceleration().x, 12 / c.mass);
    EXPECT_DOUBLE_EQ(rect->acceleration().angle, 3 / c.moment);
    // Forces added after a read, applied and then contact ones, count too.
    rect->add_force(force_applied, {6, 0, -1}, {2, 3}, 0);
    EXPECT_DOUBLE_EQ(rect->acceleration().x, 18 / c.mass);
    EXPECT_DOUBLE_EQ(rect->acceleration().angle, 2 / c.moment);
    rect->add_force(force_contact, {0, 6, 0}, {2, 3}, 0);
    rect->add_force(force_applied, {0, 6, 0}, {2, 3}, 0);
    EXPECT_DOUBLE_EQ(rect->acceleration().y, 12 / c.mass);
  }
}

TEST_F(Bodies, ZeroMassWarnsAlwaysNegativeOnlyWithAccuracyWarnings) {
  body_base* rect = b(3);
  struct row {
    double mass;
    int16_t accuracy;
    bool warns;
  } rows[] = {{0, 0, true}, {0, 1, true}, {-1, 0, false}, {-1, 1, true}, {6, 1, false}};
  for (const row& r : rows) {
    post_warning(warning_clear);
    model().settings.accuracy_warnings = r.accuracy;
    rect->mass_value.set_constant(r.mass);
    rect->set_state(body_state{});
    EXPECT_EQ(kept_warning() == code_zero_mass, r.warns) << r.mass << " " << r.accuracy;
  }
}

TEST_F(Bodies, OffsetBodyStateIsAtItsCentreOfMass) {
  body_base* circle = b(2);  // centre of mass at (0.1, 0.2) in its frame
  circle->set_state(body_state{{1, 1, 0}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(circle->pose().x, 0.9);
  EXPECT_DOUBLE_EQ(circle->pose().y, 0.8);
  EXPECT_DOUBLE_EQ(circle->centre_pose().x, 1);
  circle->set_state_from_frame(body_state{{0.9, 0.8, 0}, {0, 0, 0}});
  EXPECT_DOUBLE_EQ(circle->centre_pose().x, 1);
  EXPECT_DOUBLE_EQ(circle->centre_pose().y, 1);
  double cursor_block[8];
  double* cursor = cursor_block;
  circle->write_extra_state(cursor);
  EXPECT_EQ(cursor - cursor_block, 8);
  EXPECT_DOUBLE_EQ(cursor_block[0], 0.9);
  EXPECT_DOUBLE_EQ(cursor_block[6], 1);  // cos of angle 0
}

TEST_F(BodyWorld, WeldingMakesOneRigidGroup) {
  // two unit squares of mass 1 and moment 1/6 side by side, welded by points
  // at the shared edge
  std::string text =
      "0\n20 1701  2 10  2 4  0 0  1 0  1 1  0 1\n-1\n"
      "1 1201  2 5  0 0  2 3  20 0 0\n"
      "  1200  2 24  0 0 0  0 0 0  1 0.1666666666666667  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "2 1201  2 5  0 0  2 3  20 0 0\n"
      "  1200  2 24  1 0 0  0 0 0  1 0.1666666666666667  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n"
      "5 1500  2 6  1 1 0 0  0 0\n-1\n"
      "6 1500  2 6  2 0 0 0  0 0\n-1\n";
  ASSERT_EQ(read_and_link(text), 0);
  auto* a = object<body_base>(1);
  auto* c = object<body_base>(2);
  point* pa = object<point>(5);
  point* pc = object<point>(6);
  body_base::weld(1, 2, *pa, *pc);
  EXPECT_TRUE(body_base::same_rigid_group(a, c));
  EXPECT_EQ(c->root(), a);
  EXPECT_DOUBLE_EQ(c->relative_.x, 1);
  body_base::weld(1, 2, *pa, *pc);  // already one group: nothing changes
  EXPECT_EQ(a->next_, c);
  EXPECT_EQ(c->next_, nullptr);
  a->composite_mass();
  EXPECT_DOUBLE_EQ(a->mass(), 2);
  EXPECT_DOUBLE_EQ(c->mass(), 2);
  // parallel axes: each square's own moment plus 1 * 0.5^2
  EXPECT_NEAR(a->moment(), 2 * (1.0 / 6 + 0.25), 1e-12);
  // the group turns about its centre (0.5, 0): c's centre moves with it
  a->set_state(body_state{{0.5, 0, 0}, {0, 0, 1}});
  c->state();
  EXPECT_NEAR(c->pose().x, 1, 1e-12);
  vec3 v = pc->world_velocity();  // point (1, 0) of the group: r = (0.5, 0)
  EXPECT_NEAR(v.x, 0, 1e-12);
  EXPECT_NEAR(v.y, 0.5, 1e-12);
  // welding to the ground drives the group
  body_base::weld(0, 2, *pc, *pc);
  EXPECT_EQ(a->motion_mode, 1);
  EXPECT_EQ(c->mass(), 1e200);
  EXPECT_EQ(c->moment(), 1e200);
}

TEST_F(Bodies, ContactMemoryKeepsTheTwoLargestContacts) {
  body_base* rect = b(3);
  rect->begin_step();
  rect->record_contact({3, 4}, {1, 1}, 7);   // 5
  rect->record_contact({0, 1}, {2, 2}, 8);   // 1
  rect->record_contact({0, 0}, {9, 9}, 9);   // nothing below the floor
  rect->merge_contacts();
  rect->record_contact({0, 2}, {3, 3}, 8);   // 2
  rect->merge_contacts();
  rect->begin_step();
  EXPECT_EQ(rect->contact_count(), 2);
  vec2 first = rect->contact_force(0, 1);
  EXPECT_EQ(first.x, 3);
  EXPECT_EQ(first.y, 4);
  vec2 p = rect->contact_point(1);
  EXPECT_EQ(p.x, 1);
  vec2 tagged = rect->contact_force(7, 0);
  EXPECT_EQ(tagged.y, 4);
  vec2 none = rect->contact_force(42, 0);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  rect->begin_step();  // nothing collected in between
  EXPECT_EQ(rect->contact_count(), 0);
}

TEST_F(Bodies, ShapesAnswerBoxesEdgesAndCentroids) {
  body* poly = object<body>(1);
  poly->motion_mode = 0;
  poly->set_state(body_state{{2, 1, 0}, {0, 0, 0}});
  const double* bb = poly->bounding_box();
  EXPECT_EQ(bb[box_max_x], 3);
  EXPECT_EQ(bb[box_min_x], 2);
  EXPECT_EQ(bb[box_max_y], 2);
  EXPECT_EQ(bb[box_min_y], 1);
  EXPECT_TRUE(poly->contains({2.5, 1.5}));
  EXPECT_TRUE(poly->contains({3, 1.5}));  // on an edge
  EXPECT_FALSE(poly->contains({3.5, 1.5}));
  auto* piece = static_cast<piece_shape*>(poly->piece(0));
  vec2 c = piece->centroid();
  EXPECT_NEAR(c.x, 2.5, 1e-12);
  EXPECT_NEAR(c.y, 1.5, 1e-12);
  poly->set_state(body_state{{0, 0, 1.5707963267948966}, {0, 0, 0}});
  c = piece->centroid();  // moves with the piece
  EXPECT_NEAR(c.x, -0.5, 1e-12);
  EXPECT_NEAR(c.y, 0.5, 1e-12);
  // nearest edge of the rectangle's shape to a point just below its bottom
  body_base* rect = b(3);
  rect->set_state(body_state{{0, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(rect->piece(0)->nearest_edge({0.2, -0.6}), 2);
  EXPECT_DOUBLE_EQ(rect->extent({1, 0}), 1);  // across x: the height
  const double* sq = b(2)->square_box();
  EXPECT_NEAR(sq[box_max_x] - sq[box_min_x], 0.8, 1e-12);
}

}  // namespace
}  // namespace qleng
