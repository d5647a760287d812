// The residual rates of every pair mode against central differences of the
// level below, for points on two bodies moving with constant accelerations.
#include "objects/pair_residual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qleng {
namespace {

// A rigid body with constant linear and angular acceleration. Its position follows x0 + vx t + ½
// ax t², and its angle follows the same form.
struct rigid_motion {
  double x0, y0, th0, vx, vy, w, ax, ay, al;
  double angle(double t) const { return th0 + w * t + 0.5 * al * t * t; }
  double rate(double t) const { return w + al * t; }
};

// World pose, velocity and acceleration of a point fixed on a moving body.
struct point_motion {
  vec3 p, v, acc;
};

// Rotates the local offset by the body's angle to get r. Velocity adds w × r = (-w r.y, w r.x).
// Acceleration adds al × r and the centripetal term -w² r.
point_motion on_body(const rigid_motion& b, vec2 local, double t) {
  double th = b.angle(t), w = b.rate(t);
  double c = std::cos(th), s = std::sin(th);
  vec2 r{c * local.x - s * local.y, s * local.x + c * local.y};
  return {{b.x0 + b.vx * t + 0.5 * b.ax * t * t + r.x, b.y0 + b.vy * t + 0.5 * b.ay * t * t + r.y, th},
          {b.vx + b.ax * t - w * r.y, b.vy + b.ay * t + w * r.x, w},
          {b.ax - b.al * r.y - w * w * r.x, b.ay + b.al * r.x - w * w * r.y, b.al}};
}

vec3 diff(const vec3& b, const vec3& a) { return {b.x - a.x, b.y - a.y, b.angle - a.angle}; }

const rigid_motion turning_a{0.1, -0.2, 0.3, 0.5, -0.4, 1.3, 0.2, 0.7, -0.9};
// Same start as turning_a but with w = al = 0, so the angle stays at 0.3.
const rigid_motion sliding_a{0.1, -0.2, 0.3, 0.5, -0.4, 0, 0.2, 0.7, 0};
// The point differences are always B minus A.
const rigid_motion body_b{1.6, 0.9, -0.4, -0.3, 0.2, -0.8, 0.4, -0.1, 0.6};

struct scenario {
  int32_t mode;
  bool turning;        // A's body turns
  bool frame_on_a;     // mode 0: the frame turns with A's body (else fixed)
  const char* check1;  // components of level 1 that are the rate of level 0
  const char* check2;  // components of level 2 that are the rate of level 1
};

pair_motion motion_at(const scenario& sc, double t) {
  const rigid_motion& a = sc.turning ? turning_a : sliding_a;
  point_motion pa = on_body(a, {0.2, 0.1}, t);
  point_motion pb = on_body(body_b, {-0.1, 0.3}, t);
  pair_motion m;
  m.d = diff(pb.p, pa.p);
  m.dv = diff(pb.v, pa.v);
  m.da = diff(pb.acc, pa.acc);
  m.wA = pa.v.angle;
  m.alA = pa.acc.angle;
  m.wB = pb.v.angle;
  m.alB = pb.acc.angle;
  // These are constants, so they contribute nothing to the time derivatives the test compares.
  m.rA = 0.3;
  m.rB = 0.2;
  m.ox = 0.15;
  m.oy = 0.05;
  m.value = 0.25;
  vec2 d{m.d.x, m.d.y};
  if (sc.mode == pair_frame) {
    // A frame on A turns at A's rate, so w_ref equals that rate. A fixed frame at 0.4 has w_ref =
    // 0.
    double th = sc.frame_on_a ? a.angle(t) + 0.3 : 0.4;
    m.u = {std::cos(th), std::sin(th)};
    m.w_body = a.rate(t);
    m.al_body = a.al;
    m.w_ref = sc.frame_on_a ? a.rate(t) : 0;
  } else if (pair_is_edge_mode(sc.mode)) {
    // The edge runs from A's point to a second point fixed on A, so its direction turns with A's
    // body.
    point_motion third = on_body(a, {0.9, -0.4}, t);
    m.u = pair_edge_direction({pa.p.x, pa.p.y}, {third.p.x, third.p.y});
    m.length = std::hypot(d.x, d.y);
  } else if (sc.mode == pair_gear) {
    // For gears the direction and length come from the separation of the two body origins, not
    // from the points.
    point_motion ca = on_body(a, {0, 0}, t), cb = on_body(body_b, {0, 0}, t);
    vec3 dc = diff(cb.p, ca.p), dvc = diff(cb.v, ca.v), dac = diff(cb.acc, ca.acc);
    m.dc = {dc.x, dc.y};
    m.dvc = {dvc.x, dvc.y};
    m.dac = {dac.x, dac.y};
    m.length = std::hypot(dc.x, dc.y);
    m.u = {dc.x / m.length, dc.y / m.length};
  } else if (sc.mode == pair_spline) {
    // a straight curve: the x axis of A's body through A
    double th = a.angle(t);
    m.u = {std::cos(th), std::sin(th)};
    // The projection of B's offset onto the line through A gives the nearest point of the straight
    // curve.
    double along = d.x * m.u.x + d.y * m.u.y;
    m.track = {pa.p.x + along * m.u.x, pa.p.y + along * m.u.y, th};
    m.pB = pb.p;
  } else {
    pair_line_direction(sc.mode, d, m.u, m.length);
  }
  return m;
}

// pair_residuals fills levels 0 through n, and only level n is kept.
vec3 level(const scenario& sc, double t, int n) {
  vec3 r[3];
  pair_residuals(sc.mode, motion_at(sc, t), n, r);
  return r[n];
}

double component(const vec3& v, char c) { return c == 'x' ? v.x : c == 'y' ? v.y : v.angle; }

void expect_rate(const scenario& sc, int n, const char* components) {
  // A central difference with h = 1e-5 has error of order h², far below the tolerance of 1e-6
  // times (1 + |fd|).
  const double t = 0.37, h = 1e-5;
  vec3 lo = level(sc, t - h, n - 1), hi = level(sc, t + h, n - 1), got = level(sc, t, n);
  if (sc.mode == pair_spline && n == 2) {
    // the curve's second rate leaves out w^2 e, which vanishes on the curve
    double w = turning_a.rate(t);
    got.y += w * w * level(sc, t, 0).y;
  }
  for (const char* c = components; *c; ++c) {
    double fd = (component(hi, *c) - component(lo, *c)) / (2 * h);
    EXPECT_NEAR(component(got, *c), fd, 1e-6 * (1 + std::fabs(fd)))
        << "mode " << sc.mode << " level " << n << " component " << *c;
  }
}

TEST(PairResidual, RatesAreTimeDerivativesOfTheLevelBelow) {
  // An empty check string skips that level. For example, a fixed frame on a turning body checks no
  // level-1 components.
  const scenario cases[] = {
      {pair_frame, true, true, "xya", "xya"},
      {pair_frame, true, false, "", "xya"},
      {pair_frame, false, false, "xya", "xya"},
      {pair_line, true, false, "x", "x"},
      {pair_outer_value, true, false, "x", "x"},
      {pair_vertex_circle, true, false, "x", "x"},
      {pair_circles, true, false, "x", "x"},
      {pair_offset_circles, true, false, "x", "x"},
      {pair_inner_value, true, false, "x", "x"},
      {pair_inner_offsets, true, false, "x", "x"},
      {pair_edge, true, false, "x", "xya"},
      {pair_circle_edge, true, false, "x", ""},
      {pair_edge_value, true, false, "x", ""},
      {pair_circle_edge, false, false, "x", "xya"},
      {pair_edge_value, false, false, "x", "xya"},
      {pair_gear, true, false, "xya", "xya"},
      {pair_spline, true, false, "y", "y"},
  };
  for (const scenario& sc : cases) {
    expect_rate(sc, 1, sc.check1);
    expect_rate(sc, 2, sc.check2);
  }
}

TEST(PairResidual, FrameAtAngleZeroPassesTheSeparationThrough) {
  pair_motion m;
  m.d = {0.3, -0.7, 0.2};
  m.u = {1, 0};
  vec3 r[3];
  pair_residuals(pair_frame, m, 0, r);
  // At angle zero u = (1, 0) rotates by nothing, so level 0 equals the separation exactly.
  EXPECT_EQ(r[0].x, 0.3);
  EXPECT_EQ(r[0].y, -0.7);
  EXPECT_EQ(r[0].angle, 0.2);
}

TEST(PairResidual, PerpendicularRateGivesZeroLengthRate) {
  // points 2 apart, moving apart sideways: the length does not change at first
  pair_motion m;
  m.d = {2, 0, 0};
  m.dv = {0, 3, 0};
  m.da = {0.5, 0, 0};
  for (int32_t mode : {int32_t(pair_line), int32_t(pair_inner_value)}) {
    pair_line_direction(mode, {m.d.x, m.d.y}, m.u, m.length);
    vec3 r[3];
    pair_residuals(mode, m, 2, r);
    double sign = mode == pair_line ? 1 : -1;
    EXPECT_DOUBLE_EQ(r[1].x, 0);
    // Length rate = d·dv / L = 0. Second rate = (|dv|² + d·da) / L = (9 + 1) / 2 = 5. Inner-value
    // mode gives the negated value.
    EXPECT_DOUBLE_EQ(r[2].x, sign * (9 + 1) / 2);
  }
}

TEST(PairResidual, CoincidentPointsKeepTheirDirectionAndStayFinite) {
  pair_motion m;
  m.u = {0, 1};
  m.dv = {0.4, 0.3, 0};
  m.da = {0.1, 0.2, 0};
  for (int32_t mode : {int32_t(pair_line), int32_t(pair_circles), int32_t(pair_inner_offsets)}) {
    m.u = {0, 1};
    // With zero separation pair_line_direction leaves the given u in place. Only a zero u is
    // replaced, by (1, 0), as the check below shows.
    pair_line_direction(mode, {0, 0}, m.u, m.length);
    EXPECT_EQ(m.u.x, 0);
    EXPECT_EQ(m.u.y, 1);
    vec3 r[3];
    pair_residuals(mode, m, 2, r);
    for (double v : {r[0].x, r[1].x, r[1].y, r[2].x, r[2].y}) EXPECT_TRUE(std::isfinite(v)) << mode;
    EXPECT_EQ(r[1].x, 0);
  }
  vec2 fresh{0, 0};
  double len;
  pair_line_direction(pair_line, {0, 0}, fresh, len);
  EXPECT_EQ(fresh.x, 1);
  EXPECT_EQ(fresh.y, 0);
}

TEST(PairResidual, GearWithCoincidentCentresHasNoDirection) {
  pair_motion m;
  m.d = {0.5, 0.1, 0.3};
  m.dv = {0.2, 0.1, 0.4};
  m.dvc = {1, 1};
  vec3 r[3];
  pair_residuals(pair_gear, m, 2, r);
  // Even with nonzero d, dv and dvc, every component comes out exactly zero.
  for (double v : {r[0].x, r[0].y, r[1].x, r[1].y, r[2].x, r[2].y}) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace qleng
