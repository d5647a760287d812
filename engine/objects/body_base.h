// Engine bodies: mass properties, state (pose, velocity, acceleration and the
// accumulated forces), welding into rigid groups, contact memory, and the
// geometry collision detection reads.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "base/object_list.h"
#include "base/stamp_cache.h"
#include "formula/formula_value.h"
#include "math/anchored_rotation.h"
#include "math/engine_vector.h"
#include "math/vec2_ops.h"
#include "objects/model_object.h"
#include "objects/point.h"
#include "objects/shape_holder.h"

namespace qleng {

struct body_outline;

// Kinds of add_force: 0 and 1 applied forces, 2 contact forces.
enum force_kind : int32_t { force_applied = 0, force_applied_other = 1, force_contact = 2 };

// One remembered contact force.
struct contact_slot {
  vec2 point{};
  vec2 force{};
  double magnitude = 0;
  int16_t tag = 0;
};

// Pose followed by velocity, as the integrator reads and writes them.
struct body_state {
  vec3 pose{};
  vec3 velocity{};
};

class body_base : public model_object {
 public:
  body_base();
  ~body_base() override;

  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  void register_formulas(world_model& model) override;
  void link() override;
  void unlink() override;
  int32_t extra_state_size() const override;
  void write_extra_state(double*& cursor) override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  // Slots 15 to 24.
  virtual void compute_box(double out[4]);
  virtual void add_force(int32_t kind, const vec3& force, const vec2& at, int32_t tag);
  // The same with the point's offset from the centre of mass known. Inline,
  // with values kept in registers: every solved force comes through it.
  void add_force_about(int32_t kind, const vec3& force, const vec2& at, const vec2& lever, int32_t tag) {
    if (!takes_forces) return;
    if (root_) {
      root_->add_force_about(kind, force, at, lever, tag);
      return;
    }
    if (kind == force_contact && tag != 0) record_contact(vec2{force.x, force.y}, at, static_cast<int16_t>(tag));
    add_force_sum(kind, {force.x, force.y, torque_about(force, lever)});
  }
  // Adds forces of one kind summed about the centre of mass (x, y and
  // torque) to the rigid group's sums, as one change of its forces.
  void add_force_sum(int32_t kind, const vec3& sum) {
    if (!takes_forces) return;
    if (root_) {
      root_->add_force_sum(kind, sum);
      return;
    }
    const bool applied = kind == force_applied || kind == force_applied_other;
    const bool follows = applied && acceleration_stamp_ == force_stamp && !contact_flag;
    force_stamp = next_stamp(force_stamp);
    advance_force_epoch();
    vec3* into = nullptr;
    if (applied) {
      into = &applied_;
      applied_flag = true;
    } else if (kind == force_contact) {
      into = &contact_;
      contact_flag = true;
    }
    if (into) *into = {into->x + sum.x, into->y + sum.y, into->angle + sum.angle};
    if (follows) follow_applied_forces();
  }
  // The acceleration of a free body's forces with the inverses of its mass
  // and moment (0 for an infinite one).
  static vec3 accelerated(const vec3& force, double inverse_mass, double inverse_moment) {
    vec3 a = inverse_mass == 0 ? vec3{0, 0, force.angle}
                               : vec3{force.x * inverse_mass, force.y * inverse_mass, force.angle};
    a.angle = inverse_moment == 0 ? 0 : a.angle * inverse_moment;
    return a;
  }
  // The torque of a force (x, y and a couple) about a centre it acts at
  // lever from.
  static double torque_about(const vec3& force, const vec2& lever) {
    double torque = force.angle;
    if (lever.x != 0 || lever.y != 0) torque += vec2_cross(lever, vec2{force.x, force.y});
    return torque;
  }
  // A sum of forces about the centre of mass with force added, acting at
  // lever from the centre.
  static vec3 with_force_at(const vec3& sum, const vec3& force, const vec2& lever) {
    return {sum.x + force.x, sum.y + force.y, sum.angle + torque_about(force, lever)};
  }
  virtual int32_t piece_count();
  virtual shape_holder* piece(int32_t i);
  virtual int32_t vertex_count();
  virtual vec3 local_vertex(int32_t i);
  virtual double compute_radius();
  virtual double extent(const vec2& direction);
  virtual double half_width();
  virtual double half_height();

  body_base* root() { return root_ ? root_ : this; }
  bool welded() const { return root_ != nullptr || next_ != nullptr; }
  const vec3& pose() const { return state_.pose; }
  const body_state& state();
  // A body moved by its position formulas takes its velocity from their rates.
  const vec3& velocity() {
    body_base* r = root();
    return r->motion_mode == 1 ? formula_rates() : r->state_.velocity;
  }
  const vec3& acceleration() {
    const body_base* r = root();
    return r->acceleration_stamp_ == r->force_stamp ? r->acceleration_ : refresh_acceleration();
  }
  uint16_t acceleration_stamp();
  const body_state& centre_state() {
    body_base* r = root();
    return (r->offset_flag || r->next_) ? r->centre_ : r->state_;
  }
  const vec3& centre_pose() { return centre_state().pose; }
  bool offset_to_centre(vec3& out);
  const ::qleng::frame& reference_frame() {
    return frame_stamp_.current(position_stamp) ? frame_cache_ : refresh_frame();
  }
  // The integrator's write of a body's centre state. Inline for a free body
  // (moved by no formula, not welded, its reference at its centre): every
  // evaluation sets every body's state. keep_held: nothing but the bodies'
  // states and the time is read by what is derived from them, so a state the
  // body already holds keeps those values (see take_state).
  void set_state(const body_state& centre, bool keep_held = false) {
    if (!plain_free()) {
      set_guided_state(centre, keep_held);
      return;
    }
    take_state(centre.pose, centre.velocity, keep_held);
    clear_forces();
    check_mass_warning();
  }
  void set_state_from_frame(const body_state& reference);
  // Whether the body is free and plain: its own rigid group, its reference
  // at its centre of mass, moved by no formula. Its state, frame and
  // accelerations are then its own values, read straight.
  bool plain_free() const { return motion_mode == 0 && alone_at_centre(); }
  // Whether the body is its own rigid group with its reference at its
  // centre of mass, however it moves.
  bool alone_at_centre() const { return !root_ && !offset_flag && !next_; }
  // Pose and velocity of the formulas now. Inline: a body that formulas
  // move takes them at every evaluation.
  vec3 formula_pose() { return {position_x.value(), position_y.value(), position_angle.value()}; }
  vec3 formula_velocity() { return {velocity_x.value(), velocity_y.value(), velocity_angle.value()}; }
  void reset_from_formulas();
  // Composite mass and initial state of a group root, before a run.
  void prepare_state();
  // The root's mass and moment (a group's composite ones; 1e200 while
  // formulas move it). Inline: every acceleration divides by them.
  double mass() {
    body_base* r = root();
    if (r->motion_mode != 0) return 1e200;
    return r->next_ ? r->composite_mass_ : r->mass_value.value();
  }
  double moment() {
    body_base* r = root();
    if (r->motion_mode != 0) return 1e200;
    return r->next_ ? r->composite_moment_ : r->moment_of_inertia.value();
  }
  double kinetic_energy();
  // Inline: the collision phase and every contact's right-hand side ask it.
  double min_elasticity(body_base& other) { return min_double(elasticity.value(), other.elasticity.value()); }
  int32_t motion_flags();
  void make_driven();
  static bool same_rigid_group(body_base* a, body_base* b) {
    if (!a || !b) return a == b;
    return a == b || a->root() == b->root();
  }
  bool rigidly_fixed_pair(body_base& other);
  static bool same_rigid_group_by_index(int32_t i, int32_t j);
  static void weld(int32_t id_a, int32_t id_b, point& pa, point& pb);
  void composite_mass();
  const double* bounding_box();
  const double* square_box();

  // Contact memory, rotated at each step start and merged after accepted steps.
  void begin_step();
  void record_contact(const vec2& force, const vec2& at, int16_t tag);
  void merge_contacts();
  vec2 contact_force(int16_t tag, int32_t which);
  int32_t contact_count();
  vec2 contact_point(int32_t which);

  // What every evaluation reads comes first, together: the frame and the
  // stamps, the state, the accumulated forces and the mass; the contact
  // memory, boxes, embedded points and formulas after them.
  ::qleng::frame frame_cache_{};
  stamp_cache frame_stamp_;
  // The sine and cosine of the frame's last anchor (anchored_rotation).
  rotation_anchor rotation_anchor_;
  uint16_t position_stamp = 1200;
  uint16_t force_stamp = 1199;
  uint16_t acceleration_stamp_ = 1199;
  bool applied_flag = false, contact_flag = false;
  // Whether applied forces move the acceleration at once (clear_forces).
  bool follows_applied_ = false;
  // False for the world's fixed background, which forces do not move.
  bool takes_forces = true;
  int16_t offset_flag = 0;
  int32_t motion_mode = 0;
  body_base* root_ = nullptr;
  body_base* next_ = nullptr;
  body_state state_{};
  body_state centre_{};
  vec3 acceleration_{};
  vec3 applied_{};
  vec3 contact_{};
  double composite_mass_ = 0, composite_moment_ = 0;
  // 1/x of the last mass and moment the acceleration was taken with: a
  // division per body and evaluation saved while they stay.
  struct kept_inverse {
    double x = quiet_nan;
    double inverse = quiet_nan;
    double of(double value) {
      if (std::bit_cast<uint64_t>(value) != std::bit_cast<uint64_t>(x)) {
        x = value;
        inverse = 1 / value;
      }
      return inverse;
    }
    // Whether the inverse is of the value, a constant, as it stands.
    bool holds(const formula_value& value) const {
      return !value.is_formula() && std::bit_cast<uint64_t>(value.stored_value()) == std::bit_cast<uint64_t>(x);
    }
  };
  kept_inverse inverse_of_mass_, inverse_of_moment_;
  double radius = 1e200;
  vec3 relative_{};
  formula_value mass_value, moment_of_inertia;
  int16_t contact_map_[6] = {0, 1, 2, 3, 4, 5};
  contact_slot contacts_[6];
  stamp_cache box_stamp_;
  double box_[4]{};
  stamp_cache square_stamp_;
  double square_[4]{};
  body_point reference_point;
  point centre_point;
  formula_value position_x, position_y, position_angle;
  formula_value velocity_x, velocity_y, velocity_angle;
  formula_value static_friction, kinetic_friction, elasticity, charge;
  int32_t collides = 1;

 protected:
  // Both embedded points and every cache follow a new reference pose.
  void touch_position() {
    position_stamp = next_stamp(position_stamp);
    advance_state_epoch();
  }
  // Warning 2109 for a zero mass or moment (a negative one with the accuracy
  // warnings on).
  void check_mass_warning() {
    const double m = mass_value.value(), inertia = moment_of_inertia.value();
    if (!(m > 0 && inertia > 0)) post_mass_warning(m, inertia);
  }
  void post_mass_warning(double m, double inertia);
  // set_state of a body that formulas move, that is welded or whose
  // reference is off its centre.
  void set_guided_state(const body_state& centre, bool keep_held);
  // A new pose moves the frame and every cache; the same pose keeps them
  // (their sine and cosine), and the values derived from the whole state
  // follow the epoch. With keep_held, the pose and velocity the body holds
  // keep those values current too: only its forces are new.
  void take_state(const vec3& pose, const vec3& velocity, bool keep_held) {
    if (pose.x != state_.pose.x || pose.y != state_.pose.y || pose.angle != state_.pose.angle) {
      state_.pose = pose;
      touch_position();
    } else if (keep_held && velocity.x == state_.velocity.x && velocity.y == state_.velocity.y &&
               velocity.angle == state_.velocity.angle) {
      advance_force_epoch();
    } else {
      advance_state_epoch();
    }
    state_.velocity = velocity;
  }
  // The forces of a new state: none yet, and no acceleration. Whether the
  // acceleration follows applied forces at once is settled here, once per
  // state: the mass and moment stay while the state's forces are added.
  void clear_forces() {
    force_stamp = next_stamp(force_stamp);
    acceleration_stamp_ = force_stamp;
    acceleration_ = applied_ = contact_ = vec3{0, 0, 0};
    applied_flag = contact_flag = false;
    follows_applied_ = motion_mode == 0 && !next_ && inverse_of_mass_.holds(mass_value) &&
                       inverse_of_moment_.holds(moment_of_inertia);
  }
  void refresh_chain();
  void square_box_of(double out[4]);
  void clear_state();
  // The root's acceleration from its accumulated forces, when they changed.
  const vec3& refresh_acceleration();
  // An applied force added to a root whose acceleration was current, with
  // no contact force: the acceleration follows at once when the inverses
  // kept at the state's start were those of its constant mass and moment (a
  // free body that no formula weighs), so that the evaluation's reads find
  // it current.
  void follow_applied_forces() {
    if (!follows_applied_) return;
    acceleration_ = accelerated(applied_, inverse_of_mass_.inverse, inverse_of_moment_.inverse);
    acceleration_stamp_ = force_stamp;
  }
  const vec3& formula_rates();
  const ::qleng::frame& refresh_frame();
};

// The world's fixed background; forces on it change nothing.
class ground_body : public body_base {
 public:
  ground_body() { takes_forces = false; }
};

// Polygon body (codes 1201 and 1205) whose vertices come from a data table.
class body : public body_base {
 public:
  body();
  ~body() override;

  int32_t type_code() const override;
  int32_t read(token_reader& in) override;
  void link() override;
  void unlink() override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;
  void compute_box(double out[4]) override;
  int32_t piece_count() override;
  shape_holder* piece(int32_t i) override;
  int32_t vertex_count() override;
  vec3 local_vertex(int32_t i) override;
  double compute_radius() override;
  double extent(const vec2& direction) override;

  // Vertices as 2-D points; world vertices follow the body's pose.
  virtual int32_t polygon_vertex_count();
  virtual vec2 local_vertex_xy(int32_t i);
  virtual vec2 world_vertex_at(int32_t i);
  // Inline: collision asks for each vertex many times per placement.
  vec2 world_vertex(int32_t i) {
    refresh_world_vertices();
    return i >= 0 && i < polygon_vertex_count() ? world_vertex_at(i) : vec2{0, 0};
  }
  bool contains(const vec2& p);

  int32_t vertex_table_id = 0;
  int32_t vertices = 0;
  vec2* world_vertices = nullptr;
  vec2* local_vertices = nullptr;
  int32_t reversed = 0;
  int16_t curved = 0;
  object_list pieces;
  stamp_cache vertex_stamp_;
  std::unique_ptr<body_outline> outline;

 protected:
  // Where world_vertex_at reads: the world vertices, or a rectangle's corners.
  virtual vec2* world_block();
  // Places the world vertices (and a curved body's outline) at the current
  // pose, when it moved since.
  void refresh_world_vertices() {
    if (!vertex_stamp_.current(position_stamp)) place_world_vertices();
  }
  void place_world_vertices();
  void release_geometry();

 protected:
  void make_outline(vec2* vertices, int32_t n);

 private:
  void make_pieces();
};

class circle_body : public body_base {
 public:
  circle_body();
  ~circle_body() override;

  int32_t type_code() const override;
  int32_t read(token_reader& in) override;
  void link() override;
  void reset(int32_t code) override;
  void compute_box(double out[4]) override;
  int32_t piece_count() override;
  shape_holder* piece(int32_t i) override;
  double compute_radius() override;
  double extent(const vec2& direction) override;

  double diameter = 0;
  double unused_second = 0;
  circle_shape shape;
};

class rect_body : public body {
 public:
  rect_body();
  ~rect_body() override;

  int32_t type_code() const override;
  int32_t read(token_reader& in) override;
  void link() override;
  void reset(int32_t code) override;
  void compute_box(double out[4]) override;
  int32_t piece_count() override;
  shape_holder* piece(int32_t i) override;
  int32_t vertex_count() override;
  vec3 local_vertex(int32_t i) override;
  double compute_radius() override;
  double extent(const vec2& direction) override;
  double half_width() override;
  double half_height() override;
  int32_t polygon_vertex_count() override;
  vec2 local_vertex_xy(int32_t i) override;
  vec2 world_vertex_at(int32_t i) override;
  // world_vertex of a rectangle, without its virtual calls: its shape asks
  // for each corner many times per placement.
  vec2 world_corner(int32_t i) {
    refresh_world_vertices();
    return i >= 0 && i < 4 ? world_corners[i] : vec2{0, 0};
  }
  // The four world corners in order, placed for the current pose.
  const vec2* placed_corners() {
    refresh_world_vertices();
    return world_corners;
  }

 protected:
  vec2* world_block() override;

 public:
  double half_w = 0, half_h = 0;
  vec2 world_corners[4]{};
  vec2 local_corners[4]{};
  rect_shape shape;
};

// The process-wide state of the contact memory.
enum contact_memory_state : int32_t { contacts_idle = 0, contacts_collecting = 1 };
extern int32_t contact_memory;

}  // namespace qleng
