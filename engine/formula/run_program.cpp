#include "formula/run_program.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/formula_math.h"
#include "formula/formula_world.h"
#include "math/engine_vector.h"

namespace qleng {

const qleng_formula_callbacks* evaluation_callbacks = nullptr;
intptr_t evaluation_context = 0;

namespace {

// Leftovers of abandoned evaluations above this are cleared before a new
// outermost evaluation.
constexpr std::ptrdiff_t leftover_limit = 1024;
int32_t evaluation_depth = 0;

double load(const std::byte* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

void store(std::byte* p, double v) { std::memcpy(p, &v, 8); }

// The time as formulas read it (0 without a world).
[[gnu::always_inline]] inline double world_time() {
  formula_world* w = current_formula_world();
  return w ? w->time() : 0.0;
}

// Where a world keeps the position and velocity of body `number` (null: it
// keeps none in place): from its directory when that holds the number.
// (Entry 0 of a directory is null: the unsigned comparison sends 0 and the
// numbers below it to body_states too.)
[[gnu::always_inline]] inline const double* states_in_place(formula_world& w, int32_t number) {
  if (static_cast<uint32_t>(number) < static_cast<uint32_t>(w.state_directory_count)) [[likely]] {
    if (const double* states = w.state_directory[number]) [[likely]]
      return states;
  }
  return w.body_states(number);
}

// What an evaluation reads body states of when no world keeps them in place.
formula_world world_without_states;

// The table and context of a scalar evaluation.
struct scalar_table {
  const qleng_formula_callbacks* callbacks;
  intptr_t context;
};

// A scalar property read through its object's handle (0: the object is
// missing).
struct handle_read {
  double value;
  int32_t handle;
};

// Reads the scalar property of a fused step through its object's handle
// (`found`, or looked up when that is 0). Out of line, so that the
// interpreter of scalars keeps the table in memory rather than in registers.
[[gnu::noinline]] handle_read read_through_handle(const program_step& p, const scalar_table& table,
                                                  int32_t found) {
  if (!found) found = lookup_object_in(table.callbacks, table.context, p.lookup, p.handle);
  if (!found) return {0.0, 0};
  double out[3];
  read_property_in(table.callbacks, table.context, p.property, found, out);
  return {out[p.keep], found};
}

// The object a step reads: found through its lookup entry, or the one an
// earlier step of this evaluation found (kept in `found`).
[[gnu::always_inline]] inline int32_t step_object(const program_step& p, int32_t* found) {
  if (p.object_found) return found[p.object_slot - 1];
  const int32_t h = find_object(p.lookup, p.handle);
  if (p.object_slot) found[p.object_slot - 1] = h;
  return h;
}

// The scalar property a fused step reads.
[[gnu::always_inline]] inline double scalar_property(const program_step& p, int32_t* found) {
  double out[3];
  read_property(p.property, step_object(p, found), out);
  return out[p.keep];
}

// Runs steps with the value stack's top kept local (and stored before
// anything outside runs, so that a nested evaluation pushes above it). At
// order 0 arithmetic happens in place; at orders 1 and 2 its routine is
// called.
template <int Order>
void walk(const program_step* p, const program_step* end) {
  formula_stacks& s = evaluation_stacks;
  std::byte* top = s.top.value;
  const std::byte* const floor = s.floor.value;
  const std::byte* const limit = s.end.value;
  int32_t found[object_slots];
  auto need = [&](std::ptrdiff_t bytes) __attribute__((always_inline)) {
    if (top - floor < bytes) stack_underflow();
  };
  auto room = [&](std::ptrdiff_t bytes) __attribute__((always_inline)) {
    if (limit - top < bytes) stack_overflow();
  };
  auto call = [&] {
    s.top.value = top;
    if (p->number_operand) {
      // The number goes on top, or under the scalar on top when it is the
      // left operand; its rates are 0.
      const bool left = number_on_left(p->kind);
      const double right = left ? pop_double(s) : p->number;
      if (left) push_double(s, p->number);
      push_double(s, right);
      for (int k = 0; k < Order; ++k) {
        const double rate = left ? pop_rate(s, k) : 0.0;
        if (left) push_rate(s, k, 0.0);
        push_rate(s, k, rate);
      }
    }
    p->routine(s, Order);
    top = s.top.value;
  };
  // Pushes the time with its rates (first 1, second 0; all 0 without a
  // world); at order 0 what `at_order_0` makes of it.
  auto push_time = [&](auto at_order_0) __attribute__((always_inline)) {
    room(8);
    s.top.value = top;
    formula_world* w = current_formula_world();
    const double t = w ? w->time() : 0.0;
    store(top, Order ? t : at_order_0(t));
    top += 8;
    if (Order >= 1) push_rate(s, 0, w ? 1.0 : 0.0);
    if (Order == 2) push_rate(s, 1, 0.0);
  };
  // Pushes a scalar property with its rates (0); at order 0 what
  // `at_order_0` makes of it.
  auto push_property = [&](auto at_order_0) __attribute__((always_inline)) {
    room(8);
    s.top.value = top;
    const double v = scalar_property(*p, found);
    store(top, Order ? v : at_order_0(v));
    top += 8;
    if (Order >= 1) settle_rates(s, Order, 0, 1);
  };
  // Replaces the operands on top by the operator's result.
  auto combine = [&](fast_kind op) __attribute__((always_inline)) {
    need(16);
    top -= 8;
    store(top - 8, binary(op, load(top - 8), load(top)));
  };
  auto replace_top = [&](auto f) __attribute__((always_inline)) {
    need(8);
    store(top - 8, f(load(top - 8)));
  };
  auto combine_number = [&](fast_kind op) __attribute__((always_inline)) {
    need(8);
    store(top - 8, binary(op, load(top - 8), p->number));
  };
  auto combine_left_number = [&](fast_kind op) __attribute__((always_inline)) {
    need(8);
    store(top - 8, binary(op, p->number, load(top - 8)));
  };
  for (; p < end; ++p) {
    switch (p->kind) {
      case fast_push_number:
        room(8);
        store(top, p->number);
        top += 8;
        for (int k = 0; k < Order; ++k) push_rate(s, k, 0.0);
        break;
      case fast_push_handle:
        room(4);
        std::memcpy(top, &p->handle, 4);
        top += 4;
        break;
      case fast_time: push_time([](double t) { return t; }); break;
      // The seven kinds of steps of each binary operator.
#define QLENG_OPERATOR_CASES(op)                                                                 \
  case fast_##op: Order ? call() : combine(fast_##op); break;                                    \
  case fast_##op##_number: Order ? call() : combine_number(fast_##op); break;                    \
  case fast_##op##_left_number: Order ? call() : combine_left_number(fast_##op); break;          \
  case fast_##op##_number_on_time:                                                               \
    push_time([n = p->number](double t) { return binary(fast_##op, t, n); });                    \
    if (Order) call();                                                                           \
    break;                                                                                       \
  case fast_##op##_left_number_on_time:                                                          \
    push_time([n = p->number](double t) { return binary(fast_##op, n, t); });                    \
    if (Order) call();                                                                           \
    break;                                                                                       \
  case fast_##op##_number_on_property:                                                           \
    push_property([n = p->number](double v) { return binary(fast_##op, v, n); });                \
    if (Order) call();                                                                           \
    break;                                                                                       \
  case fast_##op##_left_number_on_property:                                                      \
    push_property([n = p->number](double v) { return binary(fast_##op, n, v); });                \
    if (Order) call();                                                                           \
    break;
      QLENG_BINARY_OPERATORS(QLENG_OPERATOR_CASES)
#undef QLENG_OPERATOR_CASES

      case fast_object: {
        room(4);
        s.top.value = top;
        const int32_t h = step_object(*p, found);
        std::memcpy(top, &h, 4);
        top += 4;
        break;
      }
      case fast_property: {
        room(8 * p->components);
        s.top.value = top;
        double out[3];
        read_property(p->property, step_object(*p, found), out);
        // Component by component, as the table entry wrote them.
        for (int i = 0; i < p->components; ++i) store(top + 8 * i, out[p->keep + i]);
        top += 8 * p->components;
        if (Order >= 1) settle_rates(s, Order, 0, p->components);
        break;
      }

      case fast_negate: Order ? call() : replace_top([](double a) { return -a; }); break;
      case fast_square: Order ? call() : replace_top([](double a) { return a * a; }); break;
      case fast_function: Order ? call() : replace_top(p->function); break;
      case fast_sine: Order ? call() : replace_top(formula_sin); break;
      case fast_cosine: Order ? call() : replace_top(formula_cos); break;
      case fast_scale_number:
        Order ? call() : replace_top([f = p->factor](double a) { return a * f; });
        break;
      case fast_component: {
        if (Order != 0) {
          call();
          break;
        }
        need(8 * p->components);
        std::byte* first = top - 8 * p->components;
        store(first, load(first + 8 * p->keep));
        top = first + 8;
        break;
      }
      case fast_if:
        if (Order != 0) {
          call();
          break;
        }
        need(24);
        top -= 16;
        store(top - 8, load(top - 8) != 0.0 ? load(top) : load(top + 8));
        break;
      case fast_branch: {
        need(8);
        top -= 8;
        const bool skip = load(top) == 0.0;
        if (Order != 0) {
          s.top.value = top;
          settle_rates(s, Order, 1, 0);
        }
        if (skip) p += p->handle;
        break;
      }
      case fast_jump: p += p->handle; break;
      case fast_none:
      case fast_output:
      case fast_lookup:
      case fast_member: call(); break;
      default: __builtin_unreachable();
    }
  }
  s.top.value = top;
}

// Clears leftovers of abandoned evaluations before an outermost one.
void clear_leftovers(formula_stacks& s) {
  if (evaluation_depth == 0 && s.top.value - s.base.value > leftover_limit) {
    s.top = s.base;
    s.floor = s.base;
  }
}

// Runs steps on the stacks above what is in use and gives the stacks back as
// they were. Only the stacks the order uses change (at order 0 none of the
// derivative stacks).
template <int Order>
[[gnu::noinline]] void run(int32_t count, const program_step* steps, double result[3]) {
  formula_stacks& s = evaluation_stacks;
  clear_leftovers(s);
  const stack_tops saved_top = s.top;
  const stack_tops saved_floor = s.floor;
  s.floor.value = s.top.value;
  for (int k = 0; k < Order; ++k) s.floor.rate[k] = s.top.rate[k];
  ++evaluation_depth;
  auto body = [&] {
    if (count < 0) stack_underflow();
    walk<Order>(steps, steps + count);
    dual value = pop_dual(s, Order);
    result[0] = value.v;
    if (Order >= 1) result[1] = value.d1;
    if (Order == 2) result[2] = value.d2;
  };
  // A pure program with the room it needs cannot fail: it runs without an
  // error frame. (At orders 1 and 2 a step's number goes on the stacks for
  // its routine: one scalar more.)
  const int32_t room = count > 0 && steps[0].pure_room >= 0 ? steps[0].pure_room + 8 * (Order > 0) : -1;
  bool cannot_fail = room >= 0 && s.end.value - s.top.value >= room;
  for (int k = 0; k < Order; ++k) cannot_fail = cannot_fail && s.end.rate[k] - s.top.rate[k] >= room / 8;
  if (cannot_fail) {
    body();
  } else {
    guarded(body, [&] {
      for (int k = 0; k <= Order; ++k) result[k] = 0.0;
    });
  }
  --evaluation_depth;
  s.top.value = saved_top.value;
  s.floor.value = saved_floor.value;
  for (int k = 0; k < Order; ++k) {
    s.top.rate[k] = saved_top.rate[k];
    s.floor.rate[k] = saved_floor.rate[k];
  }
}

}  // namespace

// The step code of each copy of run_scalars, by kind of step.
template <bool Reads, bool Time>
const void* const* scalar_code = nullptr;

// Runs a program of scalars at order 0 with the table and context, in one
// function (the interpreter's labels keep it from being inlined, so the
// bookkeeping lives here too). A missing object, the
// only way such steps fail (property reads answer zeros for what they do not
// know), makes the result 0 without an error frame. The top scalar stays in a
// local (no store and load between one step and the next), the scalars below
// it in a local array of scalar_values, which the decoder has settled is
// enough and which nested evaluations (a property that evaluates a formula)
// never reach, so no step checks the stacks, nor does it count among the
// evaluations that hold values on them (a nested one may clear what
// abandoned evaluations left there). Such steps call no routine, the only
// code that reads the current table: the table and context go to the
// lookups and property reads as they stand, and the running program's own
// stay as they are. Reads tells whether the program reads more than the
// time, Time whether it reads the time, each kind of program having its own
// copy. Called with no steps, it gives out its table of step code instead
// (so it is not inlined: the code is this function's; nor is it cloned, a
// function that keeps label addresses in a static table never is).
template <bool Reads, bool Time>
[[gnu::noinline]] double run_scalars(const program_step* p,
                                    const qleng_formula_callbacks* callbacks, intptr_t context) {
  // Each step ends in a jump of its own to the next one's code (threaded
  // dispatch), which the processor predicts far better than one shared jump,
  // and each step holds the address of its code in this copy (`code`, see
  // choose_scalar_runner). The table follows the order of fast_kind; kinds a
  // scalar program never holds lead nowhere.
#define QLENG_LABEL(op) &&step_##op,
#define QLENG_LABEL_NUMBER(op) &&step_##op##_number,
#define QLENG_LABEL_LEFT_NUMBER(op) &&step_##op##_left_number,
#define QLENG_LABEL_NUMBER_ON_TIME(op) &&step_##op##_number_on_time,
#define QLENG_LABEL_LEFT_NUMBER_ON_TIME(op) &&step_##op##_left_number_on_time,
#define QLENG_LABEL_NUMBER_ON_PROPERTY(op) &&step_##op##_number_on_property,
#define QLENG_LABEL_LEFT_NUMBER_ON_PROPERTY(op) &&step_##op##_left_number_on_property,
  static const void* const steps[] = {
      &&no_step, QLENG_BINARY_OPERATORS(QLENG_LABEL)
      &&step_negate, &&no_step, &&step_square, &&step_if, &&step_function, &&step_push_number,
      &&no_step, &&no_step, &&no_step, &&no_step, &&step_time, &&no_step, &&step_property,
      QLENG_BINARY_OPERATORS(QLENG_LABEL_NUMBER)
      QLENG_BINARY_OPERATORS(QLENG_LABEL_LEFT_NUMBER)
      QLENG_BINARY_OPERATORS(QLENG_LABEL_NUMBER_ON_TIME)
      QLENG_BINARY_OPERATORS(QLENG_LABEL_LEFT_NUMBER_ON_TIME)
      QLENG_BINARY_OPERATORS(QLENG_LABEL_NUMBER_ON_PROPERTY)
      QLENG_BINARY_OPERATORS(QLENG_LABEL_LEFT_NUMBER_ON_PROPERTY)
      &&step_branch, &&step_jump, &&step_scale_number, &&step_sine, &&step_cosine, &&done};
#undef QLENG_LABEL
#undef QLENG_LABEL_NUMBER
#undef QLENG_LABEL_LEFT_NUMBER
#undef QLENG_LABEL_NUMBER_ON_TIME
#undef QLENG_LABEL_LEFT_NUMBER_ON_TIME
#undef QLENG_LABEL_NUMBER_ON_PROPERTY
#undef QLENG_LABEL_LEFT_NUMBER_ON_PROPERTY
  static_assert(std::size(steps) == fast_end + 1);
  static_assert(fast_push_number == fast_function + 1 && fast_property == fast_time + 2 &&
                fast_time == fast_push_handle + 1 && fast_branch + 2 == fast_scale_number &&
                fast_scale_number + 2 == fast_cosine);
  if (!p) [[unlikely]] {
    scalar_code<Reads, Time> = steps;
    return 0.0;
  }
  double below[scalar_values];
  double* top = below;
  double acc = 0.0;
  // The objects found (0: not looked up yet) and the body states the world
  // keeps in place for them (null: none), by the steps' object slots, after
  // a place for the steps that have none. The step that first finds an
  // object (every step without a slot) sets the states, and when there are
  // none the object, once looked up.
  int32_t found[object_slots + 1];
  const double* in_place[object_slots + 1];
  // Kept apart for the reads through handles, which are rare.
  const scalar_table table{callbacks, context};
  // The world that keeps body states in place for the table, when its body
  // entries are the engine's and there is one (else a world that keeps none).
  formula_world* in_place_world = &world_without_states;
  if (Reads && bound_formula_world && engine_body_entries(callbacks, engine_body_lookup_entry))
      [[likely]]
    in_place_world = bound_formula_world;
  // The scalar property the step reads into v; false when its object is
  // missing. A body's position or velocity comes from where that world keeps
  // them, else through the object's handle.
  // (A slot's steps all read states in place or none does: the slot keeps
  // either the states or, when there are none, the object once found.)
  auto read = [&](double& v) __attribute__((always_inline)) {
    if (!Reads) __builtin_unreachable();
    const int32_t slot = p->object_slot;
    const double* states;
    if (p->object_found) {
      states = in_place[slot];
    } else {
      states = p->state_at >= 0 ? states_in_place(*in_place_world, p->handle) : nullptr;
      in_place[slot] = states;
      if (!states) found[slot] = 0;
    }
    if (states) [[likely]] {
      v = states[p->state_at];
      return true;
    }
    const handle_read r = read_through_handle(*p, table, found[slot]);
    found[slot] = r.handle;
    v = r.value;
    return r.handle != 0;
  };
  auto push = [&](double v) __attribute__((always_inline)) {
    *top++ = acc;
    acc = v;
  };
  auto pop = [&]() __attribute__((always_inline)) { return *--top; };
  // The time, asked of the world once per evaluation, before the first step.
  const double time_now = Time ? world_time() : 0.0;
  auto time = [&]() __attribute__((always_inline)) {
    if (!Time) __builtin_unreachable();
    return time_now;
  };
#define QLENG_NEXT_STEP \
  ++p;                  \
  goto* p->code
  goto* p->code;
step_push_number:
  push(p->number);
  QLENG_NEXT_STEP;
step_time:
  push(time());
  QLENG_NEXT_STEP;
step_property : {
  double v;
  if (!read(v)) goto missing;
  push(v);
  QLENG_NEXT_STEP;
}
#define QLENG_SCALAR_OPERATOR_STEPS(op)                      \
  step_##op : {                                              \
    const double left = pop();                               \
    acc = binary(fast_##op, left, acc);                      \
    QLENG_NEXT_STEP;                                         \
  }                                                          \
  step_##op##_number:                                        \
  acc = binary(fast_##op, acc, p->number);                   \
  QLENG_NEXT_STEP;                                           \
  step_##op##_left_number:                                   \
  acc = binary(fast_##op, p->number, acc);                   \
  QLENG_NEXT_STEP;                                           \
  step_##op##_number_on_time:                                \
  push(binary(fast_##op, time(), p->number));                \
  QLENG_NEXT_STEP;                                           \
  step_##op##_left_number_on_time:                           \
  push(binary(fast_##op, p->number, time()));                \
  QLENG_NEXT_STEP;                                           \
  step_##op##_number_on_property : {                         \
    double v;                                                \
    if (!read(v)) goto missing;                              \
    push(binary(fast_##op, v, p->number));                   \
    QLENG_NEXT_STEP;                                         \
  }                                                          \
  step_##op##_left_number_on_property : {                    \
    double v;                                                \
    if (!read(v)) goto missing;                              \
    push(binary(fast_##op, p->number, v));                   \
    QLENG_NEXT_STEP;                                         \
  }
  QLENG_BINARY_OPERATORS(QLENG_SCALAR_OPERATOR_STEPS)
#undef QLENG_SCALAR_OPERATOR_STEPS
step_negate:
  acc = -acc;
  QLENG_NEXT_STEP;
step_square:
  acc = acc * acc;
  QLENG_NEXT_STEP;
step_function:
  acc = p->function(acc);
  QLENG_NEXT_STEP;
step_scale_number:
  acc = acc * p->factor;
  QLENG_NEXT_STEP;
step_sine:
  acc = formula_sin(acc);
  QLENG_NEXT_STEP;
step_cosine:
  acc = formula_cos(acc);
  QLENG_NEXT_STEP;
step_if : {
  const double chosen = pop();
  acc = pop() != 0.0 ? chosen : acc;
  QLENG_NEXT_STEP;
}
step_branch : {
  const bool skip = acc == 0.0;
  acc = pop();
  if (skip) p += p->handle;
  QLENG_NEXT_STEP;
}
step_jump:
  p += p->handle;
  QLENG_NEXT_STEP;
no_step:
  __builtin_unreachable();
#undef QLENG_NEXT_STEP
done:
  return acc;
missing:
  return 0.0;
}

namespace {

bool reads_time(fast_kind kind) { return kind == fast_time || is_binary_on_time(kind); }

bool reads_object(fast_kind kind) {
  return kind == fast_property || is_binary_on_property(kind);
}

// Names that copy of run_scalars in the first step and its code in each step,
// the closing one too.
template <bool Reads, bool Time>
void take_scalar_runner(program_step* steps, int32_t count) {
  if (!scalar_code<Reads, Time>) run_scalars<Reads, Time>(nullptr, nullptr, 0);
  for (int32_t i = 0; i <= count; ++i) steps[i].code = scalar_code<Reads, Time>[steps[i].kind];
  steps[0].scalar_run = run_scalars<Reads, Time>;
}

}  // namespace

void choose_scalar_runner(program_step* steps, int32_t count) {
  const int32_t room = steps[0].scalar_room;
  steps[0].scalar_run = nullptr;
  if (count <= 0 || room < 0 || room > 8 * scalar_values) return;
  program_step* const end = steps + count;
  const bool time = std::any_of(steps, end, [](const program_step& s) { return reads_time(s.kind); });
  if (std::any_of(steps, end, [](const program_step& s) { return reads_object(s.kind); }))
    time ? take_scalar_runner<true, true>(steps, count) : take_scalar_runner<true, false>(steps, count);
  else
    time ? take_scalar_runner<false, true>(steps, count) : take_scalar_runner<false, false>(steps, count);
}

void run_program(int32_t bytes, const void* program, const qleng_formula_callbacks* callbacks,
                 intptr_t context, int32_t order, double result[3]) {
  if (!program) return;
  program_step steps[max_program_steps];
  run_steps(decode_program(bytes, program, steps), steps, callbacks, context, order, result);
}

void run_orders(int32_t count, const program_step* steps, const qleng_formula_callbacks* callbacks,
                intptr_t context, int32_t order, double result[3]) {
  // Every evaluation, a nested one (a property that evaluates a formula)
  // among them, gives the running program its own table and context back.
  const qleng_formula_callbacks* outer_callbacks = evaluation_callbacks;
  const intptr_t outer_context = evaluation_context;
  evaluation_callbacks = callbacks;
  evaluation_context = context;
  if (order <= 0) run<0>(count, steps, result);
  else if (order == 1) run<1>(count, steps, result);
  else run<2>(count, steps, result);
  evaluation_callbacks = outer_callbacks;
  evaluation_context = outer_context;
}

}  // namespace qleng
