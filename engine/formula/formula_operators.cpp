// Operators of the formula language and the components of vector values.
#include "formula/formula_math.h"
#include "formula/formula_vocabulary.h"
#include "formula/run_program.h"
#include "formula/unit_rules.h"
#include "math/engine_vector.h"

namespace qleng {

namespace {

// Component I of an N-component vector.
template <int N, int I>
void component(formula_stacks& s, int32_t order) {
  dual v[3];
  pop_duals(s, order, v, N);
  push_dual(s, order, v[I]);
}

// "v2": the x and y of a state vector.
void plane_of_state(formula_stacks& s, int32_t order) {
  dual v[3];
  // Pops all three components and pushes back the first two, so the third (r) is dropped.
  pop_duals(s, order, v, 3);
  push_duals(s, order, v, 2);
}

template <int N>
void negate(formula_stacks& s, int32_t order) {
  dual v[3];
  pop_duals(s, order, v, N);
  // Every component and both of its derivatives change sign.
  for (int i = 0; i < N; ++i) v[i] = {-v[i].v, -v[i].d1, -v[i].d2};
  push_duals(s, order, v, N);
}

template <int N, int Sign>
void sum(formula_stacks& s, int32_t order) {
  dual a[3], b[3];
  // The right operand pops first; Sign is 1 for + and -1 for -, applied to each component and its
  // derivatives.
  pop_duals(s, order, b, N);
  pop_duals(s, order, a, N);
  for (int i = 0; i < N; ++i)
    a[i] = {a[i].v + Sign * b[i].v, a[i].d1 + Sign * b[i].d1, a[i].d2 + Sign * b[i].d2};
  push_duals(s, order, a, N);
}

dual product(const dual& a, const dual& b) {
  // Product rule: d1 = a'b + ab' and d2 = a''b + 2a'b' + ab''.
  return {a.v * b.v, a.d1 * b.v + a.v * b.d1, a.d2 * b.v + 2.0 * a.d1 * b.d1 + a.v * b.d2};
}

void multiply(formula_stacks& s, int32_t order) {
  dual b = pop_dual(s, order);
  dual a = pop_dual(s, order);
  push_dual(s, order, product(a, b));
}

// A scalar times each component of an N-component vector, either order.
template <int N, bool ScalarFirst>
void scale(formula_stacks& s, int32_t order) {
  dual v[3], k;
  // With ScalarFirst the scalar lies below the vector, so the vector pops first; otherwise the
  // scalar pops first.
  if (ScalarFirst) pop_duals(s, order, v, N);
  k = pop_dual(s, order);
  if (!ScalarFirst) pop_duals(s, order, v, N);
  for (int i = 0; i < N; ++i) v[i] = product(k, v[i]);
  push_duals(s, order, v, N);
}

void divide(formula_stacks& s, int32_t order) {
  dual b = pop_dual(s, order);
  dual a = pop_dual(s, order);
  dual q;
  // A zero divisor gives NaN, with the derivatives as dual's default construction leaves them.
  if (b.v == 0.0) {
    q.v = quiet_nan;
  } else {
    q.v = a.v / b.v;
    if (order >= 1) {
      double n = a.d1 * b.v - a.v * b.d1;
      q.d1 = n / (b.v * b.v);
      // Quotient rule: with n = a'b - ab', d1 = n/b^2 and d2 = (b·a'' - a·b'')/b^2 - 2b'·n/b^3.
      q.d2 = (b.v * a.d2 - a.v * b.d2) / (b.v * b.v) - 2.0 * b.d1 * n / (b.v * b.v * b.v);
    }
  }
  push_dual(s, order, q);
}

template <class Compare>
void compare(formula_stacks& s, int32_t order) {
  // Only the values are popped and compared; settle_rates is called with (2, 0) after the two
  // operands are taken and with (0, 1) after the 1 or 0 is pushed.
  double b = pop_double(s);
  double a = pop_double(s);
  settle_rates(s, order, 2, 0);
  push_double(s, Compare{}(a, b) ? 1.0 : 0.0);
  settle_rates(s, order, 0, 1);
}

struct greater { bool operator()(double a, double b) const { return a > b; } };
struct less { bool operator()(double a, double b) const { return a < b; } };
struct greater_equal { bool operator()(double a, double b) const { return a >= b; } };
struct less_equal { bool operator()(double a, double b) const { return a <= b; } };
struct equal { bool operator()(double a, double b) const { return a == b; } };
struct not_equal { bool operator()(double a, double b) const { return a != b; } };

// Argument type lists; sp means a scalar then a plane, ps the reverse.
constexpr int32_t ss[] = {type_scalar, type_scalar};
constexpr int32_t pp[] = {type_plane, type_plane};
constexpr int32_t tt[] = {type_state, type_state};
constexpr int32_t sp[] = {type_scalar, type_plane};
constexpr int32_t st[] = {type_scalar, type_state};
constexpr int32_t ps[] = {type_plane, type_scalar};
constexpr int32_t ts[] = {type_state, type_scalar};
constexpr int32_t s1[] = {type_scalar};
constexpr int32_t p1[] = {type_plane};
constexpr int32_t t1[] = {type_state};

// Member names for x and y on a plane, each reading its own component.
constexpr operation_entry plane_members[] = {
    {component<2, 0>, units_component_x, type_scalar, "x", {}},
    {component<2, 1>, units_component_x, type_scalar, "y", {}},
};

// A state also exposes r and v2, which gives its x and y as a plane.
constexpr operation_entry state_members[] = {
    {component<3, 0>, units_component_x, type_scalar, "x", {}},
    {component<3, 1>, units_component_x, type_scalar, "y", {}},
    {component<3, 2>, units_component_r, type_scalar, "r", {}},
    {plane_of_state, units_first, type_plane, "v2", {}},
};

// Five descriptors: scalar, plane and state, and two more identified by the numbers 4 and 5 with
// no members.
constexpr type_descriptor value_types[] = {
    {{nullptr, units_dimensionless, type_scalar, nullptr, {}}, {}, false},
    {{nullptr, units_dimensionless, type_plane, nullptr, {}}, plane_members, false},
    {{nullptr, units_dimensionless, type_state, nullptr, {}}, state_members, false},
    {{nullptr, units_dimensionless, 4, nullptr, {}}, {}, false},
    {{nullptr, units_dimensionless, 5, nullptr, {}}, {}, false},
};

constexpr operation_entry plus_overloads[] = {
    {sum<1, 1>, units_sum, type_scalar, nullptr, ss},
    {sum<2, 1>, units_sum, type_plane, nullptr, pp},
    {sum<3, 1>, units_sum, type_state, nullptr, tt},
};
constexpr operation_entry minus_overloads[] = {
    {sum<1, -1>, units_sum, type_scalar, nullptr, ss},
    {sum<2, -1>, units_sum, type_plane, nullptr, pp},
    {sum<3, -1>, units_sum, type_state, nullptr, tt},
};
// Scalar times scalar, and scaling with the scalar on either side of a plane or a state.
constexpr operation_entry times_overloads[] = {
    {multiply, units_product, type_scalar, nullptr, ss},
    {scale<2, true>, units_product, type_plane, nullptr, sp},
    {scale<3, true>, units_product, type_state, nullptr, st},
    {scale<2, false>, units_product, type_plane, nullptr, ps},
    {scale<3, false>, units_product, type_state, nullptr, ts},
};
constexpr operation_entry divide_overloads[] = {{divide, units_quotient, type_scalar, nullptr, ss}};
constexpr operation_entry power_overloads[] = {{pow_routine, units_power, type_scalar, nullptr, ss}};
constexpr operation_entry modulo_overloads[] = {{mod_routine, units_first, type_scalar, nullptr, ss}};
constexpr operation_entry greater_overloads[] = {
    {compare<greater>, units_dimensionless, type_scalar, nullptr, ss}};
constexpr operation_entry less_overloads[] = {
    {compare<less>, units_dimensionless, type_scalar, nullptr, ss}};
constexpr operation_entry greater_equal_overloads[] = {
    {compare<greater_equal>, units_dimensionless, type_scalar, nullptr, ss}};
constexpr operation_entry less_equal_overloads[] = {
    {compare<less_equal>, units_dimensionless, type_scalar, nullptr, ss}};
constexpr operation_entry equal_overloads[] = {
    {compare<equal>, units_dimensionless, type_scalar, nullptr, ss}};
constexpr operation_entry not_equal_overloads[] = {
    {compare<not_equal>, units_dimensionless, type_scalar, nullptr, ss}};

// '^' gets 1, '*', '/' and '%' get 2, '+' and '-' get 3, the ordering tests 4 and the equality
// tests 5; '<>' and '!=' share one overload list, as do '=' and '=='.
constexpr binary_operator_record binary_operators[] = {
    {{'+', 0}, 3, plus_overloads},          {{'-', 0}, 3, minus_overloads},
    {{'*', 0}, 2, times_overloads},         {{'/', 0}, 2, divide_overloads},
    {{'^', 0}, 1, power_overloads},         {{'%', 0}, 2, modulo_overloads},
    {{'>', 0}, 4, greater_overloads},       {{'<', 0}, 4, less_overloads},
    {{'>', '='}, 4, greater_equal_overloads}, {{'<', '='}, 4, less_equal_overloads},
    {{'<', '>'}, 5, not_equal_overloads},   {{'!', '='}, 5, not_equal_overloads},
    {{'=', 0}, 5, equal_overloads},         {{'=', '='}, 5, equal_overloads},
};

// Negation for each of the three value shapes, with the operand's units kept.
constexpr operation_entry negation_overloads[] = {
    {negate<1>, units_first, type_scalar, nullptr, s1},
    {negate<2>, units_first, type_plane, nullptr, p1},
    {negate<3>, units_first, type_state, nullptr, t1},
};
constexpr unary_operator_record negation{'-', negation_overloads};

}  // namespace

void register_value_types(symbol_table& symbols) {
  // Each descriptor is added under category_type.
  for (const type_descriptor& t : value_types) symbols.add(category_type, &t);
}

// The order-0 effects that the interpreter performs in place.
void declare_fast_routines() {
  // Only the scalar forms of the sums and of negation get fast routines; the components of planes
  // and states pass their count and index.
  declare_fast_routine(sum<1, 1>, {fast_add});
  declare_fast_routine(sum<1, -1>, {fast_subtract});
  declare_fast_routine(multiply, {fast_multiply});
  declare_fast_routine(divide, {fast_divide});
  declare_fast_routine(negate<1>, {fast_negate});
  declare_fast_routine(compare<greater>, {fast_greater});
  declare_fast_routine(compare<less>, {fast_less});
  declare_fast_routine(compare<greater_equal>, {fast_greater_equal});
  declare_fast_routine(compare<less_equal>, {fast_less_equal});
  declare_fast_routine(compare<equal>, {fast_equal});
  declare_fast_routine(compare<not_equal>, {fast_not_equal});
  declare_fast_routine(component<2, 0>, {fast_component, 2, 0});
  declare_fast_routine(component<2, 1>, {fast_component, 2, 1});
  declare_fast_routine(component<3, 0>, {fast_component, 3, 0});
  declare_fast_routine(component<3, 1>, {fast_component, 3, 1});
  declare_fast_routine(component<3, 2>, {fast_component, 3, 2});
}

void register_operators(symbol_table& symbols) {
  // The fast routines are declared before the operators are added to the table.
  declare_fast_routines();
  symbols.add(category_unary, &negation);
  for (const binary_operator_record& op : binary_operators) symbols.add(category_binary, &op);
}

}  // namespace qleng
