// The engine's world as running formulas see it.
//
// The engine's own callback table answers through the current formula_world:
// the world model implements it, the body classes its object side
// (formula_objects) and the running world its queries (formula_queries). Objects are named by 32-bit handles of the implementation's
// choosing; 0 means none. Every operation has a neutral default (no object,
// zero values), so an implementation overrides what its objects provide.
#pragma once

#include <cstdint>

#include "qleng.h"

namespace qleng {

class formula_value;

enum world_query_id : int32_t {
  query_frame,
  query_extdt,
  query_intdt,
  query_dt,
  query_tries,
  query_steps,
  query_total_steps,
  query_solves,
  query_total_solves,
  query_integrator_error,
  query_contact_error,
  query_constraint_error,
  query_constraint_force,       // numbers: constraint[, i[, j]]
  query_point_constraint_force, // object: a point
  query_friction_force,         // numbers: a, b (contact_force_between, kind 2)
  query_contact_force,          // a, b (kind 1)
  query_collision_impulse,      // a, b (kind 3)
  query_section,                // object: a body; direction
  query_kinetic,                // no numbers: the whole world; else a body
  query_group_cofm,
  query_contact_pairs,          // n
  query_contact_pair,           // n, k (contact_force_on, kind 0)
  query_normal_force_pair,      // n, k (kind 1)
  query_friction_force_pair,    // n, k (kind 2)
  query_collision_pairs,        // n
  query_collision_pair,         // n, k
  query_collision_impulse_pair, // n, k (kind 3)
  query_constraint_pairs,       // constraint, i
  query_constraint_force_pair,  // constraint, i, j
};

// Arguments of a world query: the rounded numbers, or an object handle and a
// direction vector.
struct world_query_args {
  int32_t count = 0;
  int32_t number[3] = {0, 0, 0};
  int32_t object = 0;
  double direction[2] = {0.0, 0.0};
};

// What running formulas ask of bodies, points and constraints, named by
// their handles.
class formula_objects {
public:
  virtual ~formula_objects() = default;

  // Bodies. which: 0 position, 1 velocity, 2 acceleration (x, y, angle).
  virtual void body_state(int32_t, int32_t, double out[3]) { out[0] = out[1] = out[2] = 0.0; }
  // which: 0 mass, 1 moment, 2 charge, 3 static friction, 4 kinetic friction,
  // 5 elasticity, each its formula value evaluated.
  virtual double body_parameter(int32_t, int32_t) { return 0.0; }
  virtual int32_t body_cofm_point(int32_t) { return 0; }
  // which: 0 width, 1 height, 2 radius.
  virtual double body_extent(int32_t, int32_t) { return 0.0; }
  virtual int32_t body_vertex_count(int32_t) { return 0; }
  // The body's local vertex i (from 0, below the count) as a pose (x, y, 0).
  virtual void body_vertex(int32_t, int32_t, double out[3]) { out[0] = out[1] = out[2] = 0.0; }

  // Points. which: 0 position, 1 velocity, 2 acceleration, 3 offset.
  virtual void point_state(int32_t, int32_t, double out[3]) { out[0] = out[1] = out[2] = 0.0; }
  virtual int32_t point_body(int32_t) { return 0; }
  // The force of the first constraint attached to the point, at its end.
  virtual void point_force(int32_t, double out[3]) { out[0] = out[1] = out[2] = 0.0; }

  // Constraints.
  virtual double constraint_active(int32_t) { return 0.0; }
  virtual void constraint_force(int32_t, double out[3]) { out[0] = out[1] = out[2] = 0.0; }
  // The separation (order 0) and its first and second time derivative.
  virtual void constraint_separation(int32_t, int32_t, double out[3]) {
    out[0] = out[1] = out[2] = 0.0;
  }
  // Attachment point 1 or 2; 0 when the constraint has none.
  virtual int32_t constraint_point(int32_t, int32_t) { return 0; }
};

// World queries other than those the formula language derives itself,
// answered by the running world.
class formula_queries {
public:
  virtual ~formula_queries() = default;
  virtual void world_query(world_query_id, const world_query_args&, double out[3]) = 0;
};

class formula_world {
public:
  virtual ~formula_world() = default;

  // The world model.
  // Defined out of line, as is body_states, so that a running formula makes
  // a plain virtual call to them.
  virtual double time();
  virtual int32_t self_body() { return 0; }
  virtual int32_t other_body() { return 0; }
  virtual int32_t ground_body() { return 0; }
  virtual int32_t body(int32_t) { return 0; }
  // The position and velocity (x, y, angle each, as body_state answers them)
  // of the body a formula names by number (as body_by_number finds it), kept
  // where a formula can read them in place and current while the evaluation
  // that asks runs; null when the world keeps none so, and formulas then find
  // the body and ask body_state, as they do for its acceleration. A scalar
  // evaluation asks once per body it reads that state_directory does not
  // list.
  virtual const double* body_states(int32_t);
  virtual int32_t constraint(int32_t) { return 0; }
  virtual int32_t default_constraint() { return 0; }
  virtual int32_t point(int32_t) { return 0; }
  virtual int32_t default_point() { return 0; }
  virtual int32_t variable_list(int32_t) { return 0; }
  virtual int32_t default_variable_list() { return 0; }
  virtual int32_t world_variables() { return 0; }
  // The kind field of a variable list: 1 the world variables, 11 a meter's.
  virtual int32_t variable_list_kind(int32_t) { return 0; }
  virtual int32_t variable_count(int32_t) { return 0; }
  // Variable i of a list (below its count), evaluated.
  virtual double variable_value(int32_t, int32_t) { return 0.0; }
  virtual int32_t default_data_table() { return 0; }
  // The run's inputs table: packed 12-byte records (int32 number, double
  // value) ended by a record whose number is below 1; null when none.
  virtual const void* inputs_table() { return nullptr; }
  // The formula values registered with the model, compiled when a run starts.
  virtual int32_t formula_value_count() { return 0; }
  virtual formula_value* formula_value_at(int32_t) { return nullptr; }

  // What body_states answers for the numbers 1 to state_directory_count - 1,
  // kept by a world while those answers stay fixed (as a prepared run keeps
  // its bodies), so that formulas read it without a call; empty (count 0)
  // otherwise. Other numbers go to body_states.
  const double* const* state_directory = nullptr;
  int32_t state_directory_count = 0;

  // The object side and the running world, held by pointer; null answers
  // zeros (no object, no run).
  formula_objects* objects = nullptr;
  formula_queries* queries = nullptr;
};

// The world whose model is bound to the formula system; null when none is
// (as while the program's own formulas run). Read inline, as running formulas
// consult it at every step that reads the world.
extern formula_world* bound_formula_world;
inline formula_world* current_formula_world() { return bound_formula_world; }
inline formula_objects* current_formula_objects() {
  return bound_formula_world ? bound_formula_world->objects : nullptr;
}
void set_current_formula_world(formula_world* world);

// While the program's own formulas compile or run, no world is current.
class no_world_scope {
public:
  no_world_scope() : saved_(current_formula_world()) { set_current_formula_world(nullptr); }
  ~no_world_scope() { set_current_formula_world(saved_); }
  no_world_scope(const no_world_scope&) = delete;
  no_world_scope& operator=(const no_world_scope&) = delete;

private:
  formula_world* saved_;
};

// The engine's own callback table, which answers through the current world.
const qleng_formula_callbacks& engine_callbacks();

// The tables that never change from the engine's own: that table and the
// formula system's copy of it (while the system lives; else null).
extern const qleng_formula_callbacks* unchanged_engine_tables[2];

}  // namespace qleng

namespace qleng {

inline constexpr int32_t input_record_bytes = 12;

// The value of the record with that number in an inputs table; a number not in
// the table gives the closing record's value (0 for no table).
double input_value(const void* table, int32_t number);
// The bytes of an inputs table, its closing record included.
int32_t input_table_bytes(const void* table);

}  // namespace qleng

namespace qleng {

// A body by the number written in a formula: -2 self, -3 other, numbers below
// 1 and unknown numbers the ground body. Inline: running formulas look bodies
// up at every read.
inline int32_t body_by_number(formula_world& world, int32_t number) {
  int32_t h = 0;
  if (number == -2) h = world.self_body();
  else if (number == -3) h = world.other_body();
  else if (number >= 1) h = world.body(number);
  return h ? h : world.ground_body();
}

// The engine table's entries that find a body by number and read a body's
// state (entries 10 to 12: position, velocity, acceleration). The
// interpreter recognises them in any table (the formula system runs a copy
// of the engine's) and makes those reads in place, not through the table.
void engine_body_lookup(int32_t owner, int32_t number, intptr_t context, void* result);
inline constexpr int32_t engine_body_lookup_entry = 0;
inline constexpr int32_t body_state_first_entry = 10;
// The states formula_world::body_states keeps: position and velocity.
inline constexpr int32_t body_states_in_place = 2;
extern const qleng_property_fn engine_body_state_entries[3];

// What those entries answer: the body of the current world (0 without one),
// and its state (zeros without objects).
inline int32_t current_body_by_number(int32_t number) {
  return bound_formula_world ? body_by_number(*bound_formula_world, number) : 0;
}

inline void current_body_state(int32_t h, int32_t which, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  if (formula_objects* o = current_formula_objects()) o->body_state(h, which, out);
}

}  // namespace qleng
