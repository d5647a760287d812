#include "objects/point.h"

#include <cmath>
#include <cstdint>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/engine_registry.h"
#include "objects/point_kinematics.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

model_object* make_point() { return new point(); }
model_object* make_gear_point() { return new gear_point(); }
object_maker_registration point_maker{object_type::point, &make_point, described_code};
object_maker_registration gear_point_maker{object_type::gear_point, &make_gear_point,
                                           described_code};

// Steps 2 to 4 of the kinematics, inline so that the values stay in
// registers (a vec3 handed back through memory field by field is read back
// wide, and waits for the stores to drain). The pose of a local position on
// a body (the position itself without one):
[[gnu::always_inline]] inline vec3 point_pose_on(body_base* body, const vec3& local) {
  if (!body) return local;
  const frame& f = body->reference_frame();
  vec2 p;
  frame_apply(p, f, vec2{local.x, local.y});
  return {p.x, p.y, f.angle + local.angle};
}

// The velocity at a lever arm from the centre of mass (the body's own at its
// reference; zero without a body).
vec3 point_velocity_at(body_base* body, const vec3& offset, bool reference) {
  if (!body) return {0, 0, 0};
  const vec3& v = body->velocity();
  if (reference) return v;
  return {v.x - v.angle * offset.y, v.y + v.angle * offset.x, v.angle};
}

// The levels of a body's reference point on a body alone at its centre of
// mass: the body's own values, its velocity v as the body answers it (a
// free body's state, the rates of the formulas that move it).
[[gnu::always_inline]] inline bool take_reference_levels(point& p, body_base& on, const vec3& v, int32_t level) {
  p.world = on.pose();
  p.centre = {0, 0, 0};
  p.velocity = v;
  p.world_cache.mark(epochs.state);
  p.velocity_cache.mark(epochs.state);
  if (level < 2) return true;
  p.acceleration = on.acceleration();
  p.acceleration_cache.mark(epochs.force);
  return true;
}

// The levels of a steady point fixed on a body alone at its centre of mass,
// of velocity v as the body answers it, in one pass; false, with nothing
// computed, for a point at a position of formulas. Each value is the one
// its request alone computes, built from the ones before as they stand.
[[gnu::always_inline]] inline bool take_levels_on(point& p, body_base& on, const vec3& v, int32_t level) {
  if (p.follows_body) return take_reference_levels(p, on, v, level);
  if (!p.local_fixed) return false;
  vec3 pose, offset, velocity;
  fixed_point_levels(on.reference_frame(), on.pose(), v, p.local, pose, offset, velocity);
  p.world = pose;
  p.centre = offset;
  p.velocity = velocity;
  p.world_cache.mark(epochs.state);
  p.velocity_cache.mark(epochs.state);
  if (level < 2) return true;
  p.acceleration = fixed_point_acceleration(offset, v.angle, on.acceleration());
  p.acceleration_cache.mark(epochs.force);
  return true;
}

// refresh_fixed_levels, inline in refresh_levels.
[[gnu::always_inline]] inline bool take_fixed_levels(point& p, int32_t level) {
  body_base* const on = p.body;
  if (on == nullptr || p.refresh != 0 || !on->plain_free()) return false;
  return take_levels_on(p, *on, on->state_.velocity, level);
}

}  // namespace

point::point() = default;
point::~point() = default;

int32_t point::type_code() const { return object_type::point; }
int32_t point::family_code() const { return object_type::point; }

int32_t point::read_point_fields(token_reader& in) {
  in.read_field_head();
  body_id = in.read_integer();
  in.read_formula_field(offset_x);
  in.read_formula_field(offset_y);
  in.read_formula_field(offset_angle);
  in.skip_token();
  in.skip_token();
  return model_object::read(in);
}

int32_t point::read(token_reader& in) { return read_point_fields(in); }

void point::register_formulas(world_model& model) {
  model.register_formula(&offset_x);
  model.register_formula(&offset_y);
  model.register_formula(&offset_angle);
  model_object::register_formulas(model);
}

body_base* point::resolve_body() {
  body = static_cast<body_base*>(current_model()->find_object(object_type::body, body_id));
  if (!body) raise_error(code_point_body_missing, id);
  return body;
}

void point::link() {
  resolve_body();
  bool formula_offset =
      holds_formula(offset_x) || holds_formula(offset_y) || holds_formula(offset_angle);
  refresh = body_id == 0 && formula_offset ? 1 : 0;
  invalidate_caches();
  // Values of pairs kept before the point knew whether it refreshes are stale.
  advance_state_epoch();
  model_object::link();
}

int32_t point::extra_state_size() const { return 3 * sizeof(double); }

void point::write_extra_state(double*& cursor) {
  const vec3& l = local_position();
  cursor[0] = l.x;
  cursor[1] = l.y;
  cursor[2] = l.angle;
  cursor += 3;
}

void point::reset(int32_t code) {
  body_id = 0;
  body = nullptr;
  refresh = 0;
  invalidate_caches();
  model_object::reset(code);
}

void point::drop_sub_objects() {
  offset_x.set_constant(0);
  offset_y.set_constant(0);
  offset_angle.set_constant(0);
  invalidate_caches();
  model_object::drop_sub_objects();
}

void point::invalidate_caches() {
  local_fixed = false;
  local_cache.invalidate();
  world_cache.invalidate();
  velocity_cache.invalidate();
  acceleration_cache.invalidate();
}

uint16_t point::body_stamp() const { return body ? body->position_stamp : 0; }

uint16_t point::body_acceleration_stamp() const { return body ? body->acceleration_stamp() : 0; }

void point::keep(epoch_cache& cache, uint64_t now) const {
  if (refreshes())
    cache.invalidate();
  else
    cache.mark(now);
}

bool point::at_body_reference() const {
  return follows_body && body && !body->offset_flag && !body->welded();
}

const vec3& point::refresh_local() {
  local = follows_body ? vec3{0, 0, 0}
                       : vec3{formula_now(offset_x), formula_now(offset_y), formula_now(offset_angle)};
  keep(local_cache, epochs.state);
  local_fixed = follows_body || !(holds_formula(offset_x) || holds_formula(offset_y) ||
                                   holds_formula(offset_angle));
  return local;
}

void point::acceleration_from_centre() {
  if (!body) {
    acceleration = {0, 0, 0};
    return;
  }
  const vec3& a = body->acceleration();
  acceleration = fixed_point_acceleration(centre, body->velocity().angle, a);
}

// The pose, the lever arm and the velocity in one pass: whoever asks for one
// of them in a state asks for the others too. A body moved by its position
// formulas computes its velocity from their rates, so that waits until asked.
// Each value is built from the ones before as they stand, not read back from
// the fields just written.
const vec3& point::refresh_world() {
  const bool reference = at_body_reference();
  const vec3 pose = reference ? body->pose() : point_pose_on(body, local_position());
  const vec3 offset = reference || !body ? vec3{0, 0, 0} : pose_difference(pose, body->centre_pose());
  world = pose;
  centre = offset;
  keep(world_cache, epochs.state);
  if (!body || body->root()->motion_mode != 1) {
    velocity = point_velocity_at(body, offset, reference);
    keep(velocity_cache, epochs.state);
  }
  return world;
}

const vec3& point::refresh_velocity() {
  velocity = point_velocity_at(body, centre_offset(), at_body_reference());
  keep(velocity_cache, epochs.state);
  return velocity;
}

const vec3& point::refresh_acceleration() {
  if (at_body_reference()) {
    acceleration = body->acceleration();
  } else {
    centre_offset();
    acceleration_from_centre();
  }
  keep(acceleration_cache, epochs.force);
  return acceleration;
}

bool point::refresh_fixed_levels(int32_t level) { return take_fixed_levels(*this, level); }

vec2 point::world_position() {
  if (!world_cache.current(epochs.state) && body != nullptr && local_fixed && !at_body_reference()) {
    const vec3 pose = point_pose_on(body, local);
    return {pose.x, pose.y};
  }
  const vec3& pose = world_pose();
  return {pose.x, pose.y};
}

void point::refresh_levels(int32_t level) {
  if (take_fixed_levels(*this, level)) return;
  refresh_other_levels(level);
}

void point::refresh_other_levels(int32_t level) {
  // A steady point fixed on any other body alone at its centre of mass (a
  // fixed one, one that formulas move) takes them in one pass as well.
  if (refresh == 0 && (follows_body || local_fixed) && body != nullptr && body->alone_at_centre()) {
    take_levels_on(*this, *body, body->velocity(), level);
    return;
  }
  world_pose();
  world_velocity();
  if (level >= 2) world_acceleration();
}

uint16_t point::update_position() {
  world_pose();
  return body_stamp();
}

uint16_t point::update_velocity() {
  world_velocity();
  return body_stamp();
}

uint16_t point::update_acceleration() {
  world_acceleration();
  return body_acceleration_stamp();
}

void point::place_at_world(double x, double y, const frame& to_body) {
  vec2 local_xy;
  frame_apply(local_xy, to_body, vec2{x, y});
  place_at(local_xy.x, local_xy.y, 0);
}

void point::place_at(double x, double y, double angle) {
  offset_x.set_constant(x);
  offset_y.set_constant(y);
  offset_angle.set_constant(angle);
  invalidate_caches();
  // Constant offsets: the local position stands as placed from here on.
  local = follows_body ? vec3{0, 0, 0} : vec3{x, y, angle};
  local_fixed = true;
}

void point::place_at_vertex(int32_t i) {
  int32_t n = body ? body->vertex_count() : 0;
  vec3 v{0, 0, 0};
  if (n > 0) v = body->local_vertex(((i % n) + n) % n);
  place_at(v.x, v.y, 0);
}

void point::copy_offsets(const point& other) {
  copy_formula(offset_x, other.offset_x);
  copy_formula(offset_y, other.offset_y);
  copy_formula(offset_angle, other.offset_angle);
  invalidate_caches();
}

int32_t gear_point::type_code() const { return object_type::gear_point; }
int32_t gear_point::extra_state_size() const { return 0; }
void gear_point::write_extra_state(double*&) {}

int32_t round_half_in(double x) {
  if (!(std::fabs(x) < 2147483647.0)) return std::isnan(x) ? 0 : x > 0 ? INT32_MAX : -INT32_MAX;
  double r = std::round(x);  // halves away from zero
  if (std::fabs(r - x) == 0.5) r -= std::copysign(1.0, r);
  return static_cast<int32_t>(r);
}

int32_t wrap_to_period(double target, double& value, double period) {
  int32_t n = round_half_in((target - value) / period);
  value += n * period;
  return n;
}

}  // namespace qleng
