/*
 * Builds contact entries from two crossings between body outlines. An outline_crossing keeps only
 * the first crossing given to set or take, with segment indices and parameters on each body, until
 * reset. The contact functions wrap each body in an outline_body, lay a chord between the two
 * crossing points on each polygon outline, and project the chord's midpoint onto the outline. They
 * then orient the chord, fit a circle, pick a contact kind and append it with add_contact. At the
 * end they reset both crossings, so the crossings can be set again.
 */
#include "collision/outline_crossing.h"

#include "base/type_codes.h"
#include "collision/collision_state.h"
#include "math/circumcentre.h"
#include "objects/body_base.h"
#include "objects/body_outline.h"
#include "objects/circle_arc.h"
#include "objects/constraint.h"
#include "objects/curve_segment.h"

namespace qleng {

// A circle body takes its centre from the pose and half its diameter as radius; any other body is
// cast to a polygon body, and fit_circle fills its centre and radius later.
outline_body::outline_body(body_base* b) : body(b) {
  if (b->type_code() == object_type::circle_body) {
    circle = true;
    const vec3& pose = b->pose();
    centre = {pose.x, pose.y};
    radius = static_cast<circle_body*>(b)->diameter / 2;
    return;
  }
  auto* polygon = static_cast<::qleng::body*>(b);
  polygon->world_vertex(0);  // places the outline where the body is now
  outline = polygon->outline.get();
  curved = polygon->curved != 0;
}

void outline_crossing::reset() {
  is_set = 0;
  index1 = index2 = -1;
  parameter1 = parameter2 = 0;
}

int16_t outline_crossing::set(const vec2& at, int32_t i1, int32_t i2, double t1, double t2,
                              body_base* b1, body_base* b2, const curve_segment& s1,
                              const curve_segment& s2) {
  // A held crossing is kept: the call answers 0 and changes nothing, so only the first crossing
  // after reset is stored.
  if (is_set) return 0;
  point = at;
  index1 = i1;
  index2 = i2;
  parameter1 = t1;
  parameter2 = t2;
  body1 = b1;
  body2 = b2;
  is_set = 1;
  sense = crossing_sense(s1, t1, t2, s2);
  return 1;
}

// The copy goes only into an unset crossing, and is_set follows the other one, so taking an unset
// crossing answers 1 yet leaves this one unset.
int16_t outline_crossing::take(const outline_crossing& other) {
  if (is_set) return 0;
  point = other.point;
  spare = other.spare;
  index1 = other.index1;
  index2 = other.index2;
  is_set = other.is_set;
  parameter1 = other.parameter1;
  parameter2 = other.parameter2;
  sense = other.sense;
  body1 = other.body1;
  body2 = other.body2;
  return 1;
}

namespace {

vec2 start_of(const segment& s) { return {s.p[0], s.p[1]}; }
vec2 end_of(const segment& s) { return {s.q[0], s.q[1]}; }

// Sets the outline's contact segment to the chord between the two
// intersections and projects its midpoint onto the outline between segments
// i and j; answers the projection's distance from the midpoint.
double measure(outline_body& side, const vec2& p1, const vec2& p2, int32_t i, int32_t j) {
  const double p[2] = {p1.x, p1.y};
  const double q[2] = {p2.x, p2.y};
  segment_make(side.outline->contact, p, q);
  return side.outline->project_midpoint(i, j, side.curved);
}

// Turns the side's contact segment so that the other side's projection lies
// on its left.
void orient_by(outline_body& side, const outline_body& other) {
  const double c[2] = {other.outline->projection.x, other.outline->projection.y};
  segment_orient(side.outline->contact, c);
}

// The circle through the contact segment's ends and the projection: the
// outline's curvature over the overlap.
void fit_circle(outline_body& side) {
  const segment& s = side.outline->contact;
  side.radius = circumcentre(start_of(s), end_of(s), side.outline->projection, side.centre);
}

int16_t projections_agree(const outline_body& a, const outline_body& b) {
  return a.outline->projections_agree(*b.outline, 1.0, 1.0);
}

}  // namespace

void outline_contact(outline_crossing& r1, outline_crossing& r2, object_list& contacts) {
  outline_body sides[2] = {outline_body(r1.body1), outline_body(r1.body2)};
  const int32_t first[2] = {r1.index1, r1.index2};
  const int32_t second[2] = {r2.index1, r2.index2};
  // Both polygon sides are measured before either is oriented, because orient_by reads the other
  // side's projection, which only measure sets.
  for (int k = 0; k < 2; ++k) {
    if (!sides[k].circle) measure(sides[k], r1.point, r2.point, first[k], second[k]);
  }
  // With a circle on either side, the chords are not oriented and circles_overlap decides inner;
  // otherwise projections_agree decides it.
  const bool with_circle = sides[0].circle || sides[1].circle;
  for (int k = 0; k < 2; ++k) {
    if (sides[k].circle) continue;
    if (!with_circle) orient_by(sides[k], sides[1 - k]);
    fit_circle(sides[k]);
  }
  const outline_body& a = sides[0];
  const outline_body& b = sides[1];
  const bool inner = with_circle ? circles_overlap(a.centre, a.radius, b.centre, b.radius) != 0
                                 : projections_agree(a, b) != 0;
  const double data[6] = {a.centre.x, a.centre.y, b.centre.x, b.centre.y, a.radius, b.radius};
  // The crossings are cleared only after their points and indices have been read.
  r1.reset();
  r2.reset();
  add_contact(contacts, a.body, b.body, 0, 0, data, nullptr,
              inner ? contact_inner_offsets : contact_offset_circles);
}

void outline_polygon_contact(outline_crossing& r1, outline_crossing& r2, object_list& contacts) {
  outline_body one(r1.body1), two(r1.body2);
  const double d1 = measure(one, r1.point, r2.point, r1.index1, r2.index1);
  const double d2 = measure(two, r1.point, r2.point, r1.index2, r2.index2);
  orient_by(one, two);
  orient_by(two, one);
  // Example: one.curved true and two.curved false gives straight=two, straight_depth=d2,
  // curved_depth=d1; in every other case, both curved or neither, straight is one.
  const bool straight_second = one.curved && !two.curved;
  outline_body& straight = straight_second ? two : one;
  outline_body& curved = straight_second ? one : two;
  const double straight_depth = straight_second ? d2 : d1;
  const double curved_depth = straight_second ? d1 : d2;
  const bool one_segment = straight_second ? r1.index2 == r2.index2 : r1.index1 == r2.index1;
  fit_circle(curved);
  const segment& chord = straight.outline->contact;
  const vec2& r = straight.outline->projection;
  // The kind starts as edge; it becomes inner when the projections agree and the straight side is
  // deeper, and outer when the crossings lie on different segments of the straight body.
  int32_t kind = contact_edge_value;
  if (projections_agree(one, two) && straight_depth > curved_depth) kind = contact_inner_value;
  if (kind == contact_edge_value && !one_segment) kind = contact_outer_value;
  const double edge_data[7] = {chord.p[0], chord.p[1], chord.q[0], chord.q[1],
                               curved.centre.x, curved.centre.y, curved.radius};
  // An edge contact carries the straight chord with the curved circle, the other kinds the
  // straight projection with that circle.
  const double point_data[5] = {r.x, r.y, curved.centre.x, curved.centre.y, curved.radius};
  r1.reset();
  r2.reset();
  add_contact(contacts, straight.body, curved.body, 0, 0,
              kind == contact_edge_value ? edge_data : point_data, nullptr, kind);
}

}  // namespace qleng
