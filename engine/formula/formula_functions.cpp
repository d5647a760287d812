// Built-in functions and named constants of the formula language. Each
// routine computes its value and the derivatives up to the requested order by
// the chain rule; functions that are piecewise constant have zero derivatives.
#include <cmath>

#include "formula/formula_math.h"
#include "formula/formula_vocabulary.h"
#include "formula/run_program.h"
#include "formula/unit_rules.h"
#include "math/engine_vector.h"

namespace qleng {

namespace {

using unary_rule = dual (*)(const dual& a, int32_t order);
using binary_rule = dual (*)(const dual& a, const dual& b, int32_t order);

// Pops one operand with its derivatives up to order, applies the rule F to it and pushes the
// single result, so all unary rules share this one stack routine.
template <unary_rule F>
void unary(formula_stacks& s, int32_t order) {
  push_dual(s, order, F(pop_dual(s, order), order));
}

// The order-0 value of a unary rule, which the interpreter computes in place.
template <unary_rule F>
double value_of(double x) {
  // x is wrapped as a dual with no derivatives and only the value is kept; e.g.
  // value_of<sqr_rule>(3) is 9.
  return F(dual{x}, 0).v;
}

// A fold over the pack registers each rule's stack routine as a fast function whose in-place value
// is value_of of that same rule; the other fields are 0.
template <unary_rule... F>
void declare_functions() {
  (declare_fast_routine(unary<F>, {fast_function, 0, 0, 0.0, 0, value_of<F>}), ...);
}

template <binary_rule F>
void binary(formula_stacks& s, int32_t order) {
  // b pops first because it was pushed last, so for pow(2, 3) a is 2 and b is 3.
  dual b = pop_dual(s, order);
  dual a = pop_dual(s, order);
  push_dual(s, order, F(a, b, order));
}

dual sin_rule(const dual& a, int32_t order) {
  dual r{formula_sin(a.v)};
  if (order >= 1) {
    double c = formula_cos(a.v);
    r.d1 = c * a.d1;
    // Chain rule: d2 = -sin(a)·a'^2 + cos(a)·a''; r.v already holds sin(a) and is reused for it.
    r.d2 = -r.v * a.d1 * a.d1 + c * a.d2;
  }
  return r;
}

dual cos_rule(const dual& a, int32_t order) {
  dual r{formula_cos(a.v)};
  if (order >= 1) {
    double sn = formula_sin(a.v);
    r.d1 = -sn * a.d1;
    r.d2 = -r.v * a.d1 * a.d1 - sn * a.d2;
  }
  return r;
}

dual tan_rule(const dual& a, int32_t order) {
  dual r{formula_tan(a.v)};
  if (order >= 1) {
    double c = formula_cos(a.v);
    r.d1 = a.d1 / (c * c);
    // d1 = a'/cos^2 and d2 = 2·sin/cos^3·a'^2 + a''/cos^2.
    r.d2 = 2.0 * formula_sin(a.v) / (c * c * c) * a.d1 * a.d1 + a.d2 / (c * c);
  }
  return r;
}

dual asin_rule(const dual& a, int32_t order) {
  dual r{formula_asin(a.v)};
  if (order >= 1) {
    // p = (1 - a^2)^(-1/2) is the first derivative, and its own derivative a·p^3 gives the first
    // term of d2; at |a| >= 1 formula_pow returns NaN for p.
    double p = formula_pow(1.0 - a.v * a.v, -0.5);
    r.d1 = p * a.d1;
    r.d2 = p * p * p * a.v * a.d1 * a.d1 + p * a.d2;
  }
  return r;
}

dual acos_rule(const dual& a, int32_t order) {
  dual r = asin_rule(a, order);
  // acos is pi/2 minus asin, so the derivatives are asin's negated; asin's value is discarded.
  return {formula_acos(a.v), -r.d1, -r.d2};
}

dual atan_rule(const dual& a, int32_t order) {
  dual r{formula_atan(a.v)};
  if (order >= 1) {
    double q = 1.0 + a.v * a.v;
    r.d1 = a.d1 / q;
    r.d2 = -2.0 * a.v * a.d1 * a.d1 / (q * q) + a.d2 / q;
  }
  return r;
}

dual exp_rule(const dual& a, int32_t) {
  double e = formula_exp(a.v);
  // exp is its own derivative, so e serves the value and both derivatives; the order is ignored
  // and the derivatives are always computed.
  return {e, e * a.d1, e * (a.d1 * a.d1 + a.d2)};
}

dual ln_rule(const dual& a, int32_t order) {
  dual r{formula_ln(a.v)};
  if (order >= 1) {
    r.d1 = a.d1 / a.v;
    // d1 = a'/a and d2 = -a'^2/a^2 + a''/a.
    r.d2 = -a.d1 * a.d1 / (a.v * a.v) + a.d2 / a.v;
  }
  return r;
}

dual log_rule(const dual& a, int32_t order) {
  constexpr double k = 0.4342944819032518;
  dual r = ln_rule(a, order);
  // The derivatives are the ln rule's scaled by the constant k, while the value comes from
  // formula_log10 itself.
  return {formula_log10(a.v), k * r.d1, k * r.d2};
}

dual abs_rule(const dual& a, int32_t) {
  double sg = formula_sign(a.v);
  // The operand's derivatives times its sign: a = -2 with a' = 3 gives value 2 and d1 = -3; at 0
  // they are 0.
  return {formula_abs(a.v), sg * a.d1, sg * a.d2};
}

dual sign_rule(const dual& a, int32_t) { return {formula_sign(a.v)}; }
dual ceil_rule(const dual& a, int32_t) { return {formula_ceil(a.v)}; }
dual floor_rule(const dual& a, int32_t) { return {formula_floor(a.v)}; }
// Any nonzero value counts as true, so not gives 1 only for exactly 0.
dual not_rule(const dual& a, int32_t) { return {a.v == 0.0 ? 1.0 : 0.0}; }

dual sqr_rule(const dual& a, int32_t) {
  // d1 = 2a·a' and d2 = 2a·a'' + 2a'^2, computed at any order.
  return {a.v * a.v, 2.0 * a.v * a.d1, 2.0 * a.v * a.d2 + 2.0 * a.d1 * a.d1};
}

dual sqrt_rule(const dual& a, int32_t order) {
  dual r{formula_pow(a.v, 0.5)};
  if (order >= 1) {
    double p = formula_pow(a.v, -0.5);
    r.d1 = 0.5 * p * a.d1;
    // Only at order 2 is the second derivative added, using a^(-3/2).
    if (order == 2) r.d2 = -0.25 * formula_pow(a.v, -1.5) * a.d1 * a.d1 + 0.5 * p * a.d2;
  }
  return r;
}

// The exponent counts as constant: its derivatives are ignored.
dual pow_rule(const dual& a, const dual& b, int32_t order) {
  dual r{formula_pow(a.v, b.v)};
  if (order >= 1) {
    // p1 = a^(b-1) serves both derivatives; a = 2, b = 3 and a' = 1 give value 8, d1 = 3·4 = 12
    // and d2 = 3·(2·2·1) = 12.
    double p1 = formula_pow(a.v, b.v - 1.0);
    r.d1 = b.v * p1 * a.d1;
    if (order == 2)
      r.d2 = b.v * ((b.v - 1.0) * formula_pow(a.v, b.v - 2.0) * a.d1 * a.d1 + p1 * a.d2);
  }
  return r;
}

// a - b trunc(a / b): between its jumps it moves with a and with b times the
// whole quotient.
dual mod_rule(const dual& a, const dual& b, int32_t order) {
  dual r{std::fmod(a.v, b.v)};
  // With b = 0 the derivatives are skipped (fmod then gives NaN); a = 7, b = 2 gives value 1, q =
  // 3 and d1 = a' - 3b'.
  if (order >= 1 && b.v != 0.0) {
    double q = std::trunc(a.v / b.v);
    r.d1 = a.d1 - q * b.d1;
    r.d2 = a.d2 - q * b.d2;
  }
  return r;
}

// min, max and if give the chosen operand with its derivatives.
dual min_rule(const dual& a, const dual& b, int32_t) { return a.v >= b.v ? b : a; }
// On a tie both min and max return b, with b's derivatives.
dual max_rule(const dual& a, const dual& b, int32_t) { return a.v <= b.v ? b : a; }

dual and_rule(const dual& a, const dual& b, int32_t) {
  // and and or give 1 or 0 from the truth of the values alone.
  return {a.v != 0.0 && b.v != 0.0 ? 1.0 : 0.0};
}

dual or_rule(const dual& a, const dual& b, int32_t) {
  return {a.v == 0.0 && b.v == 0.0 ? 0.0 : 1.0};
}

// The angle of the point (x, y), with the derivatives of atan(y / x).
dual angle_of(const dual& y, const dual& x, int32_t order) {
  dual r{formula_atan2(y.v, x.v)};
  double q = x.v * x.v + y.v * y.v;
  // At the origin q is 0 and the derivatives are skipped; d1 = (x·y' - y·x')/q, and d2 applies the
  // quotient rule to that numerator n over q.
  if (order >= 1 && q != 0.0) {
    double n = x.v * y.d1 - y.v * x.d1;
    r.d1 = n / q;
    double dq = 2.0 * (x.v * x.d1 + y.v * y.d1);
    r.d2 = ((x.v * y.d2 - y.v * x.d2) * q - n * dq) / (q * q);
  }
  return r;
}

// atan2 takes y first, as angle_of does.
dual atan2_rule(const dual& a, const dual& b, int32_t order) { return angle_of(a, b, order); }

// x^2 + y^2 of a vector.
dual square_length(const dual& x, const dual& y) {
  // d1 = 2(x·x' + y·y') and d2 = 2(x'^2 + x·x'' + y'^2 + y·y'').
  return {x.v * x.v + y.v * y.v, 2.0 * (x.v * x.d1 + y.v * y.d1),
          2.0 * (x.d1 * x.d1 + x.v * x.d2 + y.d1 * y.d1 + y.v * y.d2)};
}

dual length_of(const dual& x, const dual& y, int32_t order) {
  dual q = square_length(x, y);
  dual r{formula_pow(q.v, 0.5)};
  // The derivatives are skipped at zero length or when r is not strictly inside the infinities; x
  // = 3, y = 4, x' = 1 and y' = 0 give r = 5, h = 3 and d1 = 0.6.
  if (order >= 1 && r.v != 0.0 && formula_inside(r.v)) {
    double h = 0.5 * q.d1;  // x x' + y y'
    r.d1 = h / r.v;
    // From r = sqrt(q): r'' = q''/(2r) - (q'/2)^2/r^3.
    r.d2 = 0.5 * q.d2 / r.v - h * h / (r.v * r.v * r.v);
  }
  return r;
}

// Routines on an N-component vector that use its x and y.
using vector_rule = dual (*)(const dual& x, const dual& y, int32_t order);

template <int N, vector_rule F>
void of_vector(formula_stacks& s, int32_t order) {
  dual v[3];
  // All N components are popped into room for three, and only x and y reach F, so a state's third
  // component does not affect the result.
  pop_duals(s, order, v, N);
  push_dual(s, order, F(v[0], v[1], order));
}

// angle(v) hands y first to angle_of.
dual angle_rule(const dual& x, const dual& y, int32_t order) { return angle_of(y, x, order); }
dual sqr_vector_rule(const dual& x, const dual& y, int32_t) { return square_length(x, y); }

// The condition was pushed first, so it pops last; any nonzero value picks b with its derivatives,
// otherwise c.
void if_routine(formula_stacks& s, int32_t order) {
  dual c = pop_dual(s, order);
  dual b = pop_dual(s, order);
  dual a = pop_dual(s, order);
  push_dual(s, order, a.v != 0.0 ? b : c);
}

void vector_routine(formula_stacks& s, int32_t order) {
  dual v[3];
  // y is popped before x; the third component pushed is v[2] as dual's default construction leaves
  // it.
  v[1] = pop_dual(s, order);
  v[0] = pop_dual(s, order);
  push_duals(s, order, v, 3);
}

// pi and rand push a value with no derivatives set.
void pi_routine(formula_stacks& s, int32_t order) { push_dual(s, order, {formula_pi}); }
void rand_routine(formula_stacks& s, int32_t order) { push_dual(s, order, {formula_rand()}); }

// Argument type lists for the overload entries, one entry per operand.
constexpr int32_t s1[] = {type_scalar};
constexpr int32_t s2[] = {type_scalar, type_scalar};
constexpr int32_t s3[] = {type_scalar, type_scalar, type_scalar};
constexpr int32_t p1[] = {type_plane};
constexpr int32_t t1[] = {type_state};

// A single overload on one scalar; the unit rule is units_dimensionless unless given, as abs, ceil
// and floor give units_first.
template <unary_rule F, unit_rule U = units_dimensionless>
constexpr operation_entry scalar_function[] = {{unary<F>, U, type_scalar, nullptr, s1}};

template <binary_rule F, unit_rule U = units_dimensionless>
constexpr operation_entry scalar_pair_function[] = {{binary<F>, U, type_scalar, nullptr, s2}};

// Two overloads, for a plane (two components) and a state (three), both giving a scalar from x and
// y.
template <vector_rule F, unit_rule U>
constexpr operation_entry vector_function[] = {
    {of_vector<2, F>, U, type_scalar, nullptr, p1},
    {of_vector<3, F>, U, type_scalar, nullptr, t1},
};

// sqr squares a scalar or gives a vector's squared length, with units_square in every case.
constexpr operation_entry sqr_overloads[] = {
    {unary<sqr_rule>, units_square, type_scalar, nullptr, s1},
    {of_vector<2, sqr_vector_rule>, units_square, type_scalar, nullptr, p1},
    {of_vector<3, sqr_vector_rule>, units_square, type_scalar, nullptr, t1},
};
// pow_routine and mod_routine are defined outside the anonymous namespace, and the operator tables
// in formula_operators.cpp use them too.
constexpr operation_entry pow_overloads[] = {{pow_routine, units_power, type_scalar, nullptr, s2}};
constexpr operation_entry mod_overloads[] = {{mod_routine, units_first, type_scalar, nullptr, s2}};
constexpr operation_entry if_overloads[] = {{if_routine, units_dimensionless, type_scalar, nullptr, s3}};
constexpr operation_entry vector_overloads[] = {
    {vector_routine, units_dimensionless, type_state, nullptr, s2}};
// pi and rand take no arguments, so their type lists are empty.
constexpr operation_entry pi_overloads[] = {{pi_routine, units_angle, type_scalar, nullptr, {}}};
constexpr operation_entry rand_overloads[] = {
    {rand_routine, units_dimensionless, type_scalar, nullptr, {}}};

// The names the language knows as functions, each with its list of overloads.
constexpr function_record functions[] = {
    {"abs", scalar_function<abs_rule, units_first>},
    {"and", scalar_pair_function<and_rule>},
    {"angle", vector_function<angle_rule, units_angle>},
    {"acos", scalar_function<acos_rule>},
    {"asin", scalar_function<asin_rule>},
    {"atan", scalar_function<atan_rule>},
    {"atan2", scalar_pair_function<atan2_rule, units_angle>},
    {"ceil", scalar_function<ceil_rule, units_first>},
    {"cos", scalar_function<cos_rule>},
    {"exp", scalar_function<exp_rule>},
    {"floor", scalar_function<floor_rule, units_first>},
    {"if", if_overloads},
    {"ln", scalar_function<ln_rule>},
    {"log", scalar_function<log_rule>},
    {"min", scalar_pair_function<min_rule, units_first>},
    {"mod", mod_overloads},
    {"mag", vector_function<length_of, units_first>},
    {"max", scalar_pair_function<max_rule, units_first>},
    {"not", scalar_function<not_rule>},
    {"or", scalar_pair_function<or_rule>},
    {"pi", pi_overloads},
    {"pow", pow_overloads},
    {"rand", rand_overloads},
    {"sign", scalar_function<sign_rule>},
    {"sin", scalar_function<sin_rule>},
    {"sqr", sqr_overloads},
    {"sqrt", scalar_function<sqrt_rule, units_root>},
    {"tan", scalar_function<tan_rule>},
    {"vector", vector_overloads},
};

// A '|' delimiter uses the same overloads as mag.
constexpr unary_operator_record magnitude{'|', vector_function<length_of, units_first>};

constexpr unit_record dimension_of(int m, int l, int t) {
  // Only part[0] gets the exponents, and u{} leaves the rest value-initialised; dimension_of(0, 1,
  // 0) is length to the first power.
  unit_record u{};
  u.part[0].mass = static_cast<int8_t>(m);
  u.part[0].length = static_cast<int8_t>(l);
  u.part[0].time = static_cast<int8_t>(t);
  return u;
}

// Each unit constant is 1 with its own dimension; pi, true and false carry no dimension.
constexpr named_constant_record constants[] = {
    {"kg", type_scalar, dimension_of(1, 0, 0), {1.0f}},
    {"m", type_scalar, dimension_of(0, 1, 0), {1.0f}},
    {"sec", type_scalar, dimension_of(0, 0, 1), {1.0f}},
    {"pi", type_scalar, {}, {3.14159265358979f}},
    {"true", type_scalar, {}, {1.0f}},
    {"false", type_scalar, {}, {0.0f}},
};

}  // namespace

void pow_routine(formula_stacks& s, int32_t order) { binary<pow_rule>(s, order); }
void mod_routine(formula_stacks& s, int32_t order) { binary<mod_rule>(s, order); }

void register_constants(symbol_table& symbols) {
  for (const named_constant_record& c : constants) symbols.add(category_constant, &c);
}

void register_functions(symbol_table& symbols) {
  // The order-0 effects that the interpreter performs in place.
  declare_fast_routine(if_routine, {fast_if});
  // sin, cos and sqr have their own fast kinds here, while the rest get the generic form from
  // declare_functions.
  declare_fast_routine(unary<sqr_rule>, {fast_square});
  declare_fast_routine(pi_routine, {fast_push_number, 0, 0, formula_pi});
  declare_fast_routine(unary<sin_rule>, {fast_sine});
  declare_fast_routine(unary<cos_rule>, {fast_cosine});
  declare_functions<abs_rule, acos_rule, asin_rule, atan_rule, ceil_rule, exp_rule, floor_rule,
                    ln_rule, log_rule, not_rule, sign_rule, sqrt_rule, tan_rule>();
  // Functions are added to the table after their fast routines are declared, and the '|' delimiter
  // is added last.
  for (const function_record& f : functions) symbols.add(category_function, &f);
  symbols.add(category_delimiter, &magnitude);
}

}  // namespace qleng
