/*
 * Gives model objects their default behaviour, which mostly passes each operation on to the
 * attached variable list. read creates that list from a following record, and drop_sub_objects
 * gives it back to the registry. The file also supplies small geometry helpers for poses and
 * outline segments.
 */
#include "objects/model_object.h"

#include <cmath>

#include "base/type_codes.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"

namespace qleng {

void model_object::lock() {
  engine_object::lock();
  // The variable list is locked and unlocked together with its owner.
  if (attached_vars) attached_vars->lock();
}

engine_object* model_object::unlock() {
  if (attached_vars) attached_vars->unlock();
  return engine_object::unlock();
}

int32_t model_object::type_code() const { return 0; }

int32_t model_object::family_code() const { return 0; }

model_object* model_object::variable_list() { return attached_vars; }

int32_t model_object::read(token_reader& in) {
  // When no variable list record follows, read returns 0 without making a list.
  if (!in.seek_record(object_type::var_list)) return 0;
  model_object* vars = new_engine_object(object_type::var_list);
  try {
    // The list carries its owner's id.
    vars->id = id;
    const int32_t result = vars->read(in);
    // The list is attached only after its read returns, so a read that throws leaves no list
    // attached.
    attached_vars = vars;
    attached_vars_handle = vars->handle();
    return result;
  } catch (...) {
    // The list goes back to the registry before the exception continues.
    release_engine_object(vars);
    throw;
  }
}

int32_t model_object::accept() { return 1; }

void model_object::register_formulas(world_model& model) {
  if (attached_vars) attached_vars->register_formulas(model);
}

void model_object::link() {
  if (attached_vars) attached_vars->link();
}

void model_object::unlink() {}

int32_t model_object::extra_state_size() const { return 0; }

void model_object::write_extra_state(double*&) {}

void model_object::drop_sub_objects() {
  if (attached_vars) release_engine_object(attached_vars);
  attached_vars = nullptr;
  // Both pointers are cleared, so a recycled object names no list.
  attached_vars_handle = nullptr;
}

int32_t object_id(const void* object) { return static_cast<const model_object*>(object)->id; }

namespace {

// The offset's position turned by the pose's angle.
void rotated_offset(const double* pose, const double* offset, double* out) {
  const double c = std::cos(pose[2]);
  const double s = std::sin(pose[2]);
  // A plain 2D rotation: a pose angle of π/2 turns offset (2, 0) into (0, 2).
  out[0] = c * offset[0] - s * offset[1];
  out[1] = s * offset[0] + c * offset[1];
}

}  // namespace

void pose_compose(double* pose, const double* offset) {
  double d[2];
  rotated_offset(pose, offset, d);
  // Pose (1, 0, π/2) with offset (2, 0, a) becomes (1, 2, π/2 + a).
  pose[0] += d[0];
  pose[1] += d[1];
  pose[2] += offset[2];
}

void pose_compose_back(double* pose, const double* offset) {
  double d[2];
  rotated_offset(pose, offset, d);
  // The position moves back by the rotated offset, but the angle still adds.
  pose[0] -= d[0];
  pose[1] -= d[1];
  pose[2] += offset[2];
}

void segment_make(segment& s, const double* p, const double* q) {
  s.p[0] = p[0];
  s.p[1] = p[1];
  s.q[0] = q[0];
  s.q[1] = q[1];
  // The midpoint is q plus half of p - q.
  s.mid[0] = (p[0] - q[0]) * 0.5 + q[0];
  s.mid[1] = (p[1] - q[1]) * 0.5 + q[1];
}

void segment_swap(segment& s) {
  for (int i = 0; i < 2; ++i) {
    const double t = s.p[i];
    s.p[i] = s.q[i];
    s.q[i] = t;
  }
}

int32_t segment_orient(segment& s, const double* c) {
  const double ax = c[0] - s.p[0];
  const double ay = c[1] - s.p[1];
  const double bx = s.q[0] - s.p[0];
  const double by = s.q[1] - s.p[1];
  // Cross product of c - p and q - p: it is positive when c lies right of p→q, so after the swap c
  // is on the left or on the line; p (0,0), q (1,0), c (0,-1) gives 1 and swaps.
  if (ax * by - ay * bx > 0.0) {
    segment_swap(s);
    return 1;
  }
  return 0;
}

}  // namespace qleng
