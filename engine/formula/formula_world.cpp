/*
 * Implements the engine's own callback table. Lookup entries turn formula numbers into object
 * handles through bound_formula_world, and property entries read bodies, points, constraints and
 * meter columns through its formula_objects; when no world or objects are present they write zeros
 * or handle 0. Each result goes out through an untyped pointer as a 4-byte handle, an 8-byte
 * double, or three doubles zeroed before the world fills them. The table is built once and also
 * seeds unchanged_engine_tables. The file also holds the readers of the packed inputs table.
 */
#include "formula/formula_world.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace qleng {

formula_world* bound_formula_world = nullptr;

namespace {

// Writes an object handle or zeros for a lookup without a world.
void write_handle(void* result, int32_t h) { std::memcpy(result, &h, 4); }

// memcpy is used, so the result pointer need not be aligned for a double.
void write_double(void* result, double v) { std::memcpy(result, &v, 8); }

// A vector result: the engine's interpreter passes three doubles, which the
// world fills in place (starting from zeros).
double* zero_triple(void* result) {
  // The result is zeroed first, so an implementation that writes nothing leaves the zero vector.
  double* v = static_cast<double*>(result);
  v[0] = v[1] = v[2] = 0.0;
  return v;
}

void lookup_constraint(int32_t, int32_t n, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  int32_t h = 0;
  if (w) {
    // A constraint number that yields no handle falls back to the world's default constraint.
    h = w->constraint(n);
    if (!h) h = w->default_constraint();
  }
  write_handle(result, h);
}

void lookup_point(int32_t, int32_t n, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  int32_t h = 0;
  if (w) {
    // Only numbers above 0 are looked up; 0 and negative numbers go straight to the default point.
    if (n > 0) h = w->point(n);
    if (!h) h = w->default_point();
  }
  write_handle(result, h);
}

void lookup_meter(int32_t, int32_t n, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  int32_t h = 0;
  if (w) {
    h = w->variable_list(n);
    if (!h) h = w->default_variable_list();
  }
  write_handle(result, h);
}

void lookup_control(int32_t, int32_t n, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  // A control reads the inputs table, where an unknown number yields the closing record's value.
  write_double(result, w ? input_value(w->inputs_table(), n) : 0.0);
}

// Vertices are numbered from 1 in formulas; a number outside the body's
// vertices gives the zero vector.
void lookup_vertex(int32_t body, int32_t i, intptr_t, void* result) {
  double* v = zero_triple(result);
  formula_objects* o = current_formula_objects();
  // Formula index i, counted from 1, maps to the body's vertex i - 1: for a body with 4 vertices,
  // 1 to 4 are read and 5 leaves zeros.
  if (o && i >= 1 && i <= o->body_vertex_count(body)) o->body_vertex(body, i - 1, v);
}

template <int Which>
void body_state(int32_t h, intptr_t, void* result) {
  // current_body_state zeros the output and then asks the objects, if any, for state Which (0
  // position, 1 velocity, 2 acceleration).
  current_body_state(h, Which, static_cast<double*>(result));
}

template <int Which>
void body_parameter(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_double(result, o ? o->body_parameter(h, Which) : 0.0);
}

template <int Which>
void body_extent(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_double(result, o ? o->body_extent(h, Which) : 0.0);
}

void body_cofm(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_handle(result, o ? o->body_cofm_point(h) : 0);
}

// The vertex list is named by the body's own handle.
void body_vertex_list(int32_t h, intptr_t, void* result) { write_handle(result, h); }

void body_vertex_count(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_double(result, o ? o->body_vertex_count(h) : 0.0);
}

template <int Which>
void point_state(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  double* v = zero_triple(result);
  if (o) o->point_state(h, Which, v);
}

void point_body(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_handle(result, o ? o->point_body(h) : 0);
}

void point_force(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  double* v = zero_triple(result);
  if (o) o->point_force(h, v);
}

void constraint_active(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  write_double(result, o ? o->constraint_active(h) : 0.0);
}

void constraint_force(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  double* v = zero_triple(result);
  if (o) o->constraint_force(h, v);
}

void constraint_length(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  double* v = zero_triple(result);
  if (o) o->constraint_separation(h, 0, v);
  // The separation's first component is overwritten in place with its absolute value, so the
  // length comes out as a single double.
  write_double(result, std::fabs(v[0]));
}

template <int Order>
void constraint_separation(int32_t h, intptr_t, void* result) {
  formula_objects* o = current_formula_objects();
  double* v = zero_triple(result);
  if (o) o->constraint_separation(h, Order, v);
}

template <int Which>
void constraint_point(int32_t h, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  int32_t p = 0;
  if (w) {
    // A world without objects, or a constraint without that attachment point, answers the default
    // point.
    p = w->objects ? w->objects->constraint_point(h, Which) : 0;
    if (!p) p = w->default_point();
  }
  write_handle(result, p);
}

template <int Column>
void meter_column(int32_t h, intptr_t, void* result) {
  formula_world* w = bound_formula_world;
  double v = 0.0;
  // A column at or beyond the list's variable count reads 0.
  if (w && Column < w->variable_count(h)) v = w->variable_value(h, Column);
  write_double(result, v);
}

qleng_formula_callbacks make_engine_callbacks() {
  qleng_formula_callbacks t{};
  t.lookup[engine_body_lookup_entry] = engine_body_lookup;
  t.lookup[1] = lookup_constraint;
  t.lookup[2] = lookup_point;
  t.lookup[3] = lookup_meter;
  t.lookup[4] = lookup_control;
  t.lookup[5] = lookup_vertex;
  // Property entries are numbered from 6, so entry 13 lands at property[7].
  auto set = [&t](int entry, qleng_property_fn f) { t.property[entry - 6] = f; };
  // Entries 10 to 12 take the exported engine_body_state_entries rather than new instantiations,
  // so the table holds exactly the pointers the header exports.
  for (int which = 0; which < 3; ++which)
    set(body_state_first_entry + which, engine_body_state_entries[which]);
  set(13, body_parameter<0>);
  set(14, body_parameter<1>);
  set(15, body_parameter<2>);
  set(16, body_parameter<3>);
  set(17, body_parameter<4>);
  set(18, body_parameter<5>);
  set(19, body_cofm);
  set(22, body_extent<0>);
  set(23, body_extent<1>);
  set(24, body_extent<2>);
  set(25, body_vertex_list);
  set(26, body_vertex_count);
  set(27, point_state<0>);
  set(28, point_state<1>);
  set(29, point_state<2>);
  set(30, point_state<3>);
  set(31, point_body);
  set(32, point_force);
  set(33, constraint_active);
  set(34, constraint_force);
  set(35, constraint_length);
  set(36, constraint_separation<0>);
  set(37, constraint_separation<1>);
  set(38, constraint_separation<2>);
  set(39, constraint_point<1>);
  set(40, constraint_point<2>);
  set(42, meter_column<0>);
  set(43, meter_column<1>);
  set(44, meter_column<2>);
  set(45, meter_column<3>);
  set(46, meter_column<4>);
  return t;
}

}  // namespace

void engine_body_lookup(int32_t, int32_t number, intptr_t, void* result) {
  write_handle(result, current_body_by_number(number));
}

const qleng_property_fn engine_body_state_entries[3] = {body_state<0>, body_state<1>,
                                                        body_state<2>};

void set_current_formula_world(formula_world* world) { bound_formula_world = world; }

// The base world reports time 0 and keeps no body states.
double formula_world::time() { return 0.0; }

const double* formula_world::body_states(int32_t) { return nullptr; }

const qleng_formula_callbacks& engine_callbacks() {
  // A function-local static builds the table once, on the first call, with thread-safe
  // initialization; this lets unchanged_engine_tables take its address during static
  // initialization.
  static const qleng_formula_callbacks table = make_engine_callbacks();
  return table;
}

const qleng_formula_callbacks* unchanged_engine_tables[2] = {&engine_callbacks(), nullptr};

double input_value(const void* table, int32_t number) {
  if (!table) return 0.0;
  const auto* record = static_cast<const std::byte*>(table);
  for (;; record += input_record_bytes) {
    int32_t id;
    std::memcpy(&id, record, 4);
    // The scan stops at the matching record or at the first record whose number is below 1, and
    // that record's value is returned.
    if (id == number || id < 1) break;
  }
  double v;
  std::memcpy(&v, record + 4, 8);
  return v;
}

int32_t input_table_bytes(const void* table) {
  if (!table) return 0;
  const auto* record = static_cast<const std::byte*>(table);
  int32_t bytes = 0;
  // Every record is counted, the closing one included: a table with two inputs gives 36 bytes.
  for (;; record += input_record_bytes) {
    bytes += input_record_bytes;
    int32_t id;
    std::memcpy(&id, record, 4);
    if (id < 1) return bytes;
  }
}

}  // namespace qleng
