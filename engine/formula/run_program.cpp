#include "formula/run_program.h"

#include <algorithm>
#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/formula_world.h"
#include "math/engine_vector.h"

namespace qleng {

formula_stacks evaluation_stacks{};
const qleng_formula_callbacks* evaluation_callbacks = nullptr;
intptr_t evaluation_context = 0;

namespace {

constexpr int32_t routine_capacity = 512;
formula_routine routines[routine_capacity];
fast_routine fast_effects[routine_capacity];
int32_t routines_used = 0;

// Leftovers of abandoned evaluations above this are cleared before a new
// outermost evaluation.
constexpr std::ptrdiff_t leftover_limit = 1024;
int32_t evaluation_depth = 0;

void emit(code_buffer& code, int32_t opcode, const void* operand, int32_t operand_bytes) {
  if (code.length + 4 + operand_bytes > code_buffer_bytes) raise_error(code_formula_too_long);
  std::memcpy(code.bytes + code.length, &opcode, 4);
  std::memcpy(code.bytes + code.length + 4, operand, operand_bytes);
  code.length += 4 + operand_bytes;
}

int32_t read_int32(const std::byte* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Bytes of the operand of an opcode; -1 for an unknown opcode.
int32_t operand_bytes(int32_t opcode) {
  switch (opcode) {
    case op_call:
    case op_handle: return 4;
    case op_number: return 8;
    default: return -1;
  }
}

// Inlined, so that a call with a constant kind is just its operation.
[[gnu::always_inline]] inline double compare(fast_kind kind, double a, double b) {
  switch (kind) {
    case fast_greater: return a > b ? 1.0 : 0.0;
    case fast_less: return a < b ? 1.0 : 0.0;
    case fast_greater_equal: return a >= b ? 1.0 : 0.0;
    case fast_less_equal: return a <= b ? 1.0 : 0.0;
    case fast_equal: return a == b ? 1.0 : 0.0;
    default: return a != b ? 1.0 : 0.0;
  }
}

// The order-0 effect of a binary operator kind.
[[gnu::always_inline]] inline double binary(fast_kind kind, double a, double b) {
  switch (kind) {
    case fast_add: return a + b;
    case fast_subtract: return a - b;
    case fast_multiply: return a * b;
    case fast_divide: return b == 0.0 ? quiet_nan : a / b;
    default: return compare(kind, a, b);
  }
}

bool is_binary(fast_kind kind) { return kind >= fast_add && kind <= fast_not_equal; }

bool is_binary_on_number(fast_kind kind) {
  return (kind >= fast_add_number && kind <= fast_not_equal_number) || kind == fast_scale_number;
}

bool is_binary_on_left_number(fast_kind kind) {
  return kind >= fast_add_left_number && kind <= fast_not_equal_left_number;
}

bool is_binary_on_time(fast_kind kind) {
  return kind >= fast_add_number_on_time && kind <= fast_not_equal_left_number_on_time;
}

bool is_binary_on_property(fast_kind kind) {
  return kind >= fast_add_number_on_property && kind <= fast_not_equal_left_number_on_property;
}

// Whether a step's number is the left operand of its operator.
bool number_on_left(fast_kind kind) {
  return is_binary_on_left_number(kind) ||
         (kind >= fast_add_left_number_on_time && kind <= fast_not_equal_left_number_on_time) ||
         (kind >= fast_add_left_number_on_property &&
          kind <= fast_not_equal_left_number_on_property);
}

// The value bytes a step pops and pushes, when the step's kind says; pure
// tells whether it reads nothing but the time and cannot fail but for lack of
// stack (its routines neither).
bool stack_use(const program_step& step, int32_t& pops, int32_t& pushes, bool& pure) {
  pure = true;
  pops = 0;
  pushes = 8;
  switch (step.kind) {
    case fast_push_number:
    case fast_time: return true;
    case fast_negate:
    case fast_square:
    case fast_function: pops = 8; return true;
    case fast_component: pops = 8 * step.components; return true;
    case fast_if: pops = 24; return true;
    // A branch pops its condition; a jump leaves its operand to stand for the
    // one the branch chose, so in program order it takes that back.
    case fast_branch:
    case fast_jump: pops = 8; pushes = 0; return true;
    // Handles have no derivatives: what pops one as a scalar can fail.
    case fast_push_handle: pure = false; pushes = 4; return true;
    case fast_object: pure = false; pushes = 4; return true;
    case fast_property: pure = false; pushes = 8 * step.components; return true;
    default:
      if (is_binary_on_time(step.kind)) return true;
      if (is_binary_on_property(step.kind)) {
        pure = false;
        return true;
      }
      pops = is_binary(step.kind) ? 16 : 8;
      return is_binary(step.kind) || is_binary_on_number(step.kind) ||
             is_binary_on_left_number(step.kind);
  }
}

bool step_effect(const program_step& step, int32_t& bytes, bool& pure) {
  int32_t pops, pushes;
  if (!stack_use(step, pops, pushes, pure)) return false;
  bytes = pushes - pops;
  return true;
}

// The value bytes a pure program needs above its start, when it can fail in
// no other way: it pops nothing below its start and leaves its scalar; -1
// otherwise.
int32_t pure_program_room(const program_step* steps, int32_t count) {
  int32_t depth = 0, most = 0;
  for (int32_t i = 0; i < count; ++i) {
    int32_t pops, pushes;
    bool pure;
    if (!stack_use(steps[i], pops, pushes, pure) || !pure || depth < pops) return -1;
    depth += pushes - pops;
    most = std::max(most, depth);
  }
  return depth >= 8 ? most : -1;
}

// Appends decoded instructions, folding and fusing them with the steps before.
class step_builder {
public:
  explicit step_builder(program_step* steps) : steps_(steps) {}
  int32_t count() const { return count_; }

  void append(const program_step& step) {
    steps_[count_++] = step;
    fold();
  }

private:
  program_step* steps_;
  int32_t count_ = 0;
  // Steps below this take part in a branch: later steps do not fold into them.
  int32_t frozen_ = 0;

  // The step n places before the last, when it may still fold.
  program_step* back(int32_t n) { return count_ - 1 - n >= frozen_ ? &steps_[count_ - 1 - n] : nullptr; }

  // Replaces an operator on numbers by its result, which has derivatives 0 as
  // the numbers have, a binary operator on a number by a step that holds the
  // number, and the handle -1 with the output accessor by a read of the time;
  // fuses property reads and makes "if" evaluate only the chosen operand.
  void fold() {
    program_step& last = steps_[count_ - 1];
    program_step* before = back(1);
    if (last.kind == fast_lookup || last.kind == fast_member ||
        (last.kind == fast_component && before && before->kind == fast_property)) {
      fuse();
      return;
    }
    if (last.kind == fast_output) {
      if (!before || before->kind != fast_push_handle || before->handle != -1) {
        last.kind = fast_none;
        return;
      }
      before->kind = fast_time;
      --count_;
      return;
    }
    if (last.kind == fast_if) {
      branch();
      return;
    }
    if (is_binary(last.kind) && (!before || before->kind != fast_push_number)) {
      take_left_number();
      return;
    }
    if (!before || before->kind != fast_push_number) return;
    if (last.kind == fast_negate || last.kind == fast_square) {
      before->number = last.kind == fast_negate ? -before->number : before->number * before->number;
      --count_;
      return;
    }
    if (!is_binary(last.kind)) return;
    if (program_step* first = back(2); first && first->kind == fast_push_number) {
      first->number = binary(last.kind, first->number, before->number);
      count_ -= 2;
      return;
    }
    last.number = before->number;
    last.number_operand = true;
    last.kind = static_cast<fast_kind>(last.kind + number_operator);
    int exponent;
    if (last.kind == fast_divide_number && std::fabs(std::frexp(last.number, &exponent)) == 0.5 &&
        std::isnormal(1.0 / last.number)) {
      last.kind = fast_scale_number;
      last.factor = 1.0 / last.number;
    }
    *before = last;
    --count_;
    take_time_operand();
  }

  // An operator with a number whose other operand is the time or a scalar
  // property just read takes the read into its step.
  void take_time_operand() {
    program_step& op = steps_[count_ - 1];
    program_step* before = back(1);
    const bool on_number = is_binary_on_number(op.kind) && op.kind != fast_scale_number;
    if (!before || !(on_number || is_binary_on_left_number(op.kind))) return;
    if (before->kind == fast_time) {
      op.kind = static_cast<fast_kind>(op.kind + on_time);
    } else if (before->kind == fast_property && before->components == 1) {
      before->kind = static_cast<fast_kind>(op.kind + on_property);
      before->number = op.number;
      before->number_operand = true;
      before->routine = op.routine;
      --count_;
      return;
    } else {
      return;
    }
    *before = op;
    --count_;
  }

  // Fuses an object lookup with the object number before it, a property read
  // with the lookup before it and a component with the property before it. A
  // lookup or property read that does not fuse stays a call.
  void fuse() {
    program_step& last = steps_[count_ - 1];
    program_step* before = back(1);
    const fast_kind wanted = last.kind == fast_lookup   ? fast_push_handle
                             : last.kind == fast_member ? fast_object
                                                        : fast_property;
    if (!before || before->kind != wanted) {
      if (last.kind != fast_component) last.kind = fast_none;
      return;
    }
    if (last.kind == fast_lookup) {
      before->kind = fast_object;
      before->lookup = last.keep;
    } else if (last.kind == fast_member) {
      before->kind = fast_property;
      before->property = last.keep;
      before->components = last.components;
      before->keep = 0;
    } else {
      if (before->components != last.components) return;
      before->keep = last.keep;
      before->components = 1;
    }
    --count_;
  }

  // The first step of the scalar operand that ends before step `end`, when
  // the operand lies in steps that may still fold, the effect of each of its
  // steps is known and, if `pure`, every one is pure; -1 otherwise. (A
  // well-formed operand is the shortest run of steps that adds one scalar.)
  int32_t operand_start(int32_t end, bool pure) const {
    int32_t bytes = 0;
    for (int32_t i = end - 1; i >= frozen_; --i) {
      int32_t step_bytes;
      bool step_pure;
      if (!step_effect(steps_[i], step_bytes, step_pure) || (pure && !step_pure)) return -1;
      bytes += step_bytes;
      if (bytes == 8) return i;
    }
    return -1;
  }

  // A binary operator whose left operand is a number pushed before its right
  // operand: the number moves into the operator's step.
  void take_left_number() {
    const int32_t at = count_ - 1;
    const int32_t right = operand_start(at, false);
    if (right - 1 < frozen_ || steps_[right - 1].kind != fast_push_number) return;
    const double number = steps_[right - 1].number;
    std::memmove(&steps_[right - 1], &steps_[right], sizeof(program_step) * (at + 1 - right));
    program_step& op = steps_[at - 1];
    op.kind = static_cast<fast_kind>(op.kind + left_number_operator);
    op.number = number;
    op.number_operand = true;
    --count_;
    take_time_operand();
  }

  // if(a, b, c) with pure operands b and c longer than a step each: a
  // branch after a skips b when a is 0, and a jump after b skips c. Skipping
  // what cannot fail nor change anything gives the same result.
  void branch() {
    const int32_t at = count_ - 1;
    const int32_t c = operand_start(at, true);
    const int32_t b = c < 0 ? -1 : operand_start(c, true);
    if (b < 0 || at - b <= 2 || count_ + 1 > max_program_steps) return;
    std::memmove(&steps_[c + 2], &steps_[c], sizeof(program_step) * (at - c));
    std::memmove(&steps_[b + 1], &steps_[b], sizeof(program_step) * (c - b));
    program_step& test = steps_[b];
    program_step& jump = steps_[c + 1];
    test = {};
    test.kind = fast_branch;
    test.handle = c + 1 - b;  // from the branch to the jump, the step before c
    jump = {};
    jump.kind = fast_jump;
    jump.handle = at + 1 - (c + 1);  // to the last step of c
    count_ = at + 2;
    frozen_ = count_;
  }
};

// Decodes the instruction at p (with end - p >= 8 bytes before the end)
// into step; answers its size, or -1.
int32_t decode(const std::byte* p, const std::byte* end, program_step& step) {
  const int32_t opcode = read_int32(p);
  const int32_t size = operand_bytes(opcode);
  if (size < 0 || end - p - 4 < size) return -1;
  if (opcode == op_number) {
    step.kind = fast_push_number;
    std::memcpy(&step.number, p + 4, 8);
  } else if (opcode == op_handle) {
    step.kind = fast_push_handle;
    step.handle = read_int32(p + 4);
  } else {
    const int32_t index = read_int32(p + 4);
    if (!routine_at(index)) return -1;
    const fast_routine& f = fast_effects[index];
    step.kind = f.kind;
    step.components = f.components;
    // A lookup or property read carries its table entry where a component
    // carries the one it keeps, until it fuses.
    step.keep = f.kind == fast_lookup || f.kind == fast_member ? f.entry : f.keep;
    step.number = f.number;
    step.function = f.function;
    step.routine = routines[index];
  }
  return 4 + size;
}

double load(const std::byte* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

void store(std::byte* p, double v) { std::memcpy(p, &v, 8); }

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
    double out[3];
    read_property(p->property, find_object(p->lookup, p->handle), out);
    store(top, Order ? out[p->keep] : at_order_0(out[p->keep]));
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
      case fast_add_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_add, t, n); });
        if (Order) call();
        break;
      case fast_subtract_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_subtract, t, n); });
        if (Order) call();
        break;
      case fast_multiply_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_multiply, t, n); });
        if (Order) call();
        break;
      case fast_divide_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_divide, t, n); });
        if (Order) call();
        break;
      case fast_greater_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_greater, t, n); });
        if (Order) call();
        break;
      case fast_less_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_less, t, n); });
        if (Order) call();
        break;
      case fast_greater_equal_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_greater_equal, t, n); });
        if (Order) call();
        break;
      case fast_less_equal_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_less_equal, t, n); });
        if (Order) call();
        break;
      case fast_equal_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_equal, t, n); });
        if (Order) call();
        break;
      case fast_not_equal_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_not_equal, t, n); });
        if (Order) call();
        break;
      case fast_add_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_add, n, t); });
        if (Order) call();
        break;
      case fast_subtract_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_subtract, n, t); });
        if (Order) call();
        break;
      case fast_multiply_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_multiply, n, t); });
        if (Order) call();
        break;
      case fast_divide_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_divide, n, t); });
        if (Order) call();
        break;
      case fast_greater_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_greater, n, t); });
        if (Order) call();
        break;
      case fast_less_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_less, n, t); });
        if (Order) call();
        break;
      case fast_greater_equal_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_greater_equal, n, t); });
        if (Order) call();
        break;
      case fast_less_equal_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_less_equal, n, t); });
        if (Order) call();
        break;
      case fast_equal_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_equal, n, t); });
        if (Order) call();
        break;
      case fast_not_equal_left_number_on_time:
        push_time([n = p->number](double t) { return binary(fast_not_equal, n, t); });
        if (Order) call();
        break;

      case fast_object: {
        room(4);
        s.top.value = top;
        const int32_t h = find_object(p->lookup, p->handle);
        std::memcpy(top, &h, 4);
        top += 4;
        break;
      }
      case fast_property: {
        room(8 * p->components);
        s.top.value = top;
        double out[3];
        read_property(p->property, find_object(p->lookup, p->handle), out);
        // Component by component, as the table entry wrote them.
        for (int i = 0; i < p->components; ++i) store(top + 8 * i, out[p->keep + i]);
        top += 8 * p->components;
        if (Order >= 1) settle_rates(s, Order, 0, p->components);
        break;
      }
      case fast_add_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_add, v, n); });
        if (Order) call();
        break;
      case fast_subtract_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_subtract, v, n); });
        if (Order) call();
        break;
      case fast_multiply_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_multiply, v, n); });
        if (Order) call();
        break;
      case fast_divide_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_divide, v, n); });
        if (Order) call();
        break;
      case fast_greater_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_greater, v, n); });
        if (Order) call();
        break;
      case fast_less_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_less, v, n); });
        if (Order) call();
        break;
      case fast_greater_equal_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_greater_equal, v, n); });
        if (Order) call();
        break;
      case fast_less_equal_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_less_equal, v, n); });
        if (Order) call();
        break;
      case fast_equal_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_equal, v, n); });
        if (Order) call();
        break;
      case fast_not_equal_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_not_equal, v, n); });
        if (Order) call();
        break;
      case fast_add_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_add, n, v); });
        if (Order) call();
        break;
      case fast_subtract_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_subtract, n, v); });
        if (Order) call();
        break;
      case fast_multiply_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_multiply, n, v); });
        if (Order) call();
        break;
      case fast_divide_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_divide, n, v); });
        if (Order) call();
        break;
      case fast_greater_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_greater, n, v); });
        if (Order) call();
        break;
      case fast_less_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_less, n, v); });
        if (Order) call();
        break;
      case fast_greater_equal_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_greater_equal, n, v); });
        if (Order) call();
        break;
      case fast_less_equal_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_less_equal, n, v); });
        if (Order) call();
        break;
      case fast_equal_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_equal, n, v); });
        if (Order) call();
        break;
      case fast_not_equal_left_number_on_property:
        push_property([n = p->number](double v) { return binary(fast_not_equal, n, v); });
        if (Order) call();
        break;

      case fast_negate: Order ? call() : replace_top([](double a) { return -a; }); break;
      case fast_square: Order ? call() : replace_top([](double a) { return a * a; }); break;
      case fast_function: Order ? call() : replace_top(p->function); break;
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
      case fast_add: Order ? call() : combine(fast_add); break;
      case fast_subtract: Order ? call() : combine(fast_subtract); break;
      case fast_multiply: Order ? call() : combine(fast_multiply); break;
      case fast_divide: Order ? call() : combine(fast_divide); break;
      case fast_greater: Order ? call() : combine(fast_greater); break;
      case fast_less: Order ? call() : combine(fast_less); break;
      case fast_greater_equal: Order ? call() : combine(fast_greater_equal); break;
      case fast_less_equal: Order ? call() : combine(fast_less_equal); break;
      case fast_equal: Order ? call() : combine(fast_equal); break;
      case fast_not_equal: Order ? call() : combine(fast_not_equal); break;
      case fast_add_number: Order ? call() : combine_number(fast_add); break;
      case fast_subtract_number: Order ? call() : combine_number(fast_subtract); break;
      case fast_multiply_number: Order ? call() : combine_number(fast_multiply); break;
      case fast_divide_number: Order ? call() : combine_number(fast_divide); break;
      case fast_greater_number: Order ? call() : combine_number(fast_greater); break;
      case fast_less_number: Order ? call() : combine_number(fast_less); break;
      case fast_greater_equal_number: Order ? call() : combine_number(fast_greater_equal); break;
      case fast_less_equal_number: Order ? call() : combine_number(fast_less_equal); break;
      case fast_equal_number: Order ? call() : combine_number(fast_equal); break;
      case fast_not_equal_number: Order ? call() : combine_number(fast_not_equal); break;
      case fast_add_left_number: Order ? call() : combine_left_number(fast_add); break;
      case fast_subtract_left_number: Order ? call() : combine_left_number(fast_subtract); break;
      case fast_multiply_left_number: Order ? call() : combine_left_number(fast_multiply); break;
      case fast_divide_left_number: Order ? call() : combine_left_number(fast_divide); break;
      case fast_greater_left_number: Order ? call() : combine_left_number(fast_greater); break;
      case fast_less_left_number: Order ? call() : combine_left_number(fast_less); break;
      case fast_greater_equal_left_number: Order ? call() : combine_left_number(fast_greater_equal); break;
      case fast_less_equal_left_number: Order ? call() : combine_left_number(fast_less_equal); break;
      case fast_equal_left_number: Order ? call() : combine_left_number(fast_equal); break;
      case fast_not_equal_left_number: Order ? call() : combine_left_number(fast_not_equal); break;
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

// Runs steps on the stacks above what is in use and gives the stacks back as
// they were. Only the stacks the order uses change (at order 0 none of the
// derivative stacks).
template <int Order>
void run(int32_t count, const program_step* steps, double result[3]) {
  formula_stacks& s = evaluation_stacks;
  if (evaluation_depth == 0 && s.top.value - s.base.value > leftover_limit) {
    s.top = s.base;
    s.floor = s.base;
  }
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

void declare_fast_routine(formula_routine routine, fast_routine effect) {
  fast_effects[routine_index(routine)] = effect;
}

void emit_call(code_buffer& code, formula_routine routine) {
  int32_t index = routine_index(routine);
  emit(code, op_call, &index, 4);
}

void emit_number(code_buffer& code, double value) { emit(code, op_number, &value, 8); }

void emit_handle(code_buffer& code, int32_t value) { emit(code, op_handle, &value, 4); }

int32_t routine_index(formula_routine routine) {
  for (int32_t i = 0; i < routines_used; ++i)
    if (routines[i] == routine) return i;
  if (routines_used == routine_capacity) raise_error(code_out_of_memory);
  routines[routines_used] = routine;
  return routines_used++;
}

formula_routine routine_at(int32_t index) {
  return index >= 0 && index < routines_used ? routines[index] : nullptr;
}

int32_t decode_program(int32_t bytes, const void* program, program_step* steps) {
  if (!program || bytes < 0 || bytes > code_buffer_bytes) return -1;
  const std::byte* p = static_cast<const std::byte*>(program);
  const std::byte* end = p + bytes;
  step_builder built(steps);
  while (p < end) {
    program_step step{};
    const int32_t size = end - p < 8 ? -1 : decode(p, end, step);
    if (size < 0) return -1;
    p += size;
    if (steps) built.append(step);
  }
  if (steps && built.count() > 0)
    steps[0].pure_room = static_cast<int16_t>(pure_program_room(steps, built.count()));
  return built.count();
}

void set_evaluation_blocks(std::byte* values, std::byte* first, std::byte* second) {
  formula_stacks& s = evaluation_stacks;
  auto* d1 = reinterpret_cast<double*>(first);
  auto* d2 = reinterpret_cast<double*>(second);
  s.base = {values, {d1, d2}};
  if (values)
    s.end = {values + stack_bytes, {d1 + stack_bytes / 8, d2 + stack_bytes / 8}};
  else
    s.end = s.base;
  s.top = s.base;
  s.floor = s.base;
}

void stack_overflow() { raise_error(code_out_of_memory); __builtin_unreachable(); }

void stack_underflow() { raise_error(code_formula_syntax); __builtin_unreachable(); }

void run_program(int32_t bytes, const void* program, const qleng_formula_callbacks* callbacks,
                 intptr_t context, int32_t order, double result[3]) {
  if (!program) return;
  program_step steps[max_program_steps];
  run_steps(decode_program(bytes, program, steps), steps, callbacks, context, order, result);
}

void run_steps(int32_t count, const program_step* steps, const qleng_formula_callbacks* callbacks,
               intptr_t context, int32_t order, double result[3]) {
  // A nested evaluation (a property that evaluates a formula) gives the
  // running program its own table and context back.
  const qleng_formula_callbacks* outer_callbacks = evaluation_callbacks;
  const intptr_t outer_context = evaluation_context;
  evaluation_callbacks = callbacks;
  evaluation_context = context;
  if (order <= 0) run<0>(count, steps, result);
  else if (order == 1) run<1>(count, steps, result);
  else run<2>(count, steps, result);
  if (evaluation_depth > 0) {
    evaluation_callbacks = outer_callbacks;
    evaluation_context = outer_context;
  }
}

}  // namespace qleng
