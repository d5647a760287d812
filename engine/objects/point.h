// Engine points: places on a body where constraints, forces and meters attach.
// A point answers its position in the body's frame, its world pose, velocity
// and acceleration, each computed once per body state (the engine's state
// epoch; the acceleration once per force epoch).
#pragma once

#include <cstdint>

#include "base/stamp_cache.h"
#include "formula/formula_value.h"
#include "math/engine_vector.h"
#include "objects/model_object.h"

namespace qleng {

class body_base;
class spline;

class point : public model_object {
 public:
  point();
  ~point() override;

  int32_t type_code() const override;
  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  void register_formulas(world_model& model) override;
  void link() override;
  int32_t extra_state_size() const override;
  void write_extra_state(double*& cursor) override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  // Each value is inline while current: a cache is marked only while the
  // point is steady (see refreshes), so one comparison of epochs answers.
  const vec3& local_position() {
    return local_fixed || local_cache.current(epochs.state) ? local : refresh_local();
  }
  const vec3& world_pose() { return world_cache.current(epochs.state) ? world : refresh_world(); }
  const vec3& world_velocity() {
    return velocity_cache.current(epochs.state) ? velocity : refresh_velocity();
  }
  const vec3& world_acceleration() {
    return acceleration_cache.current(epochs.force) ? acceleration : refresh_acceleration();
  }

  // The pose, velocity and, from level 2, the acceleration, brought up to
  // date together: a pair's residuals read them at once. A point fixed on a
  // free body takes them in one pass, any other one by one. Pose and
  // velocity current (a lower level asked in this state) leave only the
  // acceleration.
  void update_levels(int32_t level) {
    if (!world_cache.current(epochs.state) || !velocity_cache.current(epochs.state))
      refresh_levels(level);
    else if (level >= 2 && !acceleration_cache.current(epochs.force))
      refresh_acceleration();
  }

  // The levels up to level (as update_levels) of a point fixed on a free
  // body (its own rigid group, its reference at its centre of mass, moved
  // by no formula), computed and kept in one pass, each value built from
  // the ones before as they stand; false, with nothing computed, for any
  // other point.
  bool refresh_fixed_levels(int32_t level);

  // The world position alone: the pose's while current, else, for a point
  // at a fixed local position on a body, placed by the body's frame without
  // the lever arm and velocity a refresh takes (and without keeping it).
  vec2 world_position();

  // Bring a value up to date and answer the body stamp it was computed at
  // (the position stamp; for the acceleration the acceleration stamp).
  uint16_t update_position();
  uint16_t update_velocity();
  uint16_t update_acceleration();

  // The world pose minus the body's centre-of-mass pose (the point's own
  // lever arm), computed with the pose.
  const vec3& centre_offset() {
    if (!world_cache.current(epochs.state)) refresh_world();
    return centre;
  }

  // Places the point at world (x, y) on its body; to_body is the inverse of
  // the body's frame, taken once by a caller placing several points on it.
  void place_at_world(double x, double y, const frame& to_body);
  void place_at(double x, double y, double angle);
  void place_at_vertex(int32_t i);
  void copy_offsets(const point& other);
  // Looks up the body of the point's body id (1340 when there is none). The
  // link does it, and so does a constraint that links before its points.
  body_base* resolve_body();

  // True while every request recomputes (a formula-placed point on the ground).
  bool refreshes() const { return refresh != 0 || body == nullptr; }

  // What every evaluation reads comes first, together; the offsets'
  // formulas, read only when the local position changes, after it.
  int32_t body_id = 0;
  body_base* body = nullptr;
  vec3 local{}, world{}, centre{}, velocity{}, acceleration{};
  epoch_cache local_cache, world_cache, velocity_cache, acceleration_cache;
  int32_t refresh = 0;
  // Offsets without formulas: the local position stands until the point is
  // placed, linked or reset again.
  bool local_fixed = false;
  // The point embedded in a body as its reference: its local position is
  // zero, and while the body is its own frame its pose and motion are the
  // body's.
  bool follows_body = false;
  formula_value offset_x, offset_y, offset_angle;

 protected:
  // The record of a point, shared by the point classes that embed it.
  int32_t read_point_fields(token_reader& in);
  void invalidate_caches();
  uint16_t body_stamp() const;
  uint16_t body_acceleration_stamp() const;
  // The values computed anew, each kept for its epoch while steady.
  const vec3& refresh_local();
  const vec3& refresh_world();
  const vec3& refresh_velocity();
  const vec3& refresh_acceleration();
  void refresh_levels(int32_t level);
  // refresh_levels of a point that is not fixed on a free body. Apart, so
  // that the fixed points' pass saves and restores only the registers it
  // uses.
  [[gnu::noinline]] void refresh_other_levels(int32_t level);
  void keep(epoch_cache& cache, uint64_t now) const;
  bool at_body_reference() const;
  // Step 5 of the kinematics (the others are the point's file's own).
  void acceleration_from_centre();
};

// The point embedded in every body as its reference.
class body_point : public point {
 public:
  body_point() { follows_body = true; }
};

class spline_point : public point {
 public:
  spline_point();
  ~spline_point() override;

  int32_t type_code() const override;
  int32_t read(token_reader& in) override;
  void link() override;
  void unlink() override;
  void reset(int32_t code) override;

  // Nearest point of the curve to a world pose: its world position and
  // tangent angle (nearest to the pose's angle by whole turns), and the
  // curve's signed curvature there when asked. 0, or -1 when the search fails.
  int32_t track(const vec3& pose, vec3& out, double* curvature = nullptr);
  double parameter_step();

  spline* curve = nullptr;
  int32_t table_id = 0;
  int16_t closed = 0;
  double last_parameter = 0;
  int16_t last_segment = 0;
  double step = -1;
};

class gear_point : public point {
 public:
  int32_t type_code() const override;
  int32_t extra_state_size() const override;
  void write_extra_state(double*& cursor) override;
};

// The integer nearest to x, exact halves rounded toward zero.
int32_t round_half_in(double x);
// Moves value by whole periods to lie nearest to target; answers the number of periods.
int32_t wrap_to_period(double target, double& value, double period);

}  // namespace qleng
