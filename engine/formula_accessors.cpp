// Object words of the formula language: accessors that turn an object number
// into a handle, members that read a property through the callback table, and
// the input words.
#include <cstring>

#include "engine_codes.h"
#include "engine_error.h"
#include "formula_math.h"
#include "formula_vocabulary.h"
#include "formula_world.h"
#include "run_program.h"
#include "unit_rules.h"

namespace qleng {

namespace {

// Positions in the callback table's lookup array. Most map an object number to a handle, while the
// control and vertex entries write values.
enum lookup_entry { lookup_body = 0, lookup_constraint = 1, lookup_point = 2, lookup_meter = 3,
                    lookup_control = 4, lookup_vertex = 5 };

// Calls a lookup entry of the current table; result_bytes of out are zero
// when the table has no such entry.
void call_lookup(int entry, int32_t owner, int32_t number, void* out) {
  // Reads the table set for the current evaluation. A missing table or entry leaves out as the
  // caller filled it, which is why every caller zeroes out first.
  const qleng_formula_callbacks* t = evaluation_callbacks;
  if (t && t->lookup[entry]) t->lookup[entry](owner, number, evaluation_context, out);
}

// Returns 0 when the lookup is absent or finds nothing; callers treat 0 as no object.
int32_t lookup_handle(int entry, int32_t number) {
  int32_t h = 0;
  call_lookup(entry, 0, number, &h);
  return h;
}

template <int Entry>
void object_accessor(formula_stacks& s, int32_t) {
  int32_t h = lookup_handle(Entry, pop_handle(s));
  if (!h) raise_error(code_pass_on);
  push_handle(s, h);
}

// "output" and the keywords "time" and "t" (number -1).
void output_accessor(formula_stacks& s, int32_t order) {
  int32_t n = pop_handle(s);
  formula_world* w = current_formula_world();
  // Time is pushed with first derivative 1 and second 0, so its rate with respect to itself is
  // one; without a world it is all zeros.
  if (n == -1) {
    push_dual(s, order, w ? dual{w->time(), 1.0, 0.0} : dual{});
    return;
  }
  int32_t h = 0;
  // A positive number names a meter. Zero or another negative falls back to the world's default
  // variable list, and stays 0 without a world.
  if (n >= 1) {
    h = lookup_handle(lookup_meter, n);
    if (!h) raise_error(code_pass_on);
  } else if (w) {
    h = w->default_variable_list();
  }
  // In a world only variable lists stand for meters.
  if (w) {
    // Only kinds 1 and 11 are kept; any other handle becomes 0.
    int32_t kind = w->variable_list_kind(h);
    if (kind != 1 && kind != 11) h = 0;
  }
  push_handle(s, h);
}

void table_accessor(formula_stacks& s, int32_t) {
  // The number is discarded: every table reference resolves to the world's default data table, or
  // 0 without a world.
  pop_handle(s);
  formula_world* w = current_formula_world();
  push_handle(s, w ? w->default_data_table() : 0);
}

// The vertex of a vertex list: pops the vertex number, then the list.
void vertex_accessor(formula_stacks& s, int32_t order) {
  // The index is on top, so it is popped before the list. A missing lookup leaves the zero vector.
  int32_t i = pop_handle(s);
  int32_t list = pop_handle(s);
  double v[3] = {0.0, 0.0, 0.0};
  call_lookup(lookup_vertex, list, i, v);
  for (double x : v) push_double(s, x);
  settle_rates(s, order, 0, 3);
}

enum member_shape { shape_handle = 0, shape_scalar = 1, shape_state = 3 };

// Pops an object handle and pushes the property that table entry Entry
// writes; a property has derivatives 0 in a formula.
template <int Entry, int Shape>
void member(formula_stacks& s, int32_t order) {
  // The property array begins at entry 6, hence Entry - 6; for example, member<10, ...> calls
  // property[4].
  int32_t h = pop_handle(s);
  double out[3] = {0.0, 0.0, 0.0};
  const qleng_formula_callbacks* t = evaluation_callbacks;
  if (t && t->property[Entry - 6]) t->property[Entry - 6](h, evaluation_context, out);
  if constexpr (Shape == shape_handle) {
    int32_t r;
    // A handle-shaped property is read from the first 4 bytes of out as an int32.
    std::memcpy(&r, out, 4);
    push_handle(s, r);
  } else {
    // The shape doubles as the component count: 1 for a scalar, 3 for a state.
    for (int i = 0; i < Shape; ++i) push_double(s, out[i]);
    settle_rates(s, order, 0, Shape);
  }
}

// "input[k]": a control's value, which does not change within a frame.
void input_routine(formula_stacks& s, int32_t order) {
  // The value gets zero derivatives since it is constant within a frame.
  int32_t n = formula_index(pop_dual(s, order).v);
  double v = 0.0;
  call_lookup(lookup_control, 0, n, &v);
  push_dual(s, order, {v, 0.0, 0.0});
}

// "dyn(k)": the double at byte offset 8 k of the run's inputs table; 0 for an
// offset outside the table or without a world.
void dyn_routine(formula_stacks& s, int32_t order) {
  // Example: k = 2 reads bytes 16 to 23, which needs a table of at least 24 bytes. A negative k,
  // or one reaching past the end, gives 0.
  double k = formula_round(pop_dual(s, order).v);
  formula_world* w = current_formula_world();
  const void* table = w ? w->inputs_table() : nullptr;
  double v = 0.0;
  if (k >= 0.0 && 8.0 * k + 8.0 <= input_table_bytes(table))
    std::memcpy(&v, static_cast<const std::byte*>(table) + 8 * static_cast<int64_t>(k), 8);
  push_dual(s, order, {v, 0.0, 0.0});
}

constexpr int32_t one_scalar[] = {type_scalar};

// Each member reads the property its Entry names; dynamicfric and kineticfric share one property.
// vertex is the only indexed member and takes one scalar.
constexpr operation_entry body_members[] = {
    {member<10, shape_state>, units_position, type_state, "p", {}},
    {member<11, shape_state>, units_velocity, type_state, "v", {}},
    {member<12, shape_state>, units_acceleration, type_state, "a", {}},
    {member<13, shape_scalar>, units_mass, type_scalar, "mass", {}},
    {member<14, shape_scalar>, units_moment, type_scalar, "moment", {}},
    {member<15, shape_scalar>, units_charge, type_scalar, "charge", {}},
    {member<16, shape_scalar>, units_dimensionless, type_scalar, "staticfric", {}},
    {member<17, shape_scalar>, units_dimensionless, type_scalar, "dynamicfric", {}},
    {member<17, shape_scalar>, units_dimensionless, type_scalar, "kineticfric", {}},
    {member<18, shape_scalar>, units_dimensionless, type_scalar, "elasticity", {}},
    {member<23, shape_scalar>, units_dimensionless, type_scalar, "height", {}},
    {member<22, shape_scalar>, units_dimensionless, type_scalar, "width", {}},
    {member<24, shape_scalar>, units_dimensionless, type_scalar, "radius", {}},
    {member<26, shape_scalar>, units_dimensionless, type_scalar, "xertexes", {}},
    {member<19, shape_handle>, units_dimensionless, type_point, "cofm", {}},
    {member<25, shape_handle>, units_dimensionless, type_vertex, "vertex", one_scalar},
};

constexpr operation_entry point_members[] = {
    {member<27, shape_state>, units_position, type_state, "p", {}},
    {member<28, shape_state>, units_velocity, type_state, "v", {}},
    {member<29, shape_state>, units_acceleration, type_state, "a", {}},
    {member<30, shape_state>, units_position, type_state, "offset", {}},
    {member<31, shape_handle>, units_dimensionless, type_body, "body", {}},
    {member<32, shape_state>, units_force, type_state, "force", {}},
};

constexpr operation_entry constraint_members[] = {
    {member<35, shape_scalar>, units_position, type_scalar, "length", {}},
    {member<36, shape_state>, units_position, type_state, "dp", {}},
    {member<37, shape_state>, units_velocity, type_state, "dv", {}},
    {member<38, shape_state>, units_acceleration, type_state, "da", {}},
    {member<39, shape_handle>, units_dimensionless, type_point, "p1", {}},
    {member<40, shape_handle>, units_dimensionless, type_point, "p2", {}},
    {member<33, shape_scalar>, units_dimensionless, type_scalar, "active", {}},
    {member<34, shape_state>, units_force, type_state, "force", {}},
};

constexpr operation_entry meter_members[] = {
    {member<42, shape_scalar>, units_dimensionless, type_scalar, "x", {}},
    {member<43, shape_scalar>, units_dimensionless, type_scalar, "y1", {}},
    {member<44, shape_scalar>, units_dimensionless, type_scalar, "y2", {}},
    {member<45, shape_scalar>, units_dimensionless, type_scalar, "y3", {}},
    {member<46, shape_scalar>, units_dimensionless, type_scalar, "y4", {}},
};

// The meter descriptor has no accessor routine and an empty name, and it cannot be written with an
// index. Both mass and body turn a number into a body handle with the same members.
constexpr type_descriptor object_types[] = {
    {{output_accessor, units_unchanged, type_output, "output", {}}, {}, true},
    {{object_accessor<lookup_body>, units_dimensionless, type_body, "mass", {}}, body_members, true},
    {{object_accessor<lookup_point>, units_dimensionless, type_point, "point", {}}, point_members,
     true},
    {{object_accessor<lookup_constraint>, units_dimensionless, type_constraint, "constraint", {}},
     constraint_members, true},
    {{table_accessor, units_dimensionless, type_table, "table", {}}, {}, true},
    {{nullptr, units_dimensionless, type_meter, "", {}}, meter_members, false},
    {{vertex_accessor, units_position, type_vertex, "vertex", {}}, {}, false},
    {{object_accessor<lookup_body>, units_dimensionless, type_body, "body", {}}, body_members, true},
};

// dyn is an ordinary function taking one scalar, while input is registered below as a bracket
// function.
constexpr operation_entry dyn_overloads[] = {
    {dyn_routine, units_dimensionless, type_scalar, nullptr, one_scalar}};
constexpr function_record dyn_function{"dyn", dyn_overloads};

constexpr operation_entry input_overloads[] = {
    {input_routine, units_dimensionless, type_scalar, nullptr, one_scalar}};
constexpr function_record input_function{"input", input_overloads};

}  // namespace

void register_object_types(symbol_table& symbols) {
  // output_accessor is declared with fast_output before the descriptors are added to the type
  // list.
  declare_fast_routine(output_accessor, {fast_output});
  for (const type_descriptor& t : object_types) symbols.add(category_type, &t);
}

// Registers dyn as an ordinary function.
void register_dyn(symbol_table& symbols) { symbols.add(category_function, &dyn_function); }

// Registers input among the bracket functions, so its first letter goes into the bracket initials.
void register_input(symbol_table& symbols) { symbols.add(category_bracket, &input_function); }

}  // namespace qleng
