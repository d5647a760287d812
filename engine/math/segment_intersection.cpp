/*
 * Decides whether and where two segments meet, and how a segment lies against a circle.
 * segment_intersection first rejects on bounding boxes, then classifies each segment's ends
 * against the other with side(). A proper crossing is located by its parameter along the first
 * segment, while touching ends are reported by which end lies on the other segment.
 */
#include "math/segment_intersection.h"

#include "math/vec2_ops.h"

namespace qleng {

namespace {

box box_of(const segment_ends& s) {
  return {max_double(s.start.x, s.end.x), min_double(s.start.x, s.end.x),
          max_double(s.start.y, s.end.y), min_double(s.start.y, s.end.y)};
}

// +1 left of the segment from o along v, -1 right; on its line: -1 behind o,
// +1 beyond the end, 0 on the segment (ends included).
int side(const vec2& x, const vec2& o, const vec2& v) {
  vec2 r;
  vec2_sub(x, o, r);
  // The two cross-product terms are compared directly, so equal terms mean x lies on the line.
  const double left = v.x * r.y;
  const double right = v.y * r.x;
  if (left > right) return 1;
  if (left < right) return -1;
  // On the line, a component of r pointing against v puts x behind o.
  if (v.x * r.x < 0.0 || v.y * r.y < 0.0) return -1;
  // x is beyond the end when it is farther from o than v is long, compared by squared lengths.
  if (vec2_length2(r) > vec2_length2(v)) return 1;
  return 0;
}

}  // namespace

int segment_intersection(const segment_ends& a, const segment_ends& b, vec2& at) {
  if (!box_pair_overlap(box_of(a), box_of(b))) return segments_apart;

  vec2 da, db;
  vec2_sub(a.end, a.start, da);
  vec2_sub(b.end, b.start, db);
  const int s1 = side(b.start, a.start, da);
  const int s2 = side(b.end, a.start, da);
  const int s3 = side(a.start, b.start, db);
  const int s4 = side(a.end, b.start, db);
  // When both ends of one segment give the same non-zero answer, the segments cannot meet.
  if (s1 * s2 > 0 || s3 * s4 > 0) return segments_apart;

  // No end lies on the other segment, so this is a proper crossing, located along a.
  if (s1 != 0 && s2 != 0 && s3 != 0 && s4 != 0) {
    const double denominator = db.y * da.x - db.x * da.y;
    double u = 0.0;
    if (denominator != 0.0) {
      // u is the crossing's parameter along a. With a zero denominator it stays 0, and the answer
      // becomes a.start.
      u = ((a.start.y - b.start.y) * db.x - (a.start.x - b.start.x) * db.y) / denominator;
    }
    // Clamping to [0, 1] keeps rounding from placing the point off a.
    u = min_double(max_double(u, 0.0), 1.0);
    at = {a.start.x + u * da.x, a.start.y + u * da.y};
    return segments_cross;
  }

  const struct {
    int side;
    const vec2& point;
    segment_meeting code;
  } ends[] = {{s1, b.start, meet_at_q0},
              {s2, b.end, meet_at_q1},
              {s3, a.start, meet_at_p0},
              {s4, a.end, meet_at_p1}};
  // An end point lies on the other segment: one found is the answer, two or
  // more meet at the midpoint of the first two.
  const vec2* first = nullptr;
  int code = segments_apart;
  for (const auto& end : ends) {
    if (end.side != 0) continue;
    if (first != nullptr) {
      // For example, collinear overlapping segments where b.start and a.end each lie on the other
      // give the midpoint of those two points.
      at = {(first->x + end.point.x) * 0.5, (first->y + end.point.y) * 0.5};
      return meet_at_two_ends;
    }
    first = &end.point;
    code = end.code;
  }
  if (first != nullptr) at = *first;
  return code;
}

int segment_circle_relation(const vec2& a, const vec2& b, double r, const vec2& o) {
  vec2 e, w, w2;
  vec2_sub(b, a, e);
  vec2_sub(o, a, w);
  const double k = vec2_cross(e, w);
  const double r2 = r * r;
  // k is the cross product of the edge and the offset to o, so k*k / |e|^2 is o's squared distance
  // from the line. Beyond r, they are apart.
  if (r2 * vec2_length2(e) < k * k) return circle_apart;
  vec2_sub(o, b, w2);
  // o projects within the segment and lies right of the direction a to b.
  if (vec2_dot(e, w) >= 0.0 && vec2_dot(e, w2) <= 0.0 && k < 0.0) return circle_cuts_side;
  // Otherwise the ends decide, the start before the end.
  if (vec2_length2(w) <= r2) return circle_holds_start;
  if (vec2_length2(w2) <= r2) return circle_holds_end;
  return circle_apart;
}

}  // namespace qleng
