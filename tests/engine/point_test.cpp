#include "objects/point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/engine_codes.h"
#include "engine_world_fixture.h"
#include "objects/body_base.h"

namespace qleng {
namespace {

class Points : public engine_world {
 protected:
  void SetUp() override {
    engine_world::SetUp();
    ASSERT_EQ(read_and_link(engine_fixture("bodies.txt")), 0);
  }
};

// Sets a body's centre state and the forces that give it the acceleration
// (ax, ay, alpha) through its centre of mass.
void move(body_base& b, const vec3& pose, const vec3& v, const vec3& a) {
  b.set_state(body_state{pose, v});
  const vec3& c = b.centre_pose();
  b.add_force(force_applied, {a.x * b.mass(), a.y * b.mass(), a.angle * b.moment()}, {c.x, c.y}, 0);
}

TEST_F(Points, FollowRigidBodyKinematics) {
  auto* rect = object<body_base>(3);  // mass 6, moment 2.5, centre at its reference point
  point* p = object<point>(13);       // at (1, 0) on it
  move(*rect, {0, 0, 1.5707963267948966}, {1, 1, 2}, {1, 2, 0});
  const vec3& v = p->world_velocity();
  EXPECT_NEAR(v.x, 1 - 2, 1e-12);
  EXPECT_NEAR(v.y, 1, 1e-12);
  EXPECT_EQ(v.angle, 2);
  const vec3& a = p->world_acceleration();
  EXPECT_NEAR(a.x, 1, 1e-12);
  EXPECT_NEAR(a.y, 2 - 4, 1e-12);

  // an offset centre of mass, turning and speeding up its turn
  auto* circle = object<body_base>(2);  // centre at (0.1, 0.2) in its frame
  point* q = object<point>(10);         // at (0.4, 0, angle 0.1)
  vec3 pose{1, -1, 0.7}, vel{0.3, -0.2, 1.5}, acc{0.5, 0.25, -2};
  move(*circle, pose, vel, acc);
  double c = std::cos(pose.angle), s = std::sin(pose.angle);
  vec2 r{c * 0.3 - s * -0.2, s * 0.3 + c * -0.2};  // (0.4, 0) - (0.1, 0.2), turned
  const vec3& w = q->world_pose();
  EXPECT_NEAR(w.x, pose.x + r.x, 1e-12);
  EXPECT_NEAR(w.y, pose.y + r.y, 1e-12);
  EXPECT_NEAR(w.angle, pose.angle + 0.1, 1e-12);
  const vec3& qv = q->world_velocity();
  EXPECT_NEAR(qv.x, vel.x - vel.angle * r.y, 1e-12);
  EXPECT_NEAR(qv.y, vel.y + vel.angle * r.x, 1e-12);
  const vec3& qa = q->world_acceleration();
  EXPECT_NEAR(qa.x, acc.x - acc.angle * r.y - vel.angle * vel.angle * r.x, 1e-12);
  EXPECT_NEAR(qa.y, acc.y + acc.angle * r.x - vel.angle * vel.angle * r.y, 1e-12);
  EXPECT_NEAR(qa.angle, acc.angle, 1e-12);
}

// The levels a pair asks for together follow the body as each asked alone
// does: on a free body, and on one whose centre of mass is off its reference.
TEST_F(Points, LevelsTakenTogetherFollowRigidBodyKinematics) {
  const struct {
    int32_t body, point;
    vec2 lever;  // from the centre of mass, in the body's frame
    double angle;
  } cases[] = {{3, 13, {1, 0}, 0}, {2, 10, {0.3, -0.2}, 0.1}};
  const vec3 pose{1, -1, 0.7}, vel{0.3, -0.2, 1.5}, acc{0.5, 0.25, -2};
  const double c = std::cos(pose.angle), s = std::sin(pose.angle), w2 = vel.angle * vel.angle;
  for (const auto& k : cases) {
    point* p = object<point>(k.point);
    p->local_position();  // its constant offsets, read once, stand from here on
    move(*object<body_base>(k.body), pose, vel, acc);
    p->update_levels(2);
    const vec2 r{c * k.lever.x - s * k.lever.y, s * k.lever.x + c * k.lever.y};
    EXPECT_NEAR(p->world.x, pose.x + r.x, 1e-12) << k.point;
    EXPECT_NEAR(p->world.y, pose.y + r.y, 1e-12) << k.point;
    EXPECT_NEAR(p->world.angle, pose.angle + k.angle, 1e-12) << k.point;
    EXPECT_NEAR(p->velocity.x, vel.x - vel.angle * r.y, 1e-12) << k.point;
    EXPECT_NEAR(p->velocity.y, vel.y + vel.angle * r.x, 1e-12) << k.point;
    EXPECT_NEAR(p->acceleration.x, acc.x - acc.angle * r.y - w2 * r.x, 1e-12) << k.point;
    EXPECT_NEAR(p->acceleration.y, acc.y + acc.angle * r.x - w2 * r.y, 1e-12) << k.point;
    EXPECT_NEAR(p->acceleration.angle, acc.angle, 1e-12) << k.point;
  }
}

// Points on bodies that are not free take their levels in one pass as
// their requests one by one take them, wherever the body's reference is its
// centre of mass: the body's reference point and a point fixed on it, on a
// body that formulas of the time move and on a fixed one.
using FixedBodyPoints = engine_world;

TEST_F(FixedBodyPoints, LevelsTakenTogetherAreThoseTakenOneByOne) {
  ASSERT_EQ(read_and_link("0\n"
                          "7 1202  2 4  0.8 0  0 0\n  1200  2 24  \"0.5*t\" \"t*t\" \"0.3*t*t*t\"  0 0 0  1 1  0 0  "
                          "0 0 0 0  0 0 0  3  0 0 0\n-1\n"
                          "8 1202  2 4  0.8 0  0 0\n  1200  2 24  0.4 -0.2 0.3  0 0 0  1 1  0 0  0 0 0 0  0 0 0  1  "
                          "0 0 0\n-1\n"
                          "17 1500  2 6  7 0.3 -0.1 0.2  0 0\n-1\n18 1500  2 6  8 0.3 -0.1 0.2  0 0\n-1\n"),
            0);
  model().set_time(0.7);
  const struct {
    int32_t body, point;  // point 0: the body's reference point
  } cases[] = {{7, 17}, {7, 0}, {8, 18}, {8, 0}};
  for (const auto& k : cases) {
    auto* on = object<body_base>(k.body);
    ASSERT_NE(on->motion_mode, 0) << k.body;
    on->reset_from_formulas();
    point& p = k.point == 0 ? on->reference_point : *object<point>(k.point);
    p.local_position();  // its constant offsets, read once, stand from here on
    advance_state_epoch();
    p.update_levels(2);
    const vec3 world = p.world, velocity = p.velocity, acceleration = p.acceleration;
    auto expect_same = [&](const vec3& taken, const vec3& asked, const char* what) {
      EXPECT_EQ(taken.x, asked.x) << k.point << " " << what;
      EXPECT_EQ(taken.y, asked.y) << k.point << " " << what;
      EXPECT_EQ(taken.angle, asked.angle) << k.point << " " << what;
    };
    // A new state: each request alone computes its value again.
    advance_state_epoch();
    expect_same(world, p.world_pose(), "pose");
    expect_same(velocity, p.world_velocity(), "velocity");
    expect_same(acceleration, p.world_acceleration(), "acceleration");
    if (k.point != 0) continue;
    // The formulas' values at the time, and their rates.
    const vec3 expected_world = k.body == 7 ? vec3{0.35, 0.49, 0.3 * 0.343} : vec3{0.4, -0.2, 0.3};
    const vec3 expected_velocity = k.body == 7 ? vec3{0.5, 1.4, 0.9 * 0.49} : vec3{0, 0, 0};
    auto expect_near = [&](const vec3& taken, const vec3& expected, const char* what) {
      EXPECT_NEAR(taken.x, expected.x, 1e-12) << k.body << " " << what;
      EXPECT_NEAR(taken.y, expected.y, 1e-12) << k.body << " " << what;
      EXPECT_NEAR(taken.angle, expected.angle, 1e-12) << k.body << " " << what;
    };
    expect_near(world, expected_world, "pose");
    expect_near(velocity, expected_velocity, "velocity");
  }
}

// A state loaded again keeps what was derived from it, but its forces are
// new, and a new velocity is a new state.
TEST_F(Points, StateLoadedAgainTakesNewForcesAndVelocity) {
  auto* rect = object<body_base>(3);
  point* p = object<point>(13);  // at (1, 0) on it
  move(*rect, {0, 0, 0}, {1, 0, 2}, {1, 2, 0});
  EXPECT_NEAR(p->world_acceleration().x, 1 - 4, 1e-12);
  EXPECT_NEAR(p->world_acceleration().y, 2, 1e-12);

  rect->set_state(body_state{{0, 0, 0}, {1, 0, 2}}, true);
  EXPECT_NEAR(p->world_acceleration().x, -4, 1e-12);  // the turn's alone: no forces
  EXPECT_NEAR(p->world_acceleration().y, 0, 1e-12);
  EXPECT_NEAR(p->world_velocity().y, 2, 1e-12);

  rect->set_state(body_state{{0, 0, 0}, {1, 0, 0}}, true);
  EXPECT_NEAR(p->world_velocity().y, 0, 1e-12);
  EXPECT_NEAR(p->world_acceleration().x, 0, 1e-12);
}

TEST_F(Points, CachesFollowTheBodyStamps) {
  point* anchored = object<point>(14);  // constant offsets on the ground
  uint16_t first = anchored->update_position();
  EXPECT_EQ(anchored->update_position(), first);
  EXPECT_EQ(anchored->refresh, 0);
  EXPECT_EQ(anchored->world_pose().x, 0.5);

  point* moving = object<point>(15);  // x offset follows the time on the ground
  EXPECT_EQ(moving->refresh, 1);
  model().set_time(0.25);
  EXPECT_EQ(moving->world_pose().x, 0.25);
  model().set_time(0.5);
  EXPECT_EQ(moving->world_pose().x, 0.5);

  // a reset point computes on first use, whatever its body's stamp
  point* p = object<point>(13);
  auto* rect = object<body_base>(3);
  rect->set_state(body_state{{2, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(p->world_pose().x, 3);
  p->offset_x.set_constant(0.5);
  EXPECT_EQ(p->world_pose().x, 3);  // same body state: the cached pose
  p->reset(1500);
  p->body = rect;
  EXPECT_EQ(p->world_pose().x, 2.5);
}

// A point placed by a formula of the time follows the time on a body that
// stays where it is.
TEST_F(Points, FormulaOffsetFollowsTheTimeOnARestingBody) {
  point* p = object<point>(13);
  auto* rect = object<body_base>(3);
  rect->set_state(body_state{{2, 0, 0}, {0, 0, 0}});
  p->copy_offsets(*object<point>(15));  // x offset: the time
  model().set_time(0.25);
  EXPECT_EQ(p->world_pose().x, 2.25);
  model().set_time(0.5);
  EXPECT_EQ(p->world_pose().x, 2.5);
}

TEST_F(Points, PlacementHelpers) {
  point* p = object<point>(13);
  auto* rect = object<body_base>(3);
  rect->set_state(body_state{{1, 2, 1.5707963267948966}, {0, 0, 0}});
  frame to_body;
  frame_inverse(to_body, rect->reference_frame());
  p->place_at_world(1, 3, to_body);  // one unit along the body's x axis
  EXPECT_NEAR(p->local_position().x, 1, 1e-12);
  EXPECT_NEAR(p->local_position().y, 0, 1e-12);
  p->place_at_vertex(5);  // vertex 5 mod 4: corner (-1, 0.5)
  EXPECT_EQ(p->local_position().x, -1);
  EXPECT_EQ(p->local_position().y, 0.5);
  double record[3];
  double* cursor = record;
  p->write_extra_state(cursor);
  EXPECT_EQ(cursor - record, 3);
  EXPECT_EQ(record[0], -1);
  EXPECT_EQ(object<point>(12)->extra_state_size(), 0);  // a gear point writes nothing
  EXPECT_EQ(object<point>(12)->type_code(), 1502);
  EXPECT_EQ(object<point>(11)->type_code(), 1501);
  EXPECT_EQ(object<point>(11)->family_code(), 1500);
}

TEST_F(Points, SplinePointTracksItsCurve) {
  auto* sp = object<spline_point>(11);  // closed curve through (1,0) (0,1) (-1,0) (0,-1)
  ASSERT_NE(sp->curve, nullptr);        // in the frame of body 3, at (-1, 0)
  vec3 out;
  double curvature = 0;
  ASSERT_EQ(sp->track({1, 0, 7.0}, out, &curvature), 0);
  EXPECT_NEAR(out.x, 0, 1e-6);
  EXPECT_NEAR(out.y, 0, 1e-6);
  // the tangent turns counter-clockwise, by whole turns nearest the asked angle
  EXPECT_NEAR(out.angle, 1.5707963267948966 + 6.283185307179586, 1e-6);
  EXPECT_GT(curvature, 0);
}

using PointRecords = engine_world;

TEST_F(PointRecords, MissingPartsAndObjects) {
  const struct {
    const char* text;
    int32_t code;
  } rows[] = {
      {"0\n30 1500  2 6  77 0 0 0  0 0\n-1\n", code_point_body_missing},
      {"0\n31 1501  2 2  0 99\n  1500  2 6  0 0 0 0  0 0\n-1\n", code_object_missing},
      {"0\n32 1501  2 2  0 99\n  1600  2 1 0\n-1\n", code_missing_part},
  };
  for (const auto& r : rows) {
    TearDown();
    SetUp();
    EXPECT_EQ(read_and_link(r.text), r.code) << r.text;
  }
}

TEST(PointHelpers, RoundHalfInAndWrapToPeriod) {
  const struct {
    double x;
    int32_t rounded;
  } rows[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {0.4, 0}, {1e300, INT32_MAX}, {NAN, 0}};
  for (const auto& r : rows) EXPECT_EQ(round_half_in(r.x), r.rounded) << r.x;
  double angle = 0.1;
  EXPECT_EQ(wrap_to_period(12.6, angle, 6.283185307179586), 2);
  EXPECT_NEAR(angle, 0.1 + 2 * 6.283185307179586, 1e-12);
}

}  // namespace
}  // namespace qleng
