// Object words of the formula language: accessors that turn an object number
// into a handle, members that read a property through the callback table, and
// the input words.
#include <array>
#include <cstring>
#include <span>
#include <utility>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/formula_math.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_world.h"
#include "formula/run_program.h"
#include "formula/unit_rules.h"

namespace qleng {

namespace {

enum lookup_entry { lookup_body = 0, lookup_constraint = 1, lookup_point = 2, lookup_meter = 3,
                    lookup_control = 4, lookup_vertex = 5 };

// Calls a lookup entry of the current table; result_bytes of out are zero
// when the table has no such entry.
void call_lookup(int entry, int32_t owner, int32_t number, void* out) {
  const qleng_formula_callbacks* t = evaluation_callbacks;
  if (t && t->lookup[entry]) t->lookup[entry](owner, number, evaluation_context, out);
}

template <int Entry>
void object_accessor(formula_stacks& s, int32_t) {
  push_handle(s, find_object(Entry, pop_handle(s)));
}

// An object accessor is a lookup that fuses with its object's number.
template <int Entry>
void declare_accessor() {
  declare_fast_routine(object_accessor<Entry>, {fast_lookup, 0, 0, 0.0, Entry});
}

// "output" and the keywords "time" and "t" (number -1).
void output_accessor(formula_stacks& s, int32_t order) {
  int32_t n = pop_handle(s);
  formula_world* w = current_formula_world();
  if (n == -1) {
    push_dual(s, order, w ? dual{w->time(), 1.0, 0.0} : dual{});
    return;
  }
  int32_t h = 0;
  if (n >= 1) {
    h = find_object(lookup_meter, n);
  } else if (w) {
    h = w->default_variable_list();
  }
  // In a world only variable lists stand for meters.
  if (w) {
    int32_t kind = w->variable_list_kind(h);
    if (kind != 1 && kind != 11) h = 0;
  }
  push_handle(s, h);
}

void table_accessor(formula_stacks& s, int32_t) {
  pop_handle(s);
  formula_world* w = current_formula_world();
  push_handle(s, w ? w->default_data_table() : 0);
}

// The vertex of a vertex list: pops the vertex number, then the list.
void vertex_accessor(formula_stacks& s, int32_t order) {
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
  double out[3];
  read_property(Entry, pop_handle(s), out);
  if constexpr (Shape == shape_handle) {
    int32_t r;
    std::memcpy(&r, out, 4);
    push_handle(s, r);
  } else {
    for (int i = 0; i < Shape; ++i) push_double(s, out[i]);
    settle_rates(s, order, 0, Shape);
  }
}

// A member as its table lists it; one list gives both the table and what the
// interpreter knows of each member.
struct member_spec {
  int entry;
  int shape;
  unit_rule units;
  int32_t result;
  const char* name;
  std::span<const int32_t> arguments;
};

template <const auto& Specs, std::size_t... I>
constexpr std::array<operation_entry, sizeof...(I)> member_entries(std::index_sequence<I...>) {
  return {{{member<Specs[I].entry, Specs[I].shape>, Specs[I].units, Specs[I].result,
            Specs[I].name, Specs[I].arguments}...}};
}

template <const auto& Specs>
constexpr auto members_of = member_entries<Specs>(std::make_index_sequence<std::size(Specs)>());

// Numeric members are property reads that fuse with their object's lookup.
template <const auto& Specs, std::size_t... I>
void declare_members(std::index_sequence<I...>) {
  auto declare = [](formula_routine routine, int entry, int shape) {
    if (shape != shape_handle)
      declare_fast_routine(routine, {fast_member, static_cast<uint8_t>(shape), 0, 0.0,
                                     static_cast<uint8_t>(entry)});
  };
  (declare(member<Specs[I].entry, Specs[I].shape>, Specs[I].entry, Specs[I].shape), ...);
}

template <const auto& Specs>
void declare_members() {
  declare_members<Specs>(std::make_index_sequence<std::size(Specs)>());
}

// "input[k]": a control's value, which does not change within a frame.
void input_routine(formula_stacks& s, int32_t order) {
  int32_t n = formula_index(pop_dual(s, order).v);
  double v = 0.0;
  call_lookup(lookup_control, 0, n, &v);
  push_dual(s, order, {v, 0.0, 0.0});
}

// "dyn(k)": the double at byte offset 8 k of the run's inputs table; 0 for an
// offset outside the table or without a world.
void dyn_routine(formula_stacks& s, int32_t order) {
  double k = formula_round(pop_dual(s, order).v);
  formula_world* w = current_formula_world();
  const void* table = w ? w->inputs_table() : nullptr;
  double v = 0.0;
  if (k >= 0.0 && 8.0 * k + 8.0 <= input_table_bytes(table))
    std::memcpy(&v, static_cast<const std::byte*>(table) + 8 * static_cast<int64_t>(k), 8);
  push_dual(s, order, {v, 0.0, 0.0});
}

constexpr int32_t one_scalar[] = {type_scalar};

constexpr member_spec body_specs[] = {
    {10, shape_state, units_position, type_state, "p", {}},
    {11, shape_state, units_velocity, type_state, "v", {}},
    {12, shape_state, units_acceleration, type_state, "a", {}},
    {13, shape_scalar, units_mass, type_scalar, "mass", {}},
    {14, shape_scalar, units_moment, type_scalar, "moment", {}},
    {15, shape_scalar, units_charge, type_scalar, "charge", {}},
    {16, shape_scalar, units_dimensionless, type_scalar, "staticfric", {}},
    {17, shape_scalar, units_dimensionless, type_scalar, "dynamicfric", {}},
    {17, shape_scalar, units_dimensionless, type_scalar, "kineticfric", {}},
    {18, shape_scalar, units_dimensionless, type_scalar, "elasticity", {}},
    {23, shape_scalar, units_dimensionless, type_scalar, "height", {}},
    {22, shape_scalar, units_dimensionless, type_scalar, "width", {}},
    {24, shape_scalar, units_dimensionless, type_scalar, "radius", {}},
    {26, shape_scalar, units_dimensionless, type_scalar, "xertexes", {}},
    {19, shape_handle, units_dimensionless, type_point, "cofm", {}},
    {25, shape_handle, units_dimensionless, type_vertex, "vertex", one_scalar},
};

constexpr member_spec point_specs[] = {
    {27, shape_state, units_position, type_state, "p", {}},
    {28, shape_state, units_velocity, type_state, "v", {}},
    {29, shape_state, units_acceleration, type_state, "a", {}},
    {30, shape_state, units_position, type_state, "offset", {}},
    {31, shape_handle, units_dimensionless, type_body, "body", {}},
    {32, shape_state, units_force, type_state, "force", {}},
};

constexpr member_spec constraint_specs[] = {
    {35, shape_scalar, units_position, type_scalar, "length", {}},
    {36, shape_state, units_position, type_state, "dp", {}},
    {37, shape_state, units_velocity, type_state, "dv", {}},
    {38, shape_state, units_acceleration, type_state, "da", {}},
    {39, shape_handle, units_dimensionless, type_point, "p1", {}},
    {40, shape_handle, units_dimensionless, type_point, "p2", {}},
    {33, shape_scalar, units_dimensionless, type_scalar, "active", {}},
    {34, shape_state, units_force, type_state, "force", {}},
};

constexpr member_spec meter_specs[] = {
    {42, shape_scalar, units_dimensionless, type_scalar, "x", {}},
    {43, shape_scalar, units_dimensionless, type_scalar, "y1", {}},
    {44, shape_scalar, units_dimensionless, type_scalar, "y2", {}},
    {45, shape_scalar, units_dimensionless, type_scalar, "y3", {}},
    {46, shape_scalar, units_dimensionless, type_scalar, "y4", {}},
};

constexpr type_descriptor object_types[] = {
    {{output_accessor, units_unchanged, type_output, "output", {}}, {}, true},
    {{object_accessor<lookup_body>, units_dimensionless, type_body, "mass", {}}, members_of<body_specs>, true},
    {{object_accessor<lookup_point>, units_dimensionless, type_point, "point", {}}, members_of<point_specs>,
     true},
    {{object_accessor<lookup_constraint>, units_dimensionless, type_constraint, "constraint", {}},
     members_of<constraint_specs>, true},
    {{table_accessor, units_dimensionless, type_table, "table", {}}, {}, true},
    {{nullptr, units_dimensionless, type_meter, "", {}}, members_of<meter_specs>, false},
    {{vertex_accessor, units_position, type_vertex, "vertex", {}}, {}, false},
    {{object_accessor<lookup_body>, units_dimensionless, type_body, "body", {}}, members_of<body_specs>, true},
};

constexpr operation_entry dyn_overloads[] = {
    {dyn_routine, units_dimensionless, type_scalar, nullptr, one_scalar}};
constexpr function_record dyn_function{"dyn", dyn_overloads};

constexpr operation_entry input_overloads[] = {
    {input_routine, units_dimensionless, type_scalar, nullptr, one_scalar}};
constexpr function_record input_function{"input", input_overloads};

}  // namespace

void register_object_types(symbol_table& symbols) {
  declare_fast_routine(output_accessor, {fast_output});
  declare_accessor<lookup_body>();
  declare_accessor<lookup_point>();
  declare_accessor<lookup_constraint>();
  declare_members<body_specs>();
  declare_members<point_specs>();
  declare_members<constraint_specs>();
  for (const type_descriptor& t : object_types) symbols.add(category_type, &t);
}

void register_dyn(symbol_table& symbols) { symbols.add(category_function, &dyn_function); }

void register_input(symbol_table& symbols) { symbols.add(category_bracket, &input_function); }

}  // namespace qleng
