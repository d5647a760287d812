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

  // Slots 15 to 18.
  virtual const vec3& local_position();
  virtual const vec3& world_pose();
  virtual const vec3& world_velocity();
  virtual const vec3& world_acceleration();

  // Bring a value up to date and answer the body stamp it was computed at
  // (the position stamp; for the acceleration the acceleration stamp).
  uint16_t update_position();
  uint16_t update_velocity();
  uint16_t update_acceleration();

  // The world pose minus the body's centre-of-mass pose (the point's own lever arm).
  const vec3& centre_offset();

  void place_at_world(double x, double y);
  void place_at(double x, double y, double angle);
  void place_at_vertex(int32_t i);
  void copy_offsets(const point& other);
  // Looks up the body of the point's body id (1340 when there is none). The
  // link does it, and so does a constraint that links before its points.
  body_base* resolve_body();

  // True while every request recomputes (a formula-placed point on the ground).
  bool refreshes() const { return refresh != 0 || body == nullptr; }

  int32_t body_id = 0;
  body_base* body = nullptr;
  formula_value offset_x, offset_y, offset_angle;
  vec3 local{}, world{}, centre{}, velocity{}, acceleration{};
  epoch_cache local_cache, centre_cache, world_cache, velocity_cache, acceleration_cache;
  int32_t refresh = 0;

 protected:
  // The record of a point, shared by the point classes that embed it.
  int32_t read_point_fields(token_reader& in);
  void invalidate_caches();
  uint16_t body_stamp() const;
  uint16_t body_acceleration_stamp() const;
  // Steps 2 to 5 of the kinematics from the local position.
  void pose_from_local();
  void centre_from_pose();
  void velocity_from_centre();
  void acceleration_from_centre();
};

// The point embedded in every body: its local position is always zero.
class body_point : public point {
 public:
  const vec3& local_position() override;
  const vec3& world_pose() override;
  const vec3& world_velocity() override;
  const vec3& world_acceleration() override;

 private:
  // The body's pose and motion are the point's own.
  bool at_reference() const;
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
