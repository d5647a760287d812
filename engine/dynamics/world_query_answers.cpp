/*
 * Answers the formula language's world queries for a running world by reading its statistics,
 * settings, stepper, history cursor and model, and writing three numbers into out.
 * answer_world_query zeroes out first, then dispatches on the query id. Objects named by number
 * are looked up through the model's formula handles, and a number that resolves to nothing leaves
 * the zeros. Contact answers come from the world's own contact lookups, with a kind selector from
 * 0 to 3 choosing what they return.
 */
#include "dynamics/world_query_answers.h"

#include "dynamics/history_buffer.h"
#include "dynamics/world.h"
#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/constraint.h"

namespace qleng {

namespace {

// Every answer goes through here, so the unused slots are always written: a scalar answer puts 0
// in y and r.
void put(double out[3], double x, double y = 0.0, double r = 0.0) {
  out[0] = x;
  out[1] = y;
  out[2] = r;
}

// A vec2 answer leaves the angle slot 0; a vec3 fills all three.
void put(double out[3], const vec2& v) { put(out, v.x, v.y); }
void put(double out[3], const vec3& v) { put(out, v.x, v.y, v.angle); }

body_base* body_of_number(world_model& m, int32_t number) {
  return static_cast<body_base*>(m.object_of_formula_handle(body_by_number(m, number)));
}

constraint* constraint_of_number(world_model& m, int32_t number) {
  return static_cast<constraint*>(m.object_of_formula_handle(m.constraint(number)));
}

// The mass-weighted mean position of the bodies that move freely (their own
// motion mode, or their weld parent's, is 0); the zero vector when their
// masses add up to nothing.
void group_cofm(world_model& m, double out[3]) {
  double total = 0.0, x = 0.0, y = 0.0;
  for (int32_t i = 0; i < m.bodies.count(); ++i) {
    auto* b = m.bodies.at<body_base>(i);
    // A welded body counts as free only when its weld parent's motion mode is 0, but it still adds
    // its own mass at its own centre.
    const body_base* decides = b->root_ ? b->root_ : b;
    if (decides->motion_mode != 0) continue;
    const double mass = formula_now(b->mass_value);
    const vec3& p = b->centre_pose();
    total += mass;
    x += mass * p.x;
    y += mass * p.y;
  }
  // Exact zero also catches masses that cancel, which avoids dividing by zero. Example: masses 1
  // at x=0 and 3 at x=4 give x = (0 + 12) / 4 = 3.
  if (total == 0.0) put(out, 0.0);
  else put(out, x / total, y / total);
}

void constraint_force(world_model& m, const world_query_args& a, double out[3]) {
  constraint* c = constraint_of_number(m, a.number[0]);
  // a.count picks the form: 1 gives the whole force, 2 the force on number[1], and any other count
  // the force between number[1] and number[2].
  if (c == nullptr) return put(out, 0.0);
  if (a.count == 1) return put(out, c->force());
  if (a.count == 2) return put(out, c->force_on(a.number[1]));
  put(out, c->force_between(a.number[1], a.number[2]));
}

// Body n's own contact result k, counted from 1.
bool own_contact(world_model& m, int32_t n, int32_t k, body_base*& body) {
  body = body_of_number(m, n);
  // Valid k runs from 1 to contact_count(), so with 3 contacts both k=0 and k=4 fail. body is set
  // even when this returns false.
  return body != nullptr && k >= 1 && k <= body->contact_count();
}

}  // namespace

void answer_world_query(world& w, world_query_id query, const world_query_args& a, double out[3]) {
  world_model& m = w.the_model();
  const run_statistics& s = w.statistics;
  // Zeroing first means every case that returns without writing answers zeros.
  put(out, 0.0);
  body_base* body = nullptr;
  switch (query) {
    // With no history buffer, the frame count is 0.
    case query_frame: return put(out, w.cursor.buffer ? history_frame_count(w.cursor) : 0);
    case query_extdt: return put(out, m.settings.frame_step);
    case query_intdt: return put(out, m.settings.integration_step);
    // Before the stepper exists, the step size is 0.
    case query_dt: return put(out, w.the_stepper ? w.the_stepper->next_step : 0.0);
    case query_tries: return put(out, s.tries);
    case query_steps: return put(out, s.steps);
    case query_total_steps: return put(out, s.total_steps);
    case query_solves: return put(out, s.solves);
    case query_total_solves: return put(out, s.total_solves);
    case query_integrator_error: return put(out, s.integration_error);
    case query_contact_error: return put(out, s.contact_error);
    case query_constraint_error: return put(out, s.constraint_error);
    case query_constraint_force: return constraint_force(m, a, out);
    case query_point_constraint_force:
      // When the model has no objects, the answer stays zero.
      if (m.objects) m.objects->point_force(a.object, out);
      return;
    case query_contact_force: return put(out, w.contact_force_between(a.number[0], a.number[1], 1));
    case query_friction_force: return put(out, w.contact_force_between(a.number[0], a.number[1], 2));
    case query_collision_impulse:
      return put(out, w.contact_force_between(a.number[0], a.number[1], 3));
    case query_section: {
      model_object* b = m.object_of_formula_handle(a.object);
      return put(out, b ? m.body_extent(b, a.direction) : 0.0);
    }
    case query_kinetic:
      if (a.count == 0) return put(out, m.total_kinetic());
      body = body_of_number(m, a.number[0]);
      return put(out, body ? body->kinetic_energy() : 0.0);
    case query_group_cofm: return group_cofm(m, out);
    case query_contact_pairs: return put(out, w.contact_count_of(a.number[0]));
    case query_contact_pair: return put(out, w.contact_force_on(a.number[0], a.number[1], 0));
    case query_normal_force_pair: return put(out, w.contact_force_on(a.number[0], a.number[1], 1));
    case query_friction_force_pair:
      return put(out, w.contact_force_on(a.number[0], a.number[1], 2));
    case query_collision_impulse_pair:
      if (own_contact(m, a.number[0], a.number[1], body))
        put(out, w.contact_force_on(a.number[0], a.number[1], 3));
      return;
    case query_collision_pairs:
      body = body_of_number(m, a.number[0]);
      return put(out, body ? body->contact_count() : 0);
    case query_collision_pair:
      // contact_point takes the same 1-based index that own_contact checked.
      if (own_contact(m, a.number[0], a.number[1], body)) put(out, body->contact_point(a.number[1]));
      return;
    case query_constraint_pairs: {
      constraint* c = constraint_of_number(m, a.number[0]);
      return put(out, c ? c->pair_count_as_number(a.number[1]) : 0.0);
    }
    case query_constraint_force_pair: {
      constraint* c = constraint_of_number(m, a.number[0]);
      // force_entry is written only for a constraint that exists; otherwise the answer stays zero.
      if (c) put(out, c->force_entry(a.number[1], a.number[2]));
      return;
    }
  }
}

}  // namespace qleng
