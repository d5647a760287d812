/*
 * Computes a point pair's separation, direction, residuals, lever arms and contact point, and
 * hands solved forces to its bodies. refresh_state derives the direction for each mode. motion
 * gathers both points' levels into a pair_motion that pair_residuals reads. Pins between fixed
 * points on free bodies, and contacts of steady points, take shortcut paths that place the
 * separation, direction, lever arms and coupling terms together. Each value is kept in its epoch
 * cache only while the points are steady. Attaching invalidates every cache, so the next request
 * recomputes. apply turns a local force by the direction and splits it between the two bodies,
 * using the kept lever arms when the assembly took them.
 */
#include "objects/point_pair.h"

#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/engine_registry.h"
#include "objects/point.h"
#include "objects/point_coupling.h"
#include "objects/point_kinematics.h"

namespace qleng {

namespace {

model_object* make_point_pair() { return new point_pair(); }
object_maker_registration point_pair_maker{object_type::point_pair, &make_point_pair,
                                           described_code};

vec2 plane_part(const vec3& v) { return {v.x, v.y}; }

// A null point has no type, so a missing point never selects a mode.
bool point_of_type(const point* p, int32_t code) { return p && p->type_code() == code; }

// Two discs' contact point: on the line from A's centre pa along d to B's,
// dividing it as their radii.
vec2 circles_contact(const vec2& pa, const vec2& d, double rA, double rB) {
  // Example: pa (0,0), d (3,0), rA 1 and rB 2 give (1,0), which lies rA from A's centre and rB
  // from B's.
  return {pa.x + d.x * rA / (rA + rB), pa.y + d.y * rA / (rA + rB)};
}

// A disc's contact point against an edge of direction u: its centre pb less
// its radius along u.
vec2 circle_edge_contact(const vec2& pb, double rB, const vec2& u) { return {pb.x - rB * u.x, pb.y - rB * u.y}; }

}  // namespace

// Decides once whether the rotation may be cached: constant only with reference 0 and no angle
// formula. Every call still recomputes the angle as the formula plus the body's angle. An angle of
// 0 gives exactly (1,0), which turned_by passes through untouched.
vec2 attachment_rotation_now(attachment& att) {
  if (att.cache_mode == cache_undecided)
    att.cache_mode = (att.reference == 0 && !holds_formula(att.angle_offset)) ? cache_constant
                                                                              : cache_recomputed;
  double angle = formula_now(att.angle_offset) + (att.body ? att.body->pose().angle : 0.0);
  att.direction = angle == 0 ? vec2{1, 0} : vec2{std::cos(angle), std::sin(angle)};
  return att.direction;
}

point_pair::point_pair() = default;
point_pair::~point_pair() = default;

int32_t point_pair::type_code() const { return object_type::point_pair; }
int32_t point_pair::family_code() const { return object_type::point_pair; }

void point_pair::reset(int32_t code) {
  invalidate();
  model_object::reset(code);
}

void point_pair::invalidate() {
  // Zeroing steady_epoch_ makes the next steady() check the points anew at any nonzero state
  // epoch.
  steady_epoch_ = 0;
  direction_cache.invalidate();
  lever_cache.invalidate();
  terms_cache.invalidate();
  sep_cache.invalidate();
  for (epoch_cache& c : res_cache) c.invalidate();
}

void point_pair::mode_from_link() {
  // A positive link reference counts as mode 0; zero or a negative reference is the mode itself. A
  // gear point a, then a spline point on either side, override it, and each override is written
  // back to the link.
  mode = link ? (link->reference > 0 ? 0 : link->reference) : 0;
  auto publish = [this](int32_t m) {
    mode = m;
    if (link) link->reference = m;
  };
  if (point_of_type(a, object_type::gear_point)) publish(pair_gear);
  if (point_of_type(a, object_type::spline_point)) publish(pair_spline);
  // A spline point b is swapped into a, because the spline mode's track() casts a to spline_point.
  if (point_of_type(b, object_type::spline_point)) {
    point* t = a;
    a = b;
    b = t;
    publish(pair_spline);
  }
}

void point_pair::attach_points(point* pa, point* pb, attachment* l) {
  a = pa;
  b = pb;
  // Reattaching clears any third point and derives the mode from the link, so stale values must be
  // dropped afterwards.
  third = nullptr;
  link = l;
  mode_from_link();
  invalidate();
}

void point_pair::attach(body_base* ba, body_base* bb, attachment* l) {
  auto attach_point = [](body_base* body) -> point* {
    // Each body contributes its centre point when offset_flag is set, else its reference point.
    return body->offset_flag ? &body->centre_point : static_cast<point*>(&body->reference_point);
  };
  attach_points(attach_point(ba), attach_point(bb), l);
}

void point_pair::attach_with(point* pa, point* pb, point* t, int32_t m) {
  a = pa;
  b = pb;
  third = t;
  // Without a link, the mode is given directly and mode_from_link's swap does not run. With
  // pair_spline, pa must therefore already be the spline point.
  link = nullptr;
  mode = m;
  invalidate();
}

void point_pair::attach_with_value(point* pa, point* pb, point* t, double v, int32_t m) {
  attach_with(pa, pb, t, m);
  value = v;
}

const vec3& point_pair::separation() {
  if (!kept(sep_cache, 0)) {
    // This is b's pose minus a's, angle included. It is kept for the state epoch only while the
    // points are steady.
    sep = pose_difference(b->world_pose(), a->world_pose());
    keep(sep_cache, 0);
  }
  return sep;
}

[[gnu::always_inline]] inline vec2 point_pair::edge_direction() {
  return pair_edge_direction(plane_part(a->world_pose()), third->world_position());
}

const vec2& point_pair::refresh_state() {
  // Idle modes answer their last direction without marking the cache.
  if (idle()) return u;
  switch (mode) {
    case pair_frame:
      // Without a link, the frame's direction is the world x axis.
      u = link ? attachment_rotation(*link) : vec2{1, 0};
      break;
    case pair_edge: case pair_circle_edge: case pair_edge_value:
      // The edge's residuals read no length: distance() takes it when asked.
      u = edge_direction();
      break;
    case pair_spline: {
      vec3 out;
      double k = 0;
      // A failed search keeps the previous track and curvature. The direction is then rebuilt from
      // the kept angle.
      if (static_cast<spline_point*>(a)->track(b->world_pose(), out, &k) == 0) {
        track = out;
        kappa = k;
      }
      u = {std::cos(track.angle), std::sin(track.angle)};
      break;
    }
    case pair_gear: {
      // The gear direction runs between the two bodies' poses, not the points'. Below
      // pair_min_length it is zero rather than a division by a near-zero length.
      vec2 d{body_b()->pose().x - body_a()->pose().x, body_b()->pose().y - body_a()->pose().y};
      length = vec2_length(d);
      u = length < pair_min_length ? vec2{0, 0} : vec2{d.x / length, d.y / length};
      break;
    }
    default:
      pair_line_direction(mode, plane_part(separation()), u, length);
      break;
  }
  // The cache is marked for the spline mode too, but state() bypasses it for that mode.
  keep(direction_cache, 0);
  return u;
}

double point_pair::distance() {
  state();
  // Edge modes measure the separation's plane length on request; the others answer the length
  // refresh_state set.
  return pair_is_edge_mode(mode) ? vec2_length(plane_part(separation())) : length;
}

const vec3& point_pair::curve_point() {
  state();
  return track;
}

double point_pair::curvature() {
  state();
  return kappa;
}

// Velocity fields are filled only from level 1 and acceleration fields from level 2; any level not
// reached keeps its default.
pair_motion point_pair::motion(int32_t level) {
  pair_motion m;
  // The points' levels are current from here on: read as they stand.
  a->update_levels(level);
  b->update_levels(level);
  state();
  m.u = u;
  m.length = length;
  m.d = separation();
  if (level >= 1) {
    m.dv = pose_difference(b->velocity, a->velocity);
    m.wA = a->velocity.angle;
    m.wB = b->velocity.angle;
  }
  if (level >= 2) {
    m.da = pose_difference(b->acceleration, a->acceleration);
    m.alA = a->acceleration.angle;
    m.alB = b->acceleration.angle;
  }
  // A missing body counts as radius 0.
  m.rA = body_a() ? body_a()->radius : 0;
  m.rB = body_b() ? body_b()->radius : 0;
  if (third) {
    const vec3& o = third->local_position();
    m.ox = o.x;
    m.oy = o.y;
  }
  m.value = value;
  if (mode == pair_frame && body_a()) {
    if (level >= 1) m.w_body = body_a()->velocity().angle;
    if (level >= 2) {
      m.al_body = body_a()->acceleration().angle;
      // w_ref is read only when the link's direction is recomputed from a body, since that
      // direction then turns with the body.
      if (link && link->cache_mode == cache_recomputed && link->body)
        m.w_ref = link->body->velocity().angle;
    }
  }
  if (mode == pair_spline) {
    m.track = track;
    m.curvature = kappa;
    m.pB = b->world_pose();
  }
  if (mode == pair_gear) {
    body_base* ba = body_a();
    body_base* bb = body_b();
    m.dc = plane_part(pose_difference(bb->centre_pose(), ba->centre_pose()));
    if (level >= 1) m.dvc = plane_part(pose_difference(bb->velocity(), ba->velocity()));
    if (level >= 2) m.dac = plane_part(pose_difference(bb->acceleration(), ba->acceleration()));
  }
  return m;
}

bool point_pair::refresh_pin_residuals(int32_t top) {
  // Only a frame pair with no third point and a constant link direction qualifies. Both points
  // must also be fixed on free bodies, and refresh_fixed_levels leaves their levels current.
  if (third != nullptr || link == nullptr || link->cache_mode != cache_constant) return false;
  if (!a->refresh_fixed_levels(top) || !b->refresh_fixed_levels(top)) return false;
  // The values the other requests read, kept with the residuals.
  u = link->direction;
  // u and sep are marked here, so later state() and separation() calls read these values.
  direction_cache.mark(epochs.state);
  sep = pose_difference(b->world, a->world);
  sep_cache.mark(epochs.state);
  body_base& on = *a->body;
  const vec3 rate = top >= 1 ? pose_difference(b->velocity, a->velocity) : vec3{};
  const vec3 accel = top >= 2 ? pose_difference(b->acceleration, a->acceleration) : vec3{};
  // The rates come from body a, and the reference turns at 0 because the direction is constant.
  frame_residuals(sep, rate, accel, u, on.state_.velocity.angle, top >= 2 ? on.acceleration().angle : 0.0, 0.0,
                  top, res);
  // Every level up to top is marked without a steadiness check.
  for (int32_t level = 0; level <= top; ++level) res_cache[level].mark(epoch_of(level));
  return true;
}

template <int32_t contact_mode>
[[gnu::always_inline]] inline bool point_pair::refresh_contact_residuals(int32_t top) {
  // Edge contacts need the third point for the edge's direction; disc pairs do not. Pairs whose
  // points are not steady take the general path.
  if ((contact_mode != pair_circles && third == nullptr) || !steady()) return false;
  // A residual of this state taken already placed the values of the pose
  // (a higher level asked now reads them as they stand).
  const bool placed = kept(res_cache[0], 0);
  // The points' levels are current from here on: read as they stand.
  a->update_levels(top);
  b->update_levels(top);
  if (!placed) place_contact_pose<contact_mode>();
  const vec3 rate = top >= 1 ? pose_difference(b->velocity, a->velocity) : vec3{};
  const vec3 accel = top >= 2 ? pose_difference(b->acceleration, a->acceleration) : vec3{};
  const double al = top >= 2 ? a->acceleration.angle : 0.0;
  // Disc pairs pass both radii, a disc against an edge only b's, and a point against an edge none.
  if constexpr (contact_mode == pair_circles) {
    const double alB = top >= 2 ? b->acceleration.angle : 0.0;
    circles_residuals({sep, rate, accel}, u, length, a->velocity.angle, al, b->velocity.angle, alB, a->body->radius,
                      b->body->radius, top, res);
  } else if constexpr (contact_mode == pair_circle_edge) {
    const double alB = top >= 2 ? b->acceleration.angle : 0.0;
    edge_residuals(contact_mode, {sep, rate, accel}, u, a->velocity.angle, al, b->velocity.angle, alB,
                   b->body->radius, top, res);
  } else {
    edge_residuals(contact_mode, {sep, rate, accel}, u, a->velocity.angle, al, 0.0, 0.0, 0.0, top, res);
  }
  for (int32_t level = 0; level <= top; ++level) res_cache[level].mark(epoch_of(level));
  return true;
}

template <int32_t contact_mode>
[[gnu::always_inline]] inline void point_pair::place_contact_pose() {
  // The values the other requests read, kept with the residuals.
  sep = pose_difference(b->world, a->world);
  sep_cache.mark(epochs.state);
  const vec2 pa = plane_part(a->world), pb = plane_part(b->world);
  vec2 at = pb;
  if constexpr (contact_mode == pair_circles) {
    pair_line_direction(contact_mode, plane_part(sep), u, length);
    at = circles_contact(pa, plane_part(sep), a->body->radius, b->body->radius);
  } else {
    u = edge_direction();
    // A point against an edge touches at b itself, the default above.
    if constexpr (contact_mode == pair_circle_edge) at = circle_edge_contact(pb, b->body->radius, u);
  }
  direction_cache.mark(epochs.state);
  // The lever arms and the coupling terms come with the pose.
  place_levers_at(at);
  lever_cache.mark(epochs.state);
  place_terms(u);
  terms_cache.mark(epochs.state);
}

void point_pair::refresh_residuals(int32_t top) {
  // The fast paths keep their own values and return early. Otherwise one pair motion at top feeds
  // pair_residuals.
  switch (mode) {
    case pair_frame:
      if (refresh_pin_residuals(top)) return;
      break;
    case pair_edge:
      if (refresh_contact_residuals<pair_edge>(top)) return;
      break;
    case pair_circle_edge:
      if (refresh_contact_residuals<pair_circle_edge>(top)) return;
      break;
    case pair_circles:
      if (refresh_contact_residuals<pair_circles>(top)) return;
      break;
    default:
      break;
  }
  pair_residuals(mode, motion(top), top, res);
  const bool steady_points = steady();
  // Levels 0 to top are kept, or invalidated, all together, which levels_kept relies on.
  for (int32_t level = 0; level <= top; ++level) keep(res_cache[level], level, steady_points);
}

vec2 point_pair::contact_point() {
  vec2 pa = plane_part(a->world_pose()), pb = plane_part(b->world_pose());
  // d comes from the points' current poses, before state() can run a spline search.
  vec2 d{pb.x - pa.x, pb.y - pa.y};
  state();
  switch (mode) {
    case pair_outer_value: case pair_inner_value: case pair_vertex_circle: case pair_edge:
    case pair_line: case pair_frame:
      return pb;
    case pair_circles:
      return circles_contact(pa, d, body_a()->radius, body_b()->radius);
    case pair_offset_circles: {
      const vec3& o = third->local_position();
      // This is the division of circles_contact, with the third point's local x and y in place of
      // the two radii.
      return {pa.x + d.x * o.x / (o.x + o.y), pa.y + d.y * o.x / (o.x + o.y)};
    }
    case pair_inner_offsets: {
      const vec3& o = third->local_position();
      // Example: length 2, o.x 3 and o.y 1 give along 3, so the point lies 3 from pa, against u.
      double along = (length + o.x + o.y) / 2;
      // d / L, which is -u for this mode (kept while the points coincide)
      return {pa.x - along * u.x, pa.y - along * u.y};
    }
    case pair_edge_value:
      // This uses value where the circle_edge mode uses b's radius.
      return {pb.x - value * u.x, pb.y - value * u.y};
    case pair_circle_edge:
      return circle_edge_contact(pb, body_b()->radius, u);
    default:
      // Unlisted modes have no contact point and answer the origin.
      return {0, 0};
  }
}

[[gnu::always_inline]] inline void point_pair::place_levers_at(const vec2& at) {
  contact_at = at;
  const vec3 c{at.x, at.y, 0};
  // Both arms run from each body's centre to the same contact point; each angle component is minus
  // that centre's angle.
  lever[0] = pose_difference(c, body_a()->centre_pose());
  lever[1] = pose_difference(c, body_b()->centre_pose());
}

const vec3& point_pair::lever_arm(int32_t which) {
  // Any which other than 0 answers side 1.
  if (kept(lever_cache, 0)) return lever[which == 0 ? 0 : 1];
  body_base* ba = body_a();
  if (pair_is_contact_mode(mode)) {
    // From the value as it stands, not read back from the field just written.
    place_levers_at(contact_point());
  } else if (mode == pair_frame || mode == pair_spline) {
    // The frame and spline modes measure both arms at b's world pose, side 0 from a's body centre.
    lever[0] = pose_difference(b->world_pose(), ba->centre_pose());
    lever[1] = b->centre_offset();
  } else if (mode == pair_line || mode == pair_gear) {
    lever[0] = a->centre_offset();
    lever[1] = b->centre_offset();
  } else {
    // Other modes have no lever arms and act at the centres.
    lever[0] = lever[1] = vec3{0, 0, 0};
  }
  keep(lever_cache, 0);
  return lever[which == 0 ? 0 : 1];
}

[[gnu::always_inline]] inline void point_pair::place_terms(const vec2& dir) {
  const vec2 r1 = plane_part(lever[1]), r0 = plane_part(lever[0]);
  // terms[0] run along dir and terms[1] along dir a quarter turn on; each side-1 half is the
  // reverse.
  terms_along(dir, r0, r1, terms[0]);
  terms_along({-dir.y, dir.x}, r0, r1, terms[1]);
}

void point_pair::place_current_terms() {
  // A curve's direction follows the tracked point, searched on every request.
  const vec2 dir = state();
  // One request finds both sides' lever arms.
  lever_arm(1);
  place_terms(dir);
  keep(terms_cache, 0);
}

void point_pair::apply(int32_t m, const double local[3]) {
  // One load per component (volatile keeps the compiler from merging them):
  // the drives just stored them apart, and a wide load over two such stores
  // waits for both to drain.
  const volatile double* parts = local;
  const double x = parts[0], y = parts[1], angle = parts[2];
  const double taken[3] = {x, y, angle};
  // A force whose components are all zero, of either sign, moves nothing and returns here. A NaN
  // component counts as nonzero and is applied.
  if (!force_to_apply(taken)) return;
  vec3 F = transform_terms({x, y, angle});
  // Body b takes F and body a takes its negation.
  vec3 minus_F{-F.x, -F.y, -F.angle};
  body_base* ba = body_a();
  body_base* bb = body_b();
  // Lever arms the solver's assembly took in this state say where each body
  // takes the force; without them each body measures it.
  const bool levers = levers_current();
  const bool contact = pair_is_contact_mode(mode);
  vec2 at_a, at_b;
  if (contact) {
    // Contacts apply both forces at one point: the kept contact point when the levers are current,
    // else one computed now.
    at_a = at_b = levers ? contact_at : contact_point();
  } else if (mode == pair_line || mode == pair_gear) {
    at_a = plane_part(a->world_pose());
    at_b = plane_part(b->world_pose());
  } else {
    // Other modes apply both at b's world position.
    at_a = at_b = plane_part(b->world_pose());
  }
  // A contact force carries the other body's id as its tag; any other force carries 0.
  const int32_t tag_a = contact ? bb->id : 0, tag_b = contact ? ba->id : 0;
  if (levers) {
    // With current levers, each body takes the kept arm instead of measuring it from at_a or at_b.
    bb->add_force_about(m, F, at_b, plane_part(lever[1]), tag_b);
    ba->add_force_about(m, minus_F, at_a, plane_part(lever[0]), tag_a);
  } else {
    bb->add_force(m, F, at_b, tag_b);
    ba->add_force(m, minus_F, at_a, tag_a);
  }
}

}  // namespace qleng
