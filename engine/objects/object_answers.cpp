/*
 * Answers the questions running formulas ask about bodies, points and constraints, each named by a
 * formula handle. Every method first resolves its handle through of_family, which checks the
 * object's family, and falls back to zeros or handle 0 when the handle names nothing of that
 * family. Triples are written as x, y, angle into a caller's array of three doubles. A single
 * shared instance comes from engine_object_answers.
 */
#include "objects/object_answers.h"

#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/point.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

// The object of a handle when it belongs to the family; null otherwise.
template <class T>
T* of_family(int32_t handle, int32_t family) {
  world_model* model = current_model();
  // With no current model the lookup is skipped and the result is null, like a handle of the wrong
  // family.
  model_object* object = model ? model->object_of_formula_handle(handle) : nullptr;
  return object && object->family_code() == family ? static_cast<T*>(object) : nullptr;
}

body_base* body_of(int32_t h) { return of_family<body_base>(h, object_type::body); }
point* point_of(int32_t h) { return of_family<point>(h, object_type::point); }
constraint* constraint_of(int32_t h) { return of_family<constraint>(h, object_type::constraint); }

void write(double out[3], const vec3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.angle;
}

void write_zero(double out[3]) { out[0] = out[1] = out[2] = 0.0; }


// The handle of a point inside a body, which the model does not list: it gets
// one when a formula first reaches it, and keeps it as long as its body.
int32_t body_point_handle(model_object* object) {
  world_model* model = current_model();
  if (!model) return 0;
  // A handle of 0 means the object has none yet. The new handle is the list's count before the
  // append, so it is the object's index in formula_handles: a count of 7 gives handle 7 at index
  // 7. With an empty list no handle is given and 0 returns.
  if (object->formula_handle == 0 && model->formula_handles.count() > 0) {
    object->formula_handle = model->formula_handles.count();
    model->formula_handles.append(object);
  }
  return object->formula_handle;
}

}  // namespace

void object_answers::body_state(int32_t h, int32_t which, double out[3]) {
  body_base* b = body_of(h);
  if (!b) return write_zero(out);
  // which selects 0 pose, 1 velocity or 2 acceleration; any other value writes zeros.
  if (which == 0) write(out, b->pose());
  else if (which == 1) write(out, b->velocity());
  else if (which == 2) write(out, b->acceleration());
  else write_zero(out);
}

double object_answers::body_parameter(int32_t h, int32_t which) {
  body_base* b = body_of(h);
  if (!b) return 0.0;
  // which indexes this order: 0 mass, 1 moment of inertia, 2 charge, 3 static friction, 4 kinetic
  // friction and 5 elasticity. Each value is the formula's current value.
  formula_value* fields[] = {&b->mass_value, &b->moment_of_inertia, &b->charge,
                             &b->static_friction, &b->kinetic_friction, &b->elasticity};
  return which >= 0 && which < 6 ? formula_now(*fields[which]) : 0.0;
}

int32_t object_answers::body_cofm_point(int32_t h) {
  body_base* b = body_of(h);
  if (!b) return 0;
  // With offset_flag set, the centre point answers; otherwise the reference point does.
  return body_point_handle(b->offset_flag ? &b->centre_point
                                           : static_cast<qleng::point*>(&b->reference_point));
}

double object_answers::body_extent(int32_t h, int32_t which) {
  body_base* b = body_of(h);
  if (!b) return 0.0;
  // which 0 and 1 double the half extents into full width and height, 2 gives the radius, and
  // anything else gives 0.
  if (which == 0) return 2 * b->half_width();
  if (which == 1) return 2 * b->half_height();
  return which == 2 ? b->radius : 0.0;
}

int32_t object_answers::body_vertex_count(int32_t h) {
  body_base* b = body_of(h);
  return b ? b->vertex_count() : 0;
}

void object_answers::body_vertex(int32_t h, int32_t i, double out[3]) {
  body_base* b = body_of(h);
  if (!b) return write_zero(out);
  // The index goes unchecked to local_vertex, so its range is local_vertex's own.
  write(out, b->local_vertex(i));
}

void object_answers::point_state(int32_t h, int32_t which, double out[3]) {
  qleng::point* p = point_of(h);
  if (!p) return write_zero(out);
  // which 3 gives the point's position local to its body rather than a world value.
  if (which == 0) write(out, p->world_pose());
  else if (which == 1) write(out, p->world_velocity());
  else if (which == 2) write(out, p->world_acceleration());
  else if (which == 3) write(out, p->local_position());
  else write_zero(out);
}

int32_t object_answers::point_body(int32_t h) {
  qleng::point* p = point_of(h);
  return p ? handle_of(p->body) : 0;
}

void object_answers::point_force(int32_t h, double out[3]) {
  qleng::point* p = point_of(h);
  world_model* model = current_model();
  if (!p || !model) return write_zero(out);
  // The force is the one the constraint holding this point exerts on the point's own body,
  // selected by the body's id.
  auto* c = static_cast<qleng::constraint*>(model->constraint_on(p));
  if (!c || !p->body) return write_zero(out);
  write(out, c->force_on(p->body->id));
}

double object_answers::constraint_active(int32_t h) {
  qleng::constraint* c = constraint_of(h);
  return c ? formula_now(c->active) : 0.0;
}

void object_answers::constraint_force(int32_t h, double out[3]) {
  qleng::constraint* c = constraint_of(h);
  if (!c) return write_zero(out);
  write(out, c->force());
}

void object_answers::constraint_separation(int32_t h, int32_t order, double out[3]) {
  qleng::constraint* c = constraint_of(h);
  if (!c) return write_zero(out);
  // Any order other than 0 or 1 gives the separation's acceleration.
  if (order == 0) write(out, c->total_separation());
  else if (order == 1) write(out, c->total_separation_rate());
  else write(out, c->total_separation_acceleration());
}

int32_t object_answers::constraint_point(int32_t h, int32_t which) {
  qleng::constraint* c = constraint_of(h);
  if (!c || c->pair_count == 0) return 0;
  // Only the first pair is read: which 1 gives its point a, and any other value gives its point b.
  return handle_of(which == 1 ? c->pairs[0]->a : c->pairs[0]->b);
}

object_answers& engine_object_answers() {
  // A function-local static, built on first call and shared by every caller afterwards.
  static object_answers answers;
  return answers;
}

}  // namespace qleng
