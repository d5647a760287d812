/*
 * Owns every object read from the description and prepares those objects for a run. Objects arrive
 * in read_objects and move into all_objects through add_read_objects. prepare_run then registers
 * formulas, sorts the objects into per-family lists ordered by id, links them and gives them
 * formula handles; unprepare_run undoes all of this. Behaviour of bodies and constraints comes
 * through the body_services function pointers, registered once for the process and read by each
 * model. The functions at the end turn numbers and handles into objects and values for formula
 * evaluation.
 */
#include "objects/world_model.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "formula/formula_value.h"
#include "objects/engine_registry.h"
#include "objects/force_group.h"

namespace qleng {

namespace {

// Zero-initialised, so each function pointer is tested before it is called.
body_services services;

template <class F>
void each_entry(const object_list& list, F f) {
  for (int32_t i = 0; i < list.count(); ++i) f(list.at<model_object>(i));
}

}  // namespace

// Must be called before a model is constructed for that model to get a ground body and a default
// constraint.
void register_body_services(const body_services& s) { services = s; }

const body_services& registered_body_services() { return services; }

world_model* current_world_model = nullptr;

void set_current_model(world_model* model) { current_world_model = model; }

world_model::world_model()
    : all_objects(sizeof(model_object*), 4),
      read_objects(sizeof(model_object*), 4),
      formulas(sizeof(formula_value*), 4),
      states_by_number(sizeof(const double*), 4) {
  objects = services.object_answers;
  if (services.make_ground_body) ground = services.make_ground_body();
  if (services.make_default_constraint) default_constraint_object = services.make_default_constraint();
}

world_model::~world_model() {
  // The globals are cleared so that nothing reaches a freed world. Ground and the default
  // constraint are destroyed after the read objects.
  if (current_world_model == this) current_world_model = nullptr;
  // Formulas read no freed world.
  if (current_formula_world() == this) set_current_formula_world(nullptr);
  free_all();
  if (ground) ground->destroy(true);
  if (default_constraint_object) default_constraint_object->destroy(true);
}

model_object* world_model::find_object(int32_t family, int32_t id) {
  // Id 0 names ground for bodies and ground's point for points. Family 0 matches any family, and
  // the first match in all_objects wins.
  if (family == object_type::body && id == 0) return ground;
  if (family == object_type::point && id == 0) {
    return ground && services.ground_point ? services.ground_point(ground) : nullptr;
  }
  for (int32_t i = 0; i < all_objects.count(); ++i) {
    model_object* object = object_at(i);
    if ((family == 0 || object->family_code() == family) && object->id == id) return object;
  }
  return nullptr;
}

model_object* world_model::object_by_id(int32_t id) {
  // -2 and -3 are the self and other objects, each falling back to ground. Any other id below 1,
  // or one not found, also gives ground. bodies is filled and sorted only by prepare_run.
  if (id == -2) return self_object ? self_object : ground;
  if (id == -3) return other_object ? other_object : ground;
  if (id < 1) return ground;
  void* body = bodies.find_by_key(id, object_id);
  return body ? static_cast<model_object*>(body) : ground;
}

model_object* world_model::constraint_by_id(int32_t id) {
  // Unknown or non-positive ids give the default constraint.
  void* constraint = id > 0 ? constraints.find_by_key(id, object_id) : nullptr;
  return constraint ? static_cast<model_object*>(constraint) : default_constraint_object;
}

model_object* world_model::constraint_on(model_object* object) {
  // Answers the first constraint that touches the object, or the default constraint when none does
  // or the service is missing.
  if (services.constraint_touches) {
    for (int32_t i = 0; i < constraints.count(); ++i) {
      model_object* c = constraints.at<model_object>(i);
      if (services.constraint_touches(c, object)) return c;
    }
  }
  return default_constraint_object;
}

bool world_model::in_collision_group(model_object* object) {
  for (int32_t i = 0; i < collision_groups.count(); ++i) {
    if (collision_groups.at<force_group>(i)->contains(object->id)) return true;
  }
  return false;
}

void world_model::register_formula(formula_value* value) {
  // Constant values are not listed.
  if (value->is_formula()) formulas.append(&value);
}

double world_model::total_kinetic() {
  double sum = 0.0;
  if (services.kinetic) each_entry(bodies, [&](model_object* b) { sum += services.kinetic(b); });
  return sum;
}

void world_model::pair_zero(double* out, int32_t id1, int32_t id2) {
  // The results of these lookups are dropped; the output is always a zero triple.
  object_by_id(id1);
  object_by_id(id2);
  out[0] = out[1] = out[2] = 0.0;
}

void world_model::set_body_states(const uint8_t* frame) {
  if (!services.set_state_from_frame) return;
  // A frame need not lie on an 8-byte boundary: each record is copied out.
  for (int32_t i = 0; i < bodies.count(); ++i) {
    double record[8];
    // Eight doubles per body, in bodies order; for example, body 2's record starts at byte 128.
    std::memcpy(record, frame + sizeof record * static_cast<size_t>(i), sizeof record);
    services.set_state_from_frame(bodies.at<model_object>(i), record);
  }
}

double world_model::body_extent(model_object* body, const double* direction) {
  return services.extent ? services.extent(body, direction) : 0.0;
}

void world_model::lock_objects() {
  // The flag makes locking and unlocking idempotent.
  if (objects_locked) return;
  for (int32_t i = 0; i < all_objects.count(); ++i) object_at(i)->lock();
  objects_locked = 1;
}

void world_model::unlock_objects() {
  if (!objects_locked) return;
  for (int32_t i = 0; i < all_objects.count(); ++i) object_at(i)->unlock();
  objects_locked = 0;
}

void world_model::add_read_objects() {
  // added counts the objects already moved into all_objects, which keeps them on failure; the rest
  // are released. With five read and a failure on the fourth, three stay and two are released.
  int32_t added = 0;
  guarded_pass_on(
      [&] {
        lock_objects();
        for (; added < read_objects.count(); ++added) {
          model_object* object = read_objects.value<model_object*>(added);
          all_objects.append(&object);
        }
        unlock_objects();
        read_objects.clear();
      },
      [&] {
        for (int32_t i = added; i < read_objects.count(); ++i) {
          release_engine_object(read_objects.value<model_object*>(i));
        }
        read_objects.clear();
        unlock_objects();
      });
}

void world_model::reset() {
  world_vars.set_single(0.0);
  self_object = other_object = nullptr;
  int32_t& stamp = settings.evaluation_stamp;
  // Steps by 10, going back to 10 when negative or within 10 of INT32_MAX.
  stamp = (stamp < 0 || stamp > INT32_MAX - 10) ? 10 : stamp + 10;
  prepared = 0;
  // Setting the flag first makes unlock_objects unlock every object, whatever the flag held.
  objects_locked = 1;
  unlock_objects();
}

void world_model::publish_warning_switches() const {
  current_warning_switches.accuracy = settings.accuracy_warnings;
  current_warning_switches.redundant = settings.warn_2107;
  current_warning_switches.deviation = settings.warn_2128;
  current_warning_switches.inconsistent = settings.warn_2130;
}

void world_model::sort_run_lists() {
  // collision_groups is not sorted, so keyed lookups use only these five lists.
  for (object_list* list : {&variable_lists, &bodies, &points, &constraints, &tables}) {
    list->sort_by_key(object_id);
  }
}

void world_model::free_run_lists() {
  for (object_list* list : {&bodies, &points, &constraints, &variable_lists, &tables, &collision_groups}) {
    list->free();
  }
}

void world_model::prepare_run() {
  if (prepared) return;
  guarded_pass_on(
      [&] {
        lock_objects();
        // Formulas are registered afresh for each preparation.
        formulas.clear();
        for (int32_t i = 0; i < all_objects.count(); ++i) object_at(i)->register_formulas(*this);
        for (int32_t i = 0; i < all_objects.count(); ++i) {
          model_object* object = object_at(i);
          if (model_object* vars = object->variable_list()) variable_lists.append(vars);
          switch (object->family_code()) {
            case object_type::body:
              bodies.append(object);
              break;
            case object_type::constraint:
              constraints.append(object);
              break;
            case object_type::point:
              points.append(object);
              break;
            case object_type::data_table:
              tables.append(object);
              break;
            default: break;
          }
          // A collision group is found by its type code, in addition to any family list it belongs
          // to.
          if (object->type_code() == object_type::collision_group) collision_groups.append(object);
        }
        sort_run_lists();
        // Numbered after sorting, so list_index follows id order and matches each body's place in
        // a frame.
        for (int32_t i = 0; i < bodies.count(); ++i) bodies.at<model_object>(i)->list_index = i;
        body_count = bodies.count();
        curved_outline = 0;
        // curved_outline becomes 1 when any polygon body has a curved outline.
        for (int32_t i = 0; i < bodies.count() && services.is_curved; ++i) {
          model_object* body = bodies.at<model_object>(i);
          if (body->type_code() == object_type::polygon_body && services.is_curved(body)) {
            curved_outline = 1;
            break;
          }
        }
        // The world variables and ground are linked before the read objects.
        world_vars.link();
        if (ground) ground->link();
        // Collision groups first: a body asks them whether it collides when it
        // links, whatever the order of the description.
        each_entry(collision_groups, [](model_object* group) { group->link(); });
        for (int32_t i = 0; i < all_objects.count(); ++i) {
          report_fraction(0.0);
          if (object_at(i)->type_code() != object_type::collision_group) object_at(i)->link();
        }
        if (services.finish_preparation) each_entry(bodies, services.finish_preparation);
        give_formula_handles();
        // Set only on success; a failure runs unprepare_run, and the next call tries again.
        prepared = 1;
      },
      [&] { unprepare_run(); });
}

void world_model::unprepare_run() {
  // Also runs when preparation fails part-way, so every object is unlinked whatever stage was
  // reached.
  for (int32_t i = 0; i < all_objects.count(); ++i) object_at(i)->unlink();
  unlock_objects();
  free_run_lists();
  clear_formula_handles();
  world_vars.set_single(0.0);
  prepared = 0;
}

void world_model::reset_states() {
  world_vars.set_single(0.0);
  if (services.reset_body) {
    // Each body is reset in two full passes, the second starting after every body has had its
    // first.
    for (int pass = 0; pass < 2; ++pass) each_entry(bodies, services.reset_body);
  }
  if (services.reset_constraint) each_entry(constraints, services.reset_constraint);
}

void world_model::free_all() {
  // Handles are cleared while the objects still live, since clearing writes into each object.
  clear_formula_handles();
  unlock_objects();
  formulas.clear();
  for (int32_t i = 0; i < all_objects.count(); ++i) release_engine_object(object_at(i));
  all_objects.clear();
}

}  // namespace qleng

namespace qleng {

// ---- the formula world ----

void world_model::give_formula_handle(model_object* object) {
  // Skipping objects that already hold a handle gives each object one handle, however often it is
  // listed. A handle is the object's index in formula_handles.
  if (object == nullptr || object->formula_handle != 0) return;
  object->formula_handle = formula_handles.count();
  formula_handles.append(object);
}

// Handle 0 names nothing; then the model's own objects, every object read and
// the variable lists attached to them.
void world_model::give_formula_handles() {
  clear_formula_handles();
  formula_handles.append(nullptr);
  // With all six present, these get handles 1 to 6 in this order; a missing one is skipped and the
  // later ones move down.
  model_object* own[] = {ground,
                         find_object(object_type::point, 0),
                         default_constraint_object,
                         &default_variables,
                         &world_vars,
                         &default_table};
  for (model_object* object : own) give_formula_handle(object);
  for (int32_t i = 0; i < all_objects.count(); ++i) give_formula_handle(object_at(i));
  // Variable lists that are also read objects already hold a handle and keep it.
  each_entry(variable_lists, [&](model_object* vars) { give_formula_handle(vars); });
  list_states_by_number();
}

// Entry 0 stays null: numbers below 1 go to body_states.
void world_model::list_states_by_number() {
  // For example, bodies numbered 3 and 7 give entries 0 to 7, with body_states asked for each from
  // 1. If no body qualifies, the directory stays empty.
  int32_t highest = 0;
  each_entry(bodies, [&](model_object* b) {
    if (b->id < directory_numbers) highest = std::max(highest, b->id);
  });
  if (highest == 0) return;
  states_by_number.reserve(highest + 1);
  for (int32_t number = 0; number <= highest; ++number) {
    const double* states = number ? body_states(number) : nullptr;
    states_by_number.append(&states);
  }
  // The directory points into the storage of states_by_number and is dropped with it in
  // clear_formula_handles.
  state_directory = static_cast<const double* const*>(states_by_number.data());
  state_directory_count = states_by_number.count();
}

// While the objects still live: the handles go when the preparation is undone
// or the objects are freed.
void world_model::clear_formula_handles() {
  // Starts at 1 because entry 0 is null.
  for (int32_t i = 1; i < formula_handles.count(); ++i) formula_handles.at<model_object>(i)->formula_handle = 0;
  formula_handles.free();
  state_directory = nullptr;
  state_directory_count = 0;
  states_by_number.free();
}

model_object* world_model::object_of_formula_handle(int32_t handle) const {
  // Handle 0, and any handle out of range, gives null.
  if (handle <= 0 || handle >= formula_handles.count()) return nullptr;
  return formula_handles.at<model_object>(handle);
}

int32_t world_model::self_body() { return handle_of(object_by_id(-2)); }

int32_t world_model::other_body() { return handle_of(object_by_id(-3)); }

int32_t world_model::ground_body() { return handle_of(ground); }

int32_t world_model::body(int32_t number) { return handle_of(object_by_id(number)); }

const double* world_model::body_states(int32_t number) {
  model_object* b = object_of_formula_handle(body_by_number(*this, number));
  return b && services.states_in_place ? services.states_in_place(b) : nullptr;
}

int32_t world_model::constraint(int32_t number) { return handle_of(constraint_by_id(number)); }

int32_t world_model::default_constraint() { return handle_of(default_constraint_object); }

int32_t world_model::point(int32_t number) {
  void* found = number > 0 ? points.find_by_key(number, object_id) : nullptr;
  // Unknown or non-positive numbers fall back to the default point.
  return found ? handle_of(static_cast<model_object*>(found)) : default_point();
}

int32_t world_model::default_point() { return handle_of(find_object(object_type::point, 0)); }

int32_t world_model::variable_list(int32_t number) {
  void* found = variable_lists.find_by_key(number, object_id);
  // An unknown number gives the default variable list.
  return found ? handle_of(static_cast<model_object*>(found)) : default_variable_list();
}

int32_t world_model::default_variable_list() { return handle_of(&default_variables); }

int32_t world_model::world_variables() { return handle_of(&world_vars); }

// 1 for the world variables (the model's time), 11 for a meter's list, which
// every other variable list stands for.
int32_t world_model::variable_list_kind(int32_t handle) {
  model_object* object = object_of_formula_handle(handle);
  if (object == nullptr) return 0;
  if (object == &world_vars) return 1;
  return object->type_code() == object_type::var_list ? 11 : 0;
}

int32_t world_model::variable_count(int32_t handle) {
  model_object* object = object_of_formula_handle(handle);
  // Objects that are not variable lists have no variables.
  return object && object->type_code() == object_type::var_list
             ? static_cast<var_list*>(object)->count
             : 0;
}

double world_model::variable_value(int32_t handle, int32_t i) {
  model_object* object = object_of_formula_handle(handle);
  return object && object->type_code() == object_type::var_list
             ? static_cast<var_list*>(object)->value_at(i)
             : 0.0;
}

int32_t world_model::default_data_table() { return handle_of(&default_table); }

formula_value* world_model::formula_value_at(int32_t i) {
  // An index into the registered formulas; null outside their range.
  return i >= 0 && i < formulas.count() ? formulas.value<formula_value*>(i) : nullptr;
}

}  // namespace qleng
