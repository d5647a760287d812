// The world model: every object read from the world description, the world
// settings, the ground body and the sorted lists that runs, formulas and the
// history buffer walk through.
#pragma once

#include <cstdint>

#include "base/engine_object.h"
#include "base/handle_list.h"
#include "base/object_list.h"
#include "base/stamp_cache.h"
#include "formula/formula_world.h"
#include "objects/data_table.h"
#include "objects/model_object.h"
#include "objects/var_list.h"
#include "objects/world_settings.h"

namespace qleng {

class formula_value;

// What the model asks of the body and constraint classes. They fill these in
// when they are part of the build; an operation left null does nothing (and
// there is no ground body or default constraint without its maker).
struct body_services {
  model_object* (*make_ground_body)() = nullptr;
  model_object* (*make_default_constraint)() = nullptr;
  // The ground point: the ground body's reference point, or its centre point
  // when the ground body's offset flag is set.
  model_object* (*ground_point)(model_object* ground) = nullptr;
  // A body of type 1201 whose outline is a curve through its vertices.
  bool (*is_curved)(model_object* body) = nullptr;
  void (*finish_preparation)(model_object* body) = nullptr;
  void (*reset_body)(model_object* body) = nullptr;
  void (*reset_constraint)(model_object* constraint) = nullptr;
  // Reference pose and velocity, as stored in a history frame.
  void (*set_state_from_frame)(model_object* body, const double* state) = nullptr;
  double (*kinetic)(model_object* body) = nullptr;
  double (*extent)(model_object* body, const double* direction) = nullptr;
  // Whether the object is the first or second attached object of the constraint.
  bool (*constraint_touches)(model_object* constraint, model_object* object) = nullptr;
  // What running formulas ask of bodies, points and constraints, and the run's
  // queries; objects are named by their formula handles (see
  // world_model::object_of_formula_handle).
  formula_objects* object_answers = nullptr;
  // Where a body keeps the position and velocity formulas read (see
  // formula_world::body_states); null when it keeps them apart.
  const double* (*states_in_place)(model_object* body) = nullptr;
};

void register_body_services(const body_services& services);
const body_services& registered_body_services();

// The model is the world that running formulas see: it answers the model's
// own lookups; the body classes' answers are its object side.
class world_model : public engine_object, public formula_world {
 public:
  world_model();
  ~world_model() override;

  // Lookups; they never fail.
  model_object* find_object(int32_t family, int32_t id);
  model_object* object_by_id(int32_t id);
  model_object* constraint_by_id(int32_t id);
  model_object* constraint_on(model_object* object);
  bool in_collision_group(model_object* object);
  void register_formula(formula_value* value);
  double total_kinetic();
  void pair_zero(double* out, int32_t id1, int32_t id2);
  void set_body_states(const uint8_t* frame);
  double body_extent(model_object* body, const double* direction);

  // After a read: the objects of the read join every object.
  void add_read_objects();
  void lock_objects();
  void unlock_objects();

  void reset();
  void prepare_run();
  void unprepare_run();
  void reset_states();
  void free_all();

  // The model's time, the one value of the world variables. Final, so that
  // a read through the model is a plain load: every drive reads it.
  double time() final { return world_vars.value_at(0); }
  // A new time is a new state for everything derived from it (formula
  // offsets, drive targets, switched constraints); without formulas the same
  // time again changes nothing.
  void set_time(double t) {
    if (t == world_vars.value_at(0) && formulas.count() == 0) return;
    world_vars.set_single(t);
    advance_state_epoch();
  }
  // The settings become current: their warning switches decide which warnings are kept.
  void publish_warning_switches() const;

  model_object* self_object = nullptr;
  model_object* other_object = nullptr;
  int32_t* run_status = nullptr;
  model_object* ground = nullptr;
  int32_t body_count = 0;
  var_list world_vars;
  model_object* default_constraint_object = nullptr;
  var_list default_variables;
  data_table default_table;
  world_settings settings;
  handle_list all_objects;
  handle_list read_objects;
  handle_list formulas;
  object_list bodies;
  object_list points;
  object_list constraints;
  object_list variable_lists;
  object_list tables;
  object_list collision_groups;
  int32_t prepared = 0;
  int32_t objects_locked = 0;
  int16_t curved_outline = 0;

  model_object* object_at(int32_t i) const { return all_objects.value<model_object*>(i); }
  // The object a formula handle names; null for 0 and unknown handles.
  model_object* object_of_formula_handle(int32_t handle) const;

  // The formula world, model side.
  int32_t self_body() override;
  int32_t other_body() override;
  int32_t ground_body() override;
  int32_t body(int32_t number) override;
  const double* body_states(int32_t number) override;
  int32_t constraint(int32_t number) override;
  int32_t default_constraint() override;
  int32_t point(int32_t number) override;
  int32_t default_point() override;
  int32_t variable_list(int32_t number) override;
  int32_t default_variable_list() override;
  int32_t world_variables() override;
  int32_t variable_list_kind(int32_t handle) override;
  int32_t variable_count(int32_t handle) override;
  double variable_value(int32_t handle, int32_t i) override;
  int32_t default_data_table() override;
  const void* inputs_table() override { return inputs; }
  int32_t formula_value_count() override { return formulas.count(); }
  formula_value* formula_value_at(int32_t i) override;

  // The run's inputs table while a frame is computed.
  const void* inputs = nullptr;
  // Entry h is the object of formula handle h; rebuilt by each preparation.
  object_list formula_handles;
  // What body_states answers for the body numbers from 1 to the highest
  // body's (below directory_numbers), the formula world's state directory:
  // fixed while the run's bodies are, so built with the handles.
  handle_list states_by_number;
  static constexpr int32_t directory_numbers = 1024;

 private:
  void sort_run_lists();
  void free_run_lists();
  void give_formula_handles();
  void give_formula_handle(model_object* object);
  void list_states_by_number();
  void clear_formula_handles();
};

// The model of the world being worked on. Inline: the solver's inner loops
// read the settings through it.
extern world_model* current_world_model;
inline world_model* current_model() { return current_world_model; }
void set_current_model(world_model* model);

}  // namespace qleng
