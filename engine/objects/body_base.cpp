/*
 * Implements the engine's body base: reading a body's formula fields, keeping its pose and
 * velocity, accumulating forces into an acceleration, welding bodies into rigid groups and
 * remembering the largest contact forces. A rigid group is a root body with a singly linked chain
 * of members through next_; each member holds root_ and its pose relative_ to the root's reference
 * pose, and reads its state from the root. Position and force stamps mark when the cached frame,
 * boxes and acceleration must be rebuilt. Before a run, prepare_state computes a group's composite
 * mass and takes the formulas' state; each evaluation then calls set_state, adds forces and reads
 * the acceleration.
 */
#include "objects/body_base.h"

#include <cmath>
#include <cstddef>
#include <utility>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "math/vec2_ops.h"
#include "objects/constraint.h"
#include "objects/object_answers.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

// Shared by every body: begin_step sets it idle, record_contact sets it collecting, and
// merge_contacts only merges while it is collecting; reset puts it back to collecting.
int32_t contact_memory = contacts_collecting;

namespace {

// Contact forces at or below this are not remembered.
constexpr double contact_floor = 1e-13;

// Composes b onto a copy of a with pose_compose; the order matters, as state() and weld put the
// root or keeper pose first and the relative pose second.
vec3 compose(const vec3& a, const vec3& b) {
  vec3 r = a;
  pose_compose(&r.x, &b.x);
  return r;
}

// For a pose that rotates by angle and then translates by (x, y), this is its inverse: angle
// negated, translation minus R(-angle) times (x, y). Example: (1, 0, pi/2) gives (0, 1, -pi/2),
// which maps (1, 0) back to the origin.
vec3 inverse(const vec3& p) {
  double c = std::cos(p.angle), s = std::sin(p.angle);
  return {-(c * p.x + s * p.y), s * p.x - c * p.y, -p.angle};
}

// Reads a formula field into a local and drops it, so the later fields stay aligned in the token
// stream.
void read_discarded_field(token_reader& in) {
  formula_value discarded;
  in.read_formula_field(discarded);
}

// No type check: each caller here must hand it a body.
body_base* as_body(model_object* o) { return static_cast<body_base*>(o); }

// What the world model asks of bodies and constraints.
body_services bodies_for_the_model() {
  // The services are built once and handed to the model by the static initializer below.
  body_services s;
  s.make_ground_body = []() -> model_object* {
    auto* g = new ground_body();
    g->reset(0);
    return g;
  };
  s.make_default_constraint = []() -> model_object* {
    auto* c = new constraint();
    c->reset(object_type::constraint);
    return c;
  };
  // With the reference off the centre of mass the ground offers its centre point, otherwise its
  // reference point.
  s.ground_point = [](model_object* ground) -> model_object* {
    body_base* g = as_body(ground);
    return g->offset_flag ? &g->centre_point : static_cast<point*>(&g->reference_point);
  };
  s.is_curved = [](model_object* b) { return static_cast<body*>(b)->curved != 0; };
  s.finish_preparation = [](model_object* b) { as_body(b)->prepare_state(); };
  s.reset_body = [](model_object* b) { as_body(b)->prepare_state(); };
  s.reset_constraint = [](model_object* c) { static_cast<constraint*>(c)->prepare_drives(); };
  // v holds six doubles: pose x, y and angle, then velocity x, y and angle.
  s.set_state_from_frame = [](model_object* b, const double* v) {
    as_body(b)->set_state_from_frame(body_state{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
  };
  s.kinetic = [](model_object* b) { return as_body(b)->kinetic_energy(); };
  s.extent = [](model_object* b, const double* direction) {
    return as_body(b)->extent(vec2{direction[0], direction[1]});
  };
  // Only the constraint's first point pair is checked, on both its points and their bodies; a
  // constraint with no pairs touches nothing.
  s.constraint_touches = [](model_object* c, model_object* object) {
    auto* k = static_cast<constraint*>(c);
    if (k->pair_count == 0) return false;
    point_pair* first = k->pairs[0];
    return first->a == object || first->b == object || first->body_a() == object ||
           first->body_b() == object;
  };
  s.object_answers = &engine_object_answers();
  // A body that is neither welded nor moved by its position formulas
  // answers its own pose and velocity, kept together.
  static_assert(sizeof(body_state) == 6 * sizeof(double) && offsetof(body_state, velocity) == sizeof(vec3));
  // Returns a pointer to state_ so the model reads and writes pose and velocity as six contiguous
  // doubles, which the static_assert guarantees; welded bodies and bodies in motion mode 1 return
  // null because their state is derived.
  s.states_in_place = [](model_object* o) -> const double* {
    if (o->family_code() != object_type::body) return nullptr;
    body_base* b = as_body(o);
    return b->welded() || b->motion_mode == 1 ? nullptr : &b->state_.pose.x;
  };
  return s;
}

// The comma expression runs the registration during this file's static initialization.
const bool services_registered = (register_body_services(bodies_for_the_model()), true);

}  // namespace

body_base::body_base() = default;
body_base::~body_base() = default;

int32_t body_base::family_code() const { return object_type::body; }

// Field order: head, pose and velocity formulas, mass, moment, reference offset, two frictions,
// elasticity, charge, two dropped formulas, an ignored integer, the motion mode and three skipped
// tokens.
int32_t body_base::read(token_reader& in) {
  in.read_field_head();
  in.read_formula_field(position_x);
  in.read_formula_field(position_y);
  in.read_formula_field(position_angle);
  in.read_formula_field(velocity_x);
  in.read_formula_field(velocity_y);
  in.read_formula_field(velocity_angle);
  in.read_formula_field(mass_value);
  in.read_formula_field(moment_of_inertia);
  in.read_formula_field(reference_point.offset_x);
  in.read_formula_field(reference_point.offset_y);
  in.read_formula_field(static_friction);
  in.read_formula_field(kinetic_friction);
  in.read_formula_field(elasticity);
  in.read_formula_field(charge);
  read_discarded_field(in);
  read_discarded_field(in);
  in.read_integer();
  motion_mode = in.read_integer();
  for (int i = 0; i < 3; ++i) in.skip_token();
  // Mode 3 resolves by the velocity formulas: if velocity_y is a formula the body gets mode 2, if
  // none are it gets mode 1.
  if (motion_mode == 3) {
    bool formula_velocity =
        holds_formula(velocity_x) || holds_formula(velocity_y) || holds_formula(velocity_angle);
    motion_mode = formula_velocity ? 2 : 1;
  }
  // The reference offset (ox, oy) is the centre's place from the reference; relative_ holds the
  // reverse. Example: offset (2, 0) gives relative_ (-2, 0, 0), the centre point at (2, 0) and
  // offset_flag 1.
  double ox = formula_now(reference_point.offset_x), oy = formula_now(reference_point.offset_y);
  relative_ = {-ox, -oy, 0};
  centre_point.place_at(ox, oy, 0);
  reference_point.offset_angle.set_constant(0);
  offset_flag = (ox == 0 && oy == 0) ? 0 : 1;
  return model_object::read(in);
}

// The twelve formulas owned directly by the body are registered before the base class registers
// its own.
void body_base::register_formulas(world_model& model) {
  for (formula_value* f : {&position_x, &position_y, &position_angle, &velocity_x, &velocity_y,
                           &velocity_angle, &mass_value, &moment_of_inertia, &static_friction,
                           &kinetic_friction, &elasticity, &charge})
    model.register_formula(f);
  model_object::register_formulas(model);
}

// Zeroes the state, takes the subclass radius, binds both embedded points to this body and
// advances the position stamp, so every cache rebuilds.
void body_base::link() {
  state_ = body_state{};
  radius = compute_radius();
  for (point* p : {static_cast<point*>(&reference_point), &centre_point}) {
    p->body = this;
    p->body_id = id;
  }
  touch_position();
  collides = current_model()->in_collision_group(this) ? 1 : 0;
  model_object::link();
}

// Breaks only the welding links.
void body_base::unlink() {
  root_ = nullptr;
  next_ = nullptr;
}

// Must match the eight doubles write_extra_state writes.
int32_t body_base::extra_state_size() const { return 8 * sizeof(double); }

// Pose, velocity, then the cosine and sine of the reference frame.
void body_base::write_extra_state(double*& cursor) {
  const ::qleng::frame& f = reference_frame();
  const double values[8] = {state_.pose.x, state_.pose.y, state_.pose.angle, state_.velocity.x,
                            state_.velocity.y, state_.velocity.angle, f.cos, f.sin};
  for (double v : values) *cursor++ = v;
}

// force_stamp equals acceleration_stamp_, so the zero acceleration reads as current until a force
// arrives. A mass and moment of 1e200 stand for an infinite body until read sets them.
void body_base::reset(int32_t code) {
  position_stamp = 1200;
  force_stamp = 1199;
  acceleration_stamp_ = 1199;
  frame_stamp_.invalidate();
  box_stamp_.invalidate();
  square_stamp_.invalidate();
  mass_value.set_constant(1e200);
  moment_of_inertia.set_constant(1e200);
  clear_state();
  for (int16_t i = 0; i < 6; ++i) {
    // The identity map: each map position starts on its own slot.
    contact_map_[i] = i;
    contacts_[i] = contact_slot{};
  }
  offset_flag = 0;
  relative_ = {0, 0, 0};
  root_ = nullptr;
  next_ = nullptr;
  motion_mode = 0;
  radius = 1e200;
  collides = 1;
  reference_point.reset(object_type::point);
  centre_point.reset(object_type::point);
  contact_memory = contacts_collecting;
  model_object::reset(code);
}

// Advancing the state epoch makes everything derived from the old state stale before it is zeroed.
void body_base::clear_state() {
  advance_state_epoch();
  state_ = body_state{};
  acceleration_ = applied_ = contact_ = vec3{0, 0, 0};
  applied_flag = contact_flag = follows_applied_ = false;
}

// Every owned formula becomes the constant 0, so nothing still refers to sub-objects.
void body_base::drop_sub_objects() {
  for (formula_value* f : {&position_x, &position_y, &position_angle, &velocity_x, &velocity_y,
                           &velocity_angle, &mass_value, &moment_of_inertia, &static_friction,
                           &kinetic_friction, &elasticity, &charge})
    f->set_constant(0);
  reference_point.drop_sub_objects();
  centre_point.drop_sub_objects();
  model_object::drop_sub_objects();
}

// An axis-aligned square of side 2 * radius about the pose; pose (3, 4) with radius 1 gives x in
// [2, 4] and y in [3, 5].
void body_base::square_box_of(double out[4]) {
  const vec3& p = state_.pose;
  out[box_max_x] = p.x + radius;
  out[box_min_x] = p.x - radius;
  out[box_max_y] = p.y + radius;
  out[box_min_y] = p.y - radius;
}

void body_base::compute_box(double out[4]) { square_box_of(out); }

// The lever runs from the group's centre of mass to the point of action; a body that takes no
// forces ignores every force.
void body_base::add_force(int32_t kind, const vec3& force, const vec2& at, int32_t tag) {
  if (!takes_forces) return;
  const vec3& c = centre_pose();
  add_force_about(kind, force, at, vec2{at.x - c.x, at.y - c.y}, tag);
}

// The base has no pieces or vertices and radius 0; subclasses override these.
int32_t body_base::piece_count() { return 0; }
shape_holder* body_base::piece(int32_t) { return nullptr; }
int32_t body_base::vertex_count() { return 0; }
vec3 body_base::local_vertex(int32_t) { return {0, 0, 0}; }
double body_base::compute_radius() { return 0; }
double body_base::extent(const vec2&) { return 2 * radius; }
double body_base::half_width() { return radius; }
double body_base::half_height() { return radius; }

// A group member copies the root's state and composes its own relative pose onto it, advancing its
// position stamp on every read so its caches follow the root.
const body_state& body_base::state() {
  if (root_) {
    touch_position();
    state_ = root_->state_;
    state_.pose = compose(state_.pose, relative_);
  }
  return state_;
}

// Index 1 of the three values formula_levels fills for each position formula becomes the root's
// velocity, which this overwrites.
const vec3& body_base::formula_rates() {
  body_base* r = root();
  double levels[3][3];
  formula_levels(r->position_x, 1, levels[0]);
  formula_levels(r->position_y, 1, levels[1]);
  formula_levels(r->position_angle, 1, levels[2]);
  r->state_.velocity = {levels[0][1], levels[1][1], levels[2][1]};
  return r->state_.velocity;
}

// The root's fields are read once into locals: the stores of the stamp and
// the kept inverses would otherwise make every later read load them again.
const vec3& body_base::refresh_acceleration() {
  // The stamp is set first, so the result counts as current whatever branch returns. With no
  // forces the stored acceleration stays; a body moved by formulas gets zero. Example: mass 2,
  // moment 0.5 and applied (4, 0, 1) give (2, 0, 2).
  body_base& r = *root();
  r.acceleration_stamp_ = r.force_stamp;
  const bool applied = r.applied_flag, contact = r.contact_flag;
  if (!applied && !contact) return r.acceleration_;
  if (r.motion_mode != 0) {
    r.acceleration_ = vec3{0, 0, 0};
    return r.acceleration_;
  }
  vec3 a{0, 0, 0};
  if (applied) a = r.applied_;
  if (contact) a = {a.x + r.contact_.x, a.y + r.contact_.y, a.angle + r.contact_.angle};
  const bool group = r.next_ != nullptr;
  const double m = group ? r.composite_mass_ : r.mass_value.value();
  const double inertia = group ? r.composite_moment_ : r.moment_of_inertia.value();
  r.acceleration_ = accelerated(a, r.inverse_of_mass_.of(m), r.inverse_of_moment_.of(inertia));
  return r.acceleration_;
}

// acceleration() runs first so the stamp returned reflects any refresh it needed.
uint16_t body_base::acceleration_stamp() {
  acceleration();
  return root()->acceleration_stamp_;
}

// Gives the reference-to-centre pose: for a member, the root's relative pose composed with its
// own; false when the body's reference is already its centre of mass.
bool body_base::offset_to_centre(vec3& out) {
  if (root_) {
    out = compose(root_->relative_, relative_);
    return true;
  }
  if (!offset_flag && !next_) return false;
  out = relative_;
  return true;
}

// A body that moves without turning keeps its sine and cosine.
const ::qleng::frame& body_base::refresh_frame() {
  // Same angle with a valid stamp: only the translation changes and no sine or cosine is
  // recomputed.
  const vec3& p = state_.pose;
  if (frame_stamp_.valid && frame_cache_.angle == p.angle) {
    frame_cache_.x = p.x;
    frame_cache_.y = p.y;
  } else {
    anchored_frame(frame_cache_, rotation_anchor_, p.x, p.y, p.angle);
  }
  frame_stamp_.mark(position_stamp);
  return frame_cache_;
}

// Members return at once, since their root carries the group. Mode 1 takes the pose from the
// formulas and keeps the held velocity; mode 2 takes only the velocity from them.
void body_base::set_guided_state(const body_state& centre, bool keep_held) {
  if (root_) return;
  vec3 pose = centre.pose, vel = centre.velocity;
  if (motion_mode == 1) {
    pose = formula_pose();
    vel = state_.velocity;
  } else if (motion_mode == 2) {
    vel = formula_velocity();
  }
  // state_ holds the reference pose and centre_ the centre state. Formulas give a reference pose,
  // which is composed back to the centre; an integrated centre pose is composed forward by
  // relative_.
  if (offset_flag || next_) {
    if (motion_mode == 1) {
      state_.pose = pose;
      vec3 c = pose;
      pose_compose_back(&c.x, &relative_.x);
      centre_ = {c, vel};
    } else {
      centre_ = {pose, vel};
      state_.pose = compose(pose, relative_);
    }
    touch_position();
  } else {
    take_state(pose, vel, keep_held);
  }
  // Set here because the offset branch above does not store velocity in state_.
  state_.velocity = vel;
  clear_forces();
  check_mass_warning();
  refresh_chain();
}

// A zero mass or moment always warns, a negative one only with the accuracy warnings on, and a NaN
// posts nothing.
void body_base::post_mass_warning(double m, double inertia) {
  bool zero = m == 0 || inertia == 0;
  bool negative = m < 0 || inertia < 0;
  if (zero || (negative && current_model()->settings.accuracy_warnings))
    post_warning(code_zero_mass, id);
}

// Each member recomputes its pose from the root's new state.
void body_base::refresh_chain() {
  for (body_base* b = next_; b; b = b->next_) b->state();
}

// Turns a reference-pose state into a centre state when the two differ, then stores it by
// set_state.
void body_base::set_state_from_frame(const body_state& reference) {
  body_state centre = reference;
  if (offset_flag || next_) pose_compose_back(&centre.pose.x, &relative_.x);
  set_state(centre);
}

void body_base::reset_from_formulas() {
  if (root_) return;
  set_state_from_frame(body_state{formula_pose(), formula_velocity()});
}

// The composite mass must come first: it sets relative_, which reset_from_formulas uses to convert
// the formula pose.
void body_base::prepare_state() {
  if (root_) return;
  if (next_) composite_mass();
  reset_from_formulas();
}

// Uses the body's own mass and moment with the group's velocity. Example: mass 2, velocity (3, 4,
// 0) gives 25.
double body_base::kinetic_energy() {
  double m = formula_now(mass_value), inertia = formula_now(moment_of_inertia);
  const vec3& v = velocity();
  return 0.5 * (m * (v.x * v.x + v.y * v.y) + inertia * v.angle * v.angle);
}

// 4 when driven, plus 2 for any position formula, plus 1 for any velocity formula: a value from 0
// to 7 that weld compares.
int32_t body_base::motion_flags() {
  body_base* r = root();
  int32_t flags = r->motion_mode != 0 ? 4 : 0;
  if (holds_formula(r->position_x) || holds_formula(r->position_y) ||
      holds_formula(r->position_angle))
    flags += 2;
  if (holds_formula(r->velocity_x) || holds_formula(r->velocity_y) ||
      holds_formula(r->velocity_angle))
    flags += 1;
  return flags;
}

void body_base::make_driven() {
  if (motion_mode == 0) motion_mode = 1;
}

bool body_base::rigidly_fixed_pair(body_base& other) {
  // Two bodies whose groups are both driven count as fixed to each other.
  if (root()->motion_mode != 0 && other.root()->motion_mode != 0) return true;
  return same_rigid_group(this, &other);
}

// An index outside the body list gives false.
bool body_base::same_rigid_group_by_index(int32_t i, int32_t j) {
  object_list& bodies = current_model()->bodies;
  if (i < 0 || j < 0 || i >= bodies.count() || j >= bodies.count()) return false;
  return same_rigid_group(bodies.at<body_base>(i), bodies.at<body_base>(j));
}

// An id of 0 on one side makes the other body's root driven. Otherwise the body with the higher
// motion flags keeps its pose, with ties going to a; t is the other body's pose in the keeper's
// frame, rebased to both roots. The other group is then appended to the keeper's chain and each of
// its members is rebased.
void body_base::weld(int32_t id_a, int32_t id_b, point& pa, point& pb) {
  world_model* model = current_model();
  if (id_a == 0 && id_b == 0) return;
  if (id_a == 0 || id_b == 0) {
    auto* other =
        static_cast<body_base*>(model->find_object(object_type::body, id_a == 0 ? id_b : id_a));
    if (other) other->root()->make_driven();
    return;
  }
  auto* a = static_cast<body_base*>(model->find_object(object_type::body, id_a));
  auto* b = static_cast<body_base*>(model->find_object(object_type::body, id_b));
  if (!a || !b || same_rigid_group(a, b)) return;
  bool a_keeps = a->motion_flags() >= b->motion_flags();
  body_base* keeper = a_keeps ? a : b;
  body_base* other = a_keeps ? b : a;
  point& pk = a_keeps ? pa : pb;
  point& po = a_keeps ? pb : pa;
  vec3 t = compose(pk.local_position(), inverse(po.local_position()));
  if (keeper->root_) {
    t = compose(keeper->relative_, t);
    keeper = keeper->root_;
  }
  if (other->root_) {
    t = compose(t, inverse(other->relative_));
    other = other->root_;
  }
  other->relative_ = t;
  other->root_ = keeper;
  keeper->root_ = nullptr;
  body_base* tail = keeper;
  while (tail->next_) tail = tail->next_;
  tail->next_ = other;
  for (body_base* b2 = other->next_; b2; b2 = b2->next_) {
    b2->relative_ = compose(t, b2->relative_);
    b2->root_ = keeper;
  }
}

// With the root placed at the origin, the members' poses give the centre of mass c. The moment
// uses the parallel-axis rule about c. Example: root and member of mass 1 at (0, 0) and (2, 0)
// give total 2, c (1, 0) and both moments plus 2.
void body_base::composite_mass() {
  if (!next_) return;
  state_.pose = {0, 0, 0};
  double total = formula_now(mass_value);
  vec2 weighted{0, 0};
  for (body_base* b = next_; b; b = b->next_) {
    double m = formula_now(b->mass_value);
    const vec3& p = b->state().pose;
    total += m;
    weighted = {weighted.x + m * p.x, weighted.y + m * p.y};
  }
  vec2 c{weighted.x / total, weighted.y / total};
  double inertia = formula_now(moment_of_inertia) + formula_now(mass_value) * vec2_length2(c);
  for (body_base* b = next_; b; b = b->next_) {
    // state_ is current here after the state() calls in the first loop.
    const vec3& p = b->state_.pose;
    vec2 r{p.x - c.x, p.y - c.y};
    inertia += formula_now(b->moment_of_inertia) + formula_now(b->mass_value) * vec2_length2(r);
  }
  composite_mass_ = total;
  composite_moment_ = inertia;
  // The root's reference lies at -c from the group centre.
  state_.pose = {-c.x, -c.y, 0};
  relative_ = {-c.x, -c.y, 0};
  touch_position();
}

// Rebuilt only when the position stamp moved since the last build.
const double* body_base::bounding_box() {
  if (!box_stamp_.current(position_stamp)) {
    compute_box(box_);
    box_stamp_.mark(position_stamp);
  }
  return box_;
}

const double* body_base::square_box() {
  if (!square_stamp_.current(position_stamp)) {
    square_box_of(square_);
    square_stamp_.mark(position_stamp);
  }
  return square_;
}

// Positions 4 and 5 take the two contacts merged in the previous step, for readers; positions 0 to
// 3 then start the new step at zero.
void body_base::begin_step() {
  contact_memory = contacts_idle;
  std::swap(contact_map_[0], contact_map_[4]);
  std::swap(contact_map_[1], contact_map_[5]);
  for (int i = 0; i < 4; ++i) contacts_[contact_map_[i]].magnitude = 0;
}

// Keeps the current evaluation's two largest forces: position 2 the largest, position 3 the next.
// A force not below position 3 replaces it and then swaps with position 2 if larger. Example: with
// 5 and 4 held, recording 6 leaves 6 and 5.
void body_base::record_contact(const vec2& force, const vec2& at, int16_t tag) {
  contact_memory = contacts_collecting;
  double magnitude = vec2_length(force);
  if (magnitude <= contact_floor) return;
  contact_slot& low = contacts_[contact_map_[3]];
  if (low.magnitude > magnitude) return;
  low = {at, force, magnitude, tag};
  if (magnitude > contacts_[contact_map_[2]].magnitude) std::swap(contact_map_[2], contact_map_[3]);
}

// The evaluation's largest force replaces position 0 when larger, after which its second may take
// position 1; otherwise the largest may take position 1.
void body_base::merge_contacts() {
  if (contact_memory != contacts_collecting) return;
  double best = contacts_[contact_map_[2]].magnitude;
  if (best <= contact_floor) return;
  if (best > contacts_[contact_map_[0]].magnitude) {
    std::swap(contact_map_[0], contact_map_[2]);
    if (contacts_[contact_map_[3]].magnitude > contacts_[contact_map_[1]].magnitude)
      std::swap(contact_map_[1], contact_map_[3]);
  } else if (best > contacts_[contact_map_[1]].magnitude) {
    std::swap(contact_map_[1], contact_map_[2]);
  }
}

// which 0 sums the remembered forces carrying the tag; 1 and 2 give the first and second force;
// any other value, or no first contact, gives zero.
vec2 body_base::contact_force(int16_t tag, int32_t which) {
  const contact_slot& first = contacts_[contact_map_[4]];
  const contact_slot& second = contacts_[contact_map_[5]];
  if (which == 0) {
    vec2 sum{0, 0};
    for (const contact_slot* s : {&first, &second})
      if (s->magnitude > 0 && s->tag == tag) sum = {sum.x + s->force.x, sum.y + s->force.y};
    return sum;
  }
  if (first.magnitude <= 0) return {0, 0};
  if (which == 1) return first.force;
  if (which == 2) return second.force;
  return {0, 0};
}

// Counts the remembered contacts with a nonzero magnitude, from 0 to 2.
int32_t body_base::contact_count() {
  return (contacts_[contact_map_[4]].magnitude > 0 ? 1 : 0) +
         (contacts_[contact_map_[5]].magnitude > 0 ? 1 : 0);
}

// which 1 gives the first contact point, any other value the second.
vec2 body_base::contact_point(int32_t which) {
  const contact_slot& first = contacts_[contact_map_[4]];
  if (first.magnitude <= 0) return {0, 0};
  return which == 1 ? first.point : contacts_[contact_map_[5]].point;
}

}  // namespace qleng
