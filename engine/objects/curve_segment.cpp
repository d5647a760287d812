/*
 * Cubic curve segments share reference-counted control points: hold, copy_from, clone and both
 * splits pass points between segments by pointer, and a point is deleted when its last holder lets
 * it go. Segments are evaluated in Bernstein form and split by De Casteljau. intersect_segments
 * halves both curves recursively, skipping pairs of halves whose control-point boxes are apart,
 * and takes a leaf's crossing from its two chords. The depth and tolerance it uses are globals
 * that set_intersection_precision replaces. cut_at_intersections then cuts both curves at each hit
 * in turn, so each cut is measured from the one before.
 */
#include "objects/curve_segment.h"

#include <algorithm>
#include <cmath>

#include "base/engine_memory.h"
#include "base/engine_progress.h"
#include "math/segment_intersection.h"

namespace qleng {

int32_t intersection_depth_limit = 20;
double intersection_tolerance = 0.0001;

namespace {

vec2 midpoint(const vec2& a, const vec2& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
vec2 along(const vec2& a, const vec2& b, double s) {
  return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)};
}

control_point* new_point(const vec2& v) { return new control_point{v.x, v.y, 0}; }

// Points start with zero references, so the first hold brings them to 1 and the matching let_go
// deletes them.
void let_go(control_point* q) {
  if (q != nullptr && --q->references < 1) delete q;
}

}  // namespace

void* control_point::operator new(std::size_t bytes) { return alloc_block(bytes); }
void control_point::operator delete(void* block) { free_block(block); }

void* curve_segment::operator new(std::size_t bytes) { return alloc_block(bytes); }
void curve_segment::operator delete(void* block) { free_block(block); }

curve_segment::~curve_segment() { release_points(); }

void curve_segment::hold(int i, control_point* q) {
  // The count goes up before the old point is let go, so holding the point already in slot i does
  // not delete it on the way.
  ++q->references;
  let_go(p[i]);
  p[i] = q;
}

void curve_segment::release_points() {
  for (auto& q : p) {
    let_go(q);
    q = nullptr;
  }
}

void curve_segment::new_points() {
  for (int i = 0; i < 4; ++i) hold(i, new_point({0, 0}));
}

// The points are shared, not copied: both segments hold the same objects afterwards.
void curve_segment::copy_from(const curve_segment& source) {
  for (int i = 0; i < 4; ++i) hold(i, source.p[i]);
  kind = source.kind;
}

std::unique_ptr<curve_segment> curve_segment::clone() const {
  auto copy = std::make_unique<curve_segment>();
  copy->copy_from(*this);
  return copy;
}

// Evaluates the degree-n Bernstein form with n+1 points, Horner style in s = 1 - t. Each pass adds
// C(n,i)·t^i·P_i and multiplies the running sum by s, so the term ends with s^(n-i). For n = 3 and
// t = 0.5 every weight is 1/8 or 3/8. The binomial stays exact because binomial·(n-i+1) is always
// divisible by i.
vec2 bernstein_point(int32_t n, const vec2* points, double t) {
  double s = 1 - t;
  vec2 acc{s * points[0].x, s * points[0].y};
  int64_t binomial = 1;
  double power = 1;
  for (int32_t i = 1; i < n; ++i) {
    binomial = binomial * (n - i + 1) / i;
    power *= t;
    double w = static_cast<double>(binomial) * power;
    acc = {(acc.x + w * points[i].x) * s, (acc.y + w * points[i].y) * s};
  }
  power *= t;
  return {acc.x + power * points[n].x, acc.y + power * points[n].y};
}

vec2 curve_segment::point_at(double t) const {
  vec2 points[4] = {point(0), point(1), point(2), point(3)};
  return bernstein_point(3, points, t);
}

// Inner points at the thirds make the cubic this straight line with uniform speed: a=(0,0),
// b=(3,0) gives (1,0) and (2,0).
void curve_segment::make_line(const vec2& a, const vec2& b) {
  hold(0, new_point(a));
  hold(1, new_point(along(a, b, 1.0 / 3)));
  hold(2, new_point(along(a, b, 2.0 / 3)));
  hold(3, new_point(b));
}

// Writes into the points this segment holds, so any segment sharing them sees the new coordinates.
// Both segments must already hold four points.
void curve_segment::transform_from(const frame& f, const curve_segment& source) {
  for (int i = 0; i < 4; ++i) {
    vec2 v;
    frame_apply(v, f, source.point(i));
    p[i]->x = v.x;
    p[i]->y = v.y;
  }
}

// De Casteljau at 1/2; the two halves share the new midpoint.
segment_halves curve_segment::split_half() const {
  vec2 a = midpoint(point(0), point(1));
  vec2 b = midpoint(point(1), point(2));
  vec2 c = midpoint(point(2), point(3));
  vec2 d = midpoint(a, b);
  vec2 e = midpoint(b, c);
  vec2 m = midpoint(d, e);
  segment_halves halves{std::make_unique<curve_segment>(), std::make_unique<curve_segment>()};
  curve_segment& first = *halves.first;
  curve_segment& second = *halves.second;
  // The halves keep the parent's end points and share the one point m, so neighbouring pieces stay
  // joined.
  first.hold(0, p[0]);
  first.hold(1, new_point(a));
  first.hold(2, new_point(d));
  first.hold(3, new_point(m));
  second.hold(0, first.p[3]);
  second.hold(1, new_point(e));
  second.hold(2, new_point(c));
  second.hold(3, p[3]);
  return halves;
}

// De Casteljau at the cut's place within the rest [t_prev, 1].
void curve_segment::split_at(double t, curve_segment& piece, double t_prev) {
  // This segment is the remainder [t_prev, 1] left by earlier cuts, so t is rescaled into it. With
  // t_prev = 0.4 and t = 0.7, s = 0.5. A remainder of zero length cuts at its start.
  double rest = 1 - t_prev;
  double s = rest == 0 ? 0 : (t - t_prev) / rest;
  vec2 a = along(point(0), point(1), s);
  vec2 q1 = along(point(1), point(2), s);
  vec2 q2 = along(point(2), point(3), s);
  vec2 r0 = along(a, q1, s);
  vec2 r1 = along(q1, q2, s);
  vec2 cut = along(r0, r1, s);
  // piece takes the front part. This segment keeps the back part and its own p[3], and starts at
  // the cut point it shares with piece.
  piece.hold(0, p[0]);
  piece.hold(1, new_point(a));
  piece.hold(2, new_point(r0));
  piece.hold(3, new_point(cut));
  hold(0, piece.p[3]);
  hold(1, new_point(r1));
  hold(2, new_point(q2));
}

// A cubic lies inside the hull of its control points, so disjoint boxes rule out a crossing. Boxes
// that only touch still count as overlapping.
int32_t boxes_overlap(const curve_segment& a, const curve_segment& b) {
  auto extent = [](const curve_segment& s, double lo[2], double hi[2]) {
    lo[0] = hi[0] = s.p[0]->x;
    lo[1] = hi[1] = s.p[0]->y;
    for (int i = 1; i < 4; ++i) {
      lo[0] = std::min(lo[0], s.p[i]->x);
      hi[0] = std::max(hi[0], s.p[i]->x);
      lo[1] = std::min(lo[1], s.p[i]->y);
      hi[1] = std::max(hi[1], s.p[i]->y);
    }
  };
  double alo[2], ahi[2], blo[2], bhi[2];
  extent(a, alo, ahi);
  extent(b, blo, bhi);
  for (int axis = 0; axis < 2; ++axis) {
    if (ahi[axis] < blo[axis] || bhi[axis] < alo[axis]) return 0;
  }
  return 1;
}

double set_intersection_precision(const world_settings& settings) {
  // With a fixed step the settings' tolerance is not read.
  if (settings.variable_step == 0) {
    intersection_depth_limit = 12;
    intersection_tolerance = 0.001;
    return intersection_tolerance;
  }
  intersection_tolerance = settings.constraint_tolerance * 0.1;
  // A tolerance too fine for doubles (or not positive) would let the search
  // subdivide without end; the cap bounds it.
  double depth = 5 - std::log(intersection_tolerance);
  if (!(depth < intersection_depth_cap)) {
    intersection_depth_limit = intersection_depth_cap;
  } else {
    intersection_depth_limit = depth < 0 ? 0 : static_cast<int32_t>(depth);
  }
  return intersection_tolerance;
}

namespace {

// Where x lies along the chord of s, as a fraction of the chord's length.
double chord_fraction(const curve_segment& s, const vec2& x) {
  // Distance from the start, not a projection: at the leaf the chord is taken as the curve, and a
  // zero chord maps everything to 0.
  vec2 p0 = s.point(0);
  vec2 p3 = s.point(3);
  double chord2 = (p3.x - p0.x) * (p3.x - p0.x) + (p3.y - p0.y) * (p3.y - p0.y);
  if (chord2 == 0) return 0;
  double along2 = (x.x - p0.x) * (x.x - p0.x) + (x.y - p0.y) * (x.y - p0.y);
  return std::sqrt(along2 / chord2);
}

void intersect_recursive(const curve_segment& a, double a0, double a1, int32_t depth_a,
                         const curve_segment& b, double b0, double b1, int32_t depth_b,
                         intersection_result& r) {
  // Overlapping curves meet everywhere: the search ends once the result is full.
  if (r.count >= max_intersections) return;
  report_fraction(0.0);
  double tolerance = intersection_tolerance;
  // Both halves always go one level deeper together, so either depth reaching the limit stops the
  // search.
  if ((a1 - a0 <= tolerance && b1 - b0 <= tolerance) || depth_a >= intersection_depth_limit ||
      depth_b >= intersection_depth_limit) {
    vec2 pa0 = a.point(0), pa3 = a.point(3), pb0 = b.point(0), pb3 = b.point(3);
    vec2 x;
    if (segment_intersection({pa0, pa3}, {pb0, pb3}, x) == segments_apart) return;
    double ta = a0 + (a1 - a0) * chord_fraction(a, x);
    double tb = b0 + (b1 - b0) * chord_fraction(b, x);
    // A crossing on a subdivision point is met by every leaf that touches it.
    for (int32_t i = 0; i < r.count; ++i) {
      // An earlier hit closer than this leaf's width in both parameters counts as the same
      // crossing.
      if (std::fabs(r.a[i] - ta) <= a1 - a0 && std::fabs(r.b[i] - tb) <= b1 - b0) return;
    }
    r.a[r.count] = ta;
    r.b[r.count] = tb;
    ++r.count;
    return;
  }
  segment_halves ha = a.split_half();
  segment_halves hb = b.split_half();
  double am = (a0 + a1) / 2;
  double bm = (b0 + b1) / 2;
  struct half {
    const curve_segment& s;
    double lo;
    double hi;
  };
  const half a_halves[2] = {{*ha.first, a0, am}, {*ha.second, am, a1}};
  const half b_halves[2] = {{*hb.first, b0, bm}, {*hb.second, bm, b1}};
  // Halves of b form the outer loop, so hits come in that visiting order.
  for (const half& hb_half : b_halves) {
    for (const half& ha_half : a_halves) {
      if (boxes_overlap(ha_half.s, hb_half.s)) {
        intersect_recursive(ha_half.s, ha_half.lo, ha_half.hi, depth_a + 1, hb_half.s,
                            hb_half.lo, hb_half.hi, depth_b + 1, r);
      }
    }
  }
}

}  // namespace

intersection_result intersect_segments(const curve_segment& a, const curve_segment& b) {
  intersection_result r{};
  r.count = 0;
  if (boxes_overlap(a, b)) intersect_recursive(a, 0, 1, 0, b, 0, 1, 0, r);
  // When the result has room, -1 in both parameters marks the end of the hits.
  if (r.count < max_intersections) r.a[r.count] = r.b[r.count] = -1;
  return r;
}

void cut_at_intersections(curve_segment& a, curve_segment& b, segment_cuts& cuts) {
  cuts.hits = intersect_segments(a, b);
  const intersection_result& hits = cuts.hits;
  for (int32_t i = 0; i < hits.count; ++i) {
    // Each cut is measured from the previous hit's parameter, because split_at works on what is
    // left after earlier cuts.
    double a_prev = i == 0 ? 0 : hits.a[i - 1];
    double b_prev = i == 0 ? 0 : hits.b[i - 1];
    a.split_at(hits.a[i], cuts.a[i], a_prev);
    b.split_at(hits.b[i], cuts.b[i], b_prev);
  }
  // The last remainder becomes the final piece, so count hits yield count + 1 pieces per curve.
  cuts.a[hits.count].copy_from(a);
  cuts.b[hits.count].copy_from(b);
}

void cut_pair(const curve_segment& a, const curve_segment& b, segment_cuts& cuts) {
  // The clones share points with a and b, but splitting only replaces held points and never writes
  // their coordinates. a and b stay as they were.
  std::unique_ptr<curve_segment> copy_a = a.clone();
  std::unique_ptr<curve_segment> copy_b = b.clone();
  cut_at_intersections(*copy_a, *copy_b, cuts);
}

int16_t crossing_sense(const curve_segment& a, double ta, double tb, const curve_segment& b) {
  if (a.kind != segment_cubic || b.kind != segment_cubic) return 0;
  // The tangent is a finite difference. Near the end it steps back, and the sign flip keeps the
  // tangent pointing forward.
  constexpr double step = 0.0001;
  vec2 at = a.point_at(ta);
  auto direction = [&](const curve_segment& s, double t) {
    bool back = t + step > 1;
    vec2 next = s.point_at(back ? t - step : t + step);
    double sign = back ? -1 : 1;
    vec2 d{sign * (next.x - at.x), sign * (next.y - at.y)};
    double length = vec2_length(d);
    return vec2{d.x / length, d.y / length};
  };
  vec2 da = direction(a, ta);
  vec2 db = direction(b, tb);
  // Answers 1 when b's tangent turns clockwise from a's (negative cross product), and 0 otherwise.
  // Both tangents are measured from a's point at ta.
  return da.x * db.y - da.y * db.x < 0 ? 1 : 0;
}

}  // namespace qleng
