#include "objects/point_pair.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/engine_codes.h"
#include "constraint_records.h"
#include "engine_world_fixture.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/engine_registry.h"
#include "objects/point.h"

namespace qleng {
namespace {

class Pairs : public engine_world {
 protected:
  void SetUp() override {
    engine_world::SetUp();
    std::string extra =
        "15 1500  2 6  1 0.3 -0.2 0  0 0\n-1\n"
        "21 1701  2 8  2 3  0 0  1 0  2 0\n-1\n"
        "16 1501  2 2  0 21\n  1500  2 6  0 0 0 0  0 0\n-1\n"
        "17 1502  2 6  2 0 0 0  0 0\n-1\n";
    ASSERT_EQ(read_and_link(two_bodies() + extra), 0);
    pair = static_cast<point_pair*>(new_engine_object(1303));
  }
  void TearDown() override {
    release_engine_object(pair);
    engine_world::TearDown();
  }
  point* p(int32_t id) { return object<point>(id); }

  point_pair* pair = nullptr;
};

// Both bodies turn and move with constant accelerations, given to them as
// forces through their centres.
void move_bodies(body_base& a, body_base& b, double t) {
  struct motion {
    double x0, y0, th0, vx, vy, w, ax, ay, al;
  } m[2] = {{0.1, -0.2, 0.3, 0.5, -0.4, 1.3, 0.2, 0.7, -0.9}, {1.6, 0.9, -0.4, -0.3, 0.2, -0.8, 0.4, -0.1, 0.6}};
  body_base* bodies[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const motion& k = m[i];
    body_base& body = *bodies[i];
    body.set_state(body_state{{k.x0 + k.vx * t + 0.5 * k.ax * t * t, k.y0 + k.vy * t + 0.5 * k.ay * t * t,
                               k.th0 + k.w * t + 0.5 * k.al * t * t},
                              {k.vx + k.ax * t, k.vy + k.ay * t, k.w + k.al * t}});
    const vec3& c = body.centre_pose();
    body.add_force(force_applied, {k.ax * body.mass(), k.ay * body.mass(), k.al * body.moment()},
                   {c.x, c.y}, 0);
  }
}

TEST_F(Pairs, ResidualRatesFollowTheMovingBodies) {
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  attachment frame_of_a;
  frame_of_a.reference = 1;
  frame_of_a.body = a;
  attachment line;
  // frame of A's body, along the line, against an edge of A's body, a gear,
  // a disc against an edge of A's body, a disc against a disc (the discs'
  // second level across the line and the disc edge's second level measure
  // the contact points' motion, not the rates of the first level)
  const struct {
    attachment* link;
    int32_t edge_mode;
    const char* check1;
    const char* check2;
  } rows[] = {{&frame_of_a, 0, "xya", "xya"}, {&line, 0, "x", "x"}, {nullptr, pair_edge, "x", "xya"},
              {&line, pair_gear, "xya", "xya"}, {nullptr, pair_circle_edge, "x", ""},
              {nullptr, pair_circles, "x", "x"}};
  for (const auto& r : rows) {
    if (r.edge_mode == pair_edge)
      pair->attach_with(p(15), p(14), p(11), pair_edge);
    else if (r.edge_mode == pair_circle_edge)
      pair->attach_with(p(15), p(12), p(11), pair_circle_edge);
    else if (r.edge_mode == pair_circles)
      pair->attach_with(p(11), p(12), nullptr, pair_circles);
    else if (r.edge_mode == pair_gear)
      pair->attach_points(p(17), p(11), r.link);
    else
      pair->attach_points(p(15), p(14), r.link);
    const double t = 0.37, h = 1e-5;
    vec3 level[3][3];  // [time t-h, t, t+h][level]
    for (int k = 0; k < 3; ++k) {
      move_bodies(*a, *b, t + (k - 1) * h);
      level[k][0] = pair->residual();
      level[k][1] = pair->residual_rate();
      level[k][2] = pair->residual_acceleration();
    }
    for (int n = 1; n <= 2; ++n) {
      for (const char* c = n == 1 ? r.check1 : r.check2; *c; ++c) {
        auto pick = [c](const vec3& v) { return *c == 'x' ? v.x : *c == 'y' ? v.y : v.angle; };
        double fd = (pick(level[2][n - 1]) - pick(level[0][n - 1])) / (2 * h);
        EXPECT_NEAR(pick(level[1][n]), fd, 1e-6 * (1 + std::fabs(fd)))
            << "mode " << pair->mode << " level " << n << " component " << *c;
      }
    }
  }
}

// Values kept for one state are read again only until a body moves or a
// force is added: a pair read, then changed, answers the new values.
TEST_F(Pairs, KeptValuesFollowStateAndForceChanges) {
  attachment line;
  pair->attach_points(p(11), p(12), &line);
  auto* b = object<body_base>(2);
  const vec3 start = b->centre_pose();
  const double x0 = pair->residual().x;
  EXPECT_DOUBLE_EQ(pair->residual_rate().x, 0);
  EXPECT_DOUBLE_EQ(pair->residual_acceleration().x, 0);
  b->set_state(body_state{{start.x + 0.5, start.y, start.angle}, {0.25, 0, 0}});
  EXPECT_DOUBLE_EQ(pair->residual().x, x0 + 0.5);
  EXPECT_DOUBLE_EQ(pair->residual_rate().x, 0.25);
  EXPECT_DOUBLE_EQ(pair->residual_acceleration().x, 0);
  const vec3& c = b->centre_pose();
  b->add_force(force_applied, {2 * b->mass(), 0, 0}, {c.x, c.y}, 0);
  EXPECT_DOUBLE_EQ(pair->residual_acceleration().x, 2);
  EXPECT_DOUBLE_EQ(pair->residual().x, x0 + 0.5);
}

// The levels asked together are current even where a lower one alone was
// asked in the same state, or where only a force changed since.
TEST_F(Pairs, ResidualsAskedTogetherFollowLevelsAskedAlone) {
  attachment line;
  pair->attach_points(p(11), p(12), &line);
  auto* b = object<body_base>(2);
  const vec3 start = b->centre_pose();
  const double x0 = pair->residuals(2)[0].x;
  b->set_state(body_state{{start.x + 0.5, start.y, start.angle}, {0.25, 0, 0}});
  EXPECT_DOUBLE_EQ(pair->residual().x, x0 + 0.5);
  const vec3* levels = pair->residuals(2);
  EXPECT_DOUBLE_EQ(levels[1].x, 0.25);
  EXPECT_DOUBLE_EQ(levels[2].x, 0);
  const vec3& c = b->centre_pose();
  b->add_force(force_applied, {2 * b->mass(), 0, 0}, {c.x, c.y}, 0);
  levels = pair->residuals(2);
  EXPECT_DOUBLE_EQ(levels[0].x, x0 + 0.5);
  EXPECT_DOUBLE_EQ(levels[1].x, 0.25);
  EXPECT_DOUBLE_EQ(levels[2].x, 2);
}

TEST_F(Pairs, ReattachedPairForgetsItsCachedValues) {
  attachment line;
  pair->attach_points(p(11), p(12), &line);
  EXPECT_DOUBLE_EQ(pair->residual().x, 2);
  EXPECT_DOUBLE_EQ(pair->separation().x, 2);
  // other points whose bodies' stamps sum to the same value
  pair->attach_points(p(12), p(11), &line);
  EXPECT_DOUBLE_EQ(pair->separation().x, -2);
  pair->attach_points(p(11), p(14), &line);
  EXPECT_DOUBLE_EQ(pair->residual().x, 2.5);
}

// A point against the edge from point 11 to point 15 of body 1: the residual
// is its signed distance from the edge's line, the distance the points'.
TEST_F(Pairs, EdgeResidualIsTheDistanceFromTheEdgeLine) {
  pair->attach_with(p(11), p(12), p(15), pair_edge);
  EXPECT_NEAR(pair->residual().x, -0.4 / std::sqrt(0.13), 1e-15);
  EXPECT_DOUBLE_EQ(pair->distance(), 2);
}

// A contact pair (a point or a disc against an edge, a disc against a disc)
// asked for its acceleration level first in each new state answers what a
// pair asked level by level from the pose answers: nothing of the last
// state's pose (direction, separation, lever arms) stays.
TEST_F(Pairs, ContactLevelsAskedFromTheTopFollowTheState) {
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  auto* fresh = static_cast<point_pair*>(new_engine_object(1303));
  const struct {
    int32_t mode, pa, pb, third;
  } rows[] = {{pair_edge, 15, 14, 11}, {pair_circle_edge, 15, 12, 11}, {pair_circles, 11, 12, 0}};
  for (const auto& r : rows) {
    point* third = r.third ? p(r.third) : nullptr;
    pair->attach_with(p(r.pa), p(r.pb), third, r.mode);
    for (double t : {0.1, 0.6}) {
      move_bodies(*a, *b, t);
      const vec3 top = pair->residual_acceleration(), rate = pair->residual_rate(), pose = pair->residual();
      const vec3 lever = pair->lever_arm(0);
      fresh->attach_with(p(r.pa), p(r.pb), third, r.mode);
      EXPECT_DOUBLE_EQ(pose.x, fresh->residual().x) << r.mode << " " << t;
      EXPECT_DOUBLE_EQ(rate.y, fresh->residual_rate().y) << r.mode << " " << t;
      EXPECT_DOUBLE_EQ(top.x, fresh->residual_acceleration().x) << r.mode << " " << t;
      EXPECT_DOUBLE_EQ(top.y, fresh->residual_acceleration().y) << r.mode << " " << t;
      EXPECT_DOUBLE_EQ(lever.y, fresh->lever_arm(0).y) << r.mode << " " << t;
    }
  }
  release_engine_object(fresh);
}

// A disc's contact through its body's own reference point (whose levels are
// its body's) answers what one through a point at its centre (fixed on the
// body) answers, state after state, and the reference point its body's pose
// and motion.
TEST_F(Pairs, ContactsThroughReferencePointsFollowTheirBodies) {
  auto* a = object<body_base>(1);
  auto* b = object<body_base>(2);
  auto* through_centres = static_cast<point_pair*>(new_engine_object(1303));
  point* ref_a = &a->reference_point;
  point* ref_b = &b->reference_point;
  const struct {
    int32_t mode;
    point *pa, *pb, *centre_a, *centre_b, *third;
  } rows[] = {{pair_circles, ref_a, ref_b, p(11), p(12), nullptr},
              {pair_circle_edge, p(15), ref_b, p(15), p(12), p(11)}};
  for (const auto& r : rows) {
    pair->attach_with(r.pa, r.pb, r.third, r.mode);
    through_centres->attach_with(r.centre_a, r.centre_b, r.third, r.mode);
    for (double t : {0.1, 0.6, 0.35}) {
      move_bodies(*a, *b, t);
      const vec3 top = pair->residual_acceleration(), rate = pair->residual_rate(), pose = pair->residual();
      const vec3 expected[3] = {through_centres->residual(), through_centres->residual_rate(),
                                through_centres->residual_acceleration()};
      const vec3 got[3] = {pose, rate, top};
      for (int level = 0; level < 3; ++level) {
        EXPECT_DOUBLE_EQ(got[level].x, expected[level].x) << r.mode << " " << t << " " << level;
        EXPECT_DOUBLE_EQ(got[level].y, expected[level].y) << r.mode << " " << t << " " << level;
      }
      EXPECT_DOUBLE_EQ(pair->lever_arm(0).y, through_centres->lever_arm(0).y) << r.mode << " " << t;
      EXPECT_DOUBLE_EQ(ref_b->world_pose().x, b->pose().x) << t;
      EXPECT_DOUBLE_EQ(ref_b->world_velocity().y, b->velocity().y) << t;
      EXPECT_DOUBLE_EQ(ref_b->world_acceleration().angle, b->acceleration().angle) << t;
    }
  }
  release_engine_object(through_centres);
}

TEST_F(Pairs, CoincidentPointsGiveFiniteLineTerms) {
  attachment line;
  pair->attach_points(p(11), p(11), &line);
  vec3 r[3] = {pair->residual(), pair->residual_rate(), pair->residual_acceleration()};
  for (const vec3& v : r) {
    EXPECT_TRUE(std::isfinite(v.x));
    EXPECT_TRUE(std::isfinite(v.y));
  }
  vec2 u = pair->direction(0);
  EXPECT_DOUBLE_EQ(std::hypot(u.x, u.y), 1);
}

TEST_F(Pairs, HugeForceWarnsAndIsStillApplied) {
  model().settings.accuracy_warnings = 1;
  model().publish_warning_switches();
  post_warning(warning_clear);
  attachment line;
  pair->attach_points(p(11), p(12), &line);
  const double huge[3] = {2e200, 0, 0};
  pair->apply(force_applied, huge);
  EXPECT_EQ(kept_warning(), code_pair_kinematics);
  EXPECT_GT(object<body_base>(2)->acceleration().x, 1e199);
  EXPECT_LT(object<body_base>(1)->acceleration().x, -1e199);
}

TEST_F(Pairs, SplinePointIsAlwaysTheFirst) {
  attachment link;
  pair->attach_points(p(12), p(16), &link);
  EXPECT_EQ(pair->a, p(16));
  EXPECT_EQ(pair->mode, pair_spline);
  EXPECT_EQ(link.reference, reference_spline);
  attachment gear;
  pair->attach_points(p(17), p(11), &gear);
  EXPECT_EQ(gear.reference, reference_gear);
  object<body_base>(1)->set_state(body_state{{2, 0, 0}, {0, 0, 0}});  // onto body 2
  vec2 u = pair->direction(0);
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(u.y, 0);
}

}  // namespace
}  // namespace qleng
