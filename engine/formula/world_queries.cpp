// The world queries of the formula language: functions that read the state of
// the running simulation. Each pops its arguments, rounds the numbers and
// pushes its result with zero derivatives; with no world current it gives 0
// or the zero vector. The running world answers through formula_queries.
#include "formula/formula_math.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_world.h"
#include "formula/run_program.h"
#include "formula/unit_rules.h"

namespace qleng {

namespace {

// Pushes n plain values, then settle_rates supplies their derivative slots for the order; these
// are zero for query results.
void push_result(formula_stacks& s, int32_t order, const double* v, int n) {
  for (int i = 0; i < n; ++i) push_double(s, v[i]);
  settle_rates(s, order, 0, n);
}

// Pops in reverse because the last argument is on top, so number[0] is the first argument as
// written. Each value is rounded to an index by formula_index and its derivatives are dropped.
world_query_args pop_numbers(formula_stacks& s, int32_t order, int count) {
  world_query_args args;
  args.count = count;
  for (int i = count - 1; i >= 0; --i) args.number[i] = formula_index(pop_dual(s, order).v);
  return args;
}

// Clears out first, so without a world or a query interface every query yields zeros.
void ask(world_query_id query, const world_query_args& args, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  formula_world* w = current_formula_world();
  if (w && w->queries) w->queries->world_query(query, args, out);
}

// A query of Count numbers giving Components values.
template <world_query_id Query, int Count, int Components>
void numbers_query(formula_stacks& s, int32_t order) {
  // out always holds three values; only the first Components are pushed.
  double out[3];
  ask(Query, pop_numbers(s, order, Count), out);
  push_result(s, order, out, Components);
}

// "constraintforce" of a point value.
void point_force_query(formula_stacks& s, int32_t order) {
  // The point is a handle on the stack rather than a number, so it goes into args.object and no
  // numbers are set.
  world_query_args args;
  args.object = pop_handle(s);
  double out[3];
  ask(query_point_constraint_force, args, out);
  push_result(s, order, out, 3);
}

// "section" of a body value across an N-component direction.
template <int N>
void section_query(formula_stacks& s, int32_t order) {
  // Pops the N direction components that lie above the body handle. Only the first two reach the
  // query, so a state direction's r is discarded.
  dual v[3];
  pop_duals(s, order, v, N);
  world_query_args args;
  args.object = pop_handle(s);
  args.direction[0] = v[0].v;
  args.direction[1] = v[1].v;
  double out[3];
  ask(query_section, args, out);
  push_result(s, order, out, 1);
}

// "length": the distance between two bodies' positions.
void length_query(formula_stacks& s, int32_t order) {
  // Computed here from the two bodies' positions instead of through world_query, using only x and
  // y. With no world or object interface the result is 0.
  world_query_args args = pop_numbers(s, order, 2);
  double d = 0.0;
  formula_world* w = current_formula_world();
  if (w && w->objects) {
    double a[3], b[3];
    w->objects->body_state(body_by_number(*w, args.number[0]), 0, a);
    w->objects->body_state(body_by_number(*w, args.number[1]), 0, b);
    d = formula_sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]));
  }
  push_result(s, order, &d, 1);
}

// Pops its two numbers and pushes a zero state, whatever the world holds.
void overlap_query(formula_stacks& s, int32_t order) {
  pop_numbers(s, order, 2);
  const double zero[3] = {0.0, 0.0, 0.0};
  push_result(s, order, zero, 3);
}

// "normalforce": the longer of the contact force and the collision impulse
// spread over the frame step; the impulse wins a tie.
void normal_force_query(formula_stacks& s, int32_t order) {
  // The same two numbers serve both the force and impulse queries; extdt takes no arguments.
  world_query_args args = pop_numbers(s, order, 2);
  double force[3], impulse[3], step[3];
  ask(query_contact_force, args, force);
  ask(query_collision_impulse, args, impulse);
  ask(query_extdt, {}, step);
  // Divides the impulse by the external step so it can be compared as a force. With no world, both
  // operands are 0 and the quotient is not a number, hence the reset below.
  double spread[2] = {impulse[0] / step[0], impulse[1] / step[0]};
  if (!current_formula_world()) spread[0] = spread[1] = 0.0;
  // Compares squared lengths, so no root is needed. Example: impulse (0.2,0) over step 0.1 gives
  // (2,0), which beats a force of (1.5,0).
  bool impulse_wins = spread[0] * spread[0] + spread[1] * spread[1] >=
                      force[0] * force[0] + force[1] * force[1];
  push_result(s, order, impulse_wins ? spread : force, 2);
}

// Argument type lists for the overloads below; an empty span marks an overload with no arguments.
constexpr int32_t s1[] = {type_scalar};
constexpr int32_t s2[] = {type_scalar, type_scalar};
constexpr int32_t s3[] = {type_scalar, type_scalar, type_scalar};
constexpr int32_t point1[] = {type_point};
constexpr int32_t body_plane[] = {type_body, type_plane};
constexpr int32_t body_state[] = {type_body, type_state};

// A counter takes no numbers and gives one dimensionless scalar.
template <world_query_id Query>
constexpr operation_entry counter[] = {
    {numbers_query<Query, 0, 1>, units_dimensionless, type_scalar, nullptr, {}}};

// Two object numbers giving a plane vector.
template <world_query_id Query, unit_rule U>
constexpr operation_entry pair_query[] = {
    {numbers_query<Query, 2, 2>, U, type_plane, nullptr, s2}};

// The numeric overloads differ by how many numbers they pop (one to three) and give a state. The
// last overload is chosen for a point operand instead.
constexpr operation_entry constraint_force_overloads[] = {
    {numbers_query<query_constraint_force, 1, 3>, units_force, type_state, nullptr, s1},
    {numbers_query<query_constraint_force, 2, 3>, units_force, type_state, nullptr, s2},
    {numbers_query<query_constraint_force, 3, 3>, units_force, type_state, nullptr, s3},
    {point_force_query, units_dimensionless, type_state, nullptr, point1},
};
constexpr operation_entry normal_force_overloads[] = {
    {normal_force_query, units_force, type_plane, nullptr, s2}};
constexpr operation_entry overlap_overloads[] = {
    {overlap_query, units_position, type_state, nullptr, s2}};
constexpr operation_entry length_overloads[] = {
    {length_query, units_position, type_scalar, nullptr, s2}};
// The direction may be a plane or a state. The body is the first argument, so its handle lies
// under the direction on the stack.
constexpr operation_entry section_overloads[] = {
    {section_query<2>, units_position, type_scalar, nullptr, body_plane},
    {section_query<3>, units_position, type_scalar, nullptr, body_state},
};
// kinetic takes either no number or one number, each passed on to the world as it is.
constexpr operation_entry kinetic_overloads[] = {
    {numbers_query<query_kinetic, 0, 1>, units_energy, type_scalar, nullptr, {}},
    {numbers_query<query_kinetic, 1, 1>, units_energy, type_scalar, nullptr, s1},
};
constexpr operation_entry group_cofm_overloads[] = {
    {numbers_query<query_group_cofm, 1, 3>, units_position, type_state, nullptr, s1}};
constexpr operation_entry contact_pairs_overloads[] = {
    {numbers_query<query_contact_pairs, 1, 1>, units_dimensionless, type_scalar, nullptr, s1}};
constexpr operation_entry collision_pairs_overloads[] = {
    {numbers_query<query_collision_pairs, 1, 1>, units_dimensionless, type_scalar, nullptr, s1}};
constexpr operation_entry constraint_pairs_overloads[] = {
    {numbers_query<query_constraint_pairs, 2, 1>, units_dimensionless, type_scalar, nullptr, s2}};
constexpr operation_entry constraint_force_pair_overloads[] = {
    {numbers_query<query_constraint_force_pair, 3, 3>, units_position, type_state, nullptr, s3}};

// Each name becomes a function whose overloads come from the tables above.
constexpr function_record queries[] = {
    {"frame", counter<query_frame>},
    {"extdt", counter<query_extdt>},
    {"intdt", counter<query_intdt>},
    {"dt", counter<query_dt>},
    {"tries", counter<query_tries>},
    {"steps", counter<query_steps>},
    {"totalsteps", counter<query_total_steps>},
    {"solves", counter<query_solves>},
    {"totalsolves", counter<query_total_solves>},
    {"integratorerror", counter<query_integrator_error>},
    {"contacterror", counter<query_contact_error>},
    {"constrainterror", counter<query_constraint_error>},
    {"constraintforce", constraint_force_overloads},
    {"normalforce", normal_force_overloads},
    {"frictionforce", pair_query<query_friction_force, units_force>},
    {"contactforce", pair_query<query_contact_force, units_force>},
    {"collisionimpulse", pair_query<query_collision_impulse, units_impulse>},
    {"overlap", overlap_overloads},
    {"length", length_overloads},
    {"section", section_overloads},
    {"kinetic", kinetic_overloads},
    {"groupcofm", group_cofm_overloads},
    {"contactpairs", contact_pairs_overloads},
    {"contactpair", pair_query<query_contact_pair, units_force>},
    {"normalforcepair", pair_query<query_normal_force_pair, units_force>},
    {"frictionforcepair", pair_query<query_friction_force_pair, units_force>},
    {"contactforcepair", pair_query<query_normal_force_pair, units_force>},
    {"collisionpairs", collision_pairs_overloads},
    {"collisionpair", pair_query<query_collision_pair, units_force>},
    {"collisionimpulsepair", pair_query<query_collision_impulse_pair, units_impulse>},
    {"constraintpairs", constraint_pairs_overloads},
    {"constraintforcepair", constraint_force_pair_overloads},
};

}  // namespace

// Adding each record as a function also notes its first letter in the function initials.
void register_world_queries(symbol_table& symbols) {
  for (const function_record& q : queries) symbols.add(category_function, &q);
}

}  // namespace qleng
