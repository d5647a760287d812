/*
 * Encodes formulas as byte programs and runs them on the shared evaluation stacks. Each
 * instruction is a 4-byte opcode and its operand: a routine index for a call, a 4-byte handle, or
 * an 8-byte number; routines get indexes in the order they are first met. run_program walks a
 * program at order 0, where declared fast routines act on the value stack in place, or at order 1
 * or 2, where each push also carries derivative rates, and returns the top as value and
 * derivatives. Malformed code raises the formula syntax code, a full stack the out-of-memory code.
 */
#include "run_program.h"

#include "engine_codes.h"
#include "engine_error.h"
#include "engine_vector.h"

namespace qleng {

formula_stacks evaluation_stacks{};
const qleng_formula_callbacks* evaluation_callbacks = nullptr;
intptr_t evaluation_context = 0;

namespace {

// routines and fast_effects are parallel: the index emitted for a call names both, and entries are
// only appended, so an emitted index keeps naming the same routine.
constexpr int32_t routine_capacity = 512;
formula_routine routines[routine_capacity];
fast_routine fast_effects[routine_capacity];
int32_t routines_used = 0;

// Leftovers of abandoned evaluations above this are cleared before a new
// outermost evaluation.
constexpr std::ptrdiff_t leftover_limit = 1024;
int32_t evaluation_depth = 0;

void emit(code_buffer& code, int32_t opcode, const void* operand, int32_t operand_bytes) {
  // E.g. a number takes 12 bytes, so it is refused once length + 12 exceeds code_buffer_bytes.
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

void walk(const std::byte* p, const std::byte* end, int32_t order) {
  formula_stacks& s = evaluation_stacks;
  while (p < end) {
    if (end - p < 4) stack_underflow();
    int32_t opcode = read_int32(p);
    int32_t size = operand_bytes(opcode);
    // An unknown opcode or an operand cut short by end is treated as malformed code.
    if (size < 0 || end - p - 4 < size) stack_underflow();
    p += 4;
    if (opcode == op_call) {
      formula_routine r = routine_at(read_int32(p));
      if (!r) stack_underflow();
      r(s, order);
    } else if (opcode == op_number) {
      double v;
      std::memcpy(&v, p, 8);
      push_double(s, v);
      // A constant's rates are zero for each derivative order asked.
      for (int k = 0; k < order; ++k) push_rate(s, k, 0.0);
    } else {
      push_handle(s, read_int32(p));
    }
    p += size;
  }
}

double load(const std::byte* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

void store(std::byte* p, double v) { std::memcpy(p, &v, 8); }

double compare(fast_kind kind, double a, double b) {
  switch (kind) {
    case fast_greater: return a > b ? 1.0 : 0.0;
    case fast_less: return a < b ? 1.0 : 0.0;
    case fast_greater_equal: return a >= b ? 1.0 : 0.0;
    case fast_less_equal: return a <= b ? 1.0 : 0.0;
    case fast_equal: return a == b ? 1.0 : 0.0;
    default: return a != b ? 1.0 : 0.0;
  }
}

// The walk at order 0: the value stack's top stays local, and plain
// arithmetic happens in place; other routines are called with the top stored.
void walk_values(const std::byte* p, const std::byte* end) {
  formula_stacks& s = evaluation_stacks;
  std::byte* top = s.top.value;
  const std::byte* const floor = s.floor.value;
  const std::byte* const limit = s.end.value;
  while (p < end) {
    // Every instruction is at least 8 bytes, so fewer bytes left means malformed code.
    if (end - p < 8) stack_underflow();
    const int32_t opcode = read_int32(p);
    if (opcode == op_number) {
      if (end - p < 12) stack_underflow();
      if (limit - top < 8) stack_overflow();
      std::memcpy(top, p + 4, 8);
      top += 8;
      p += 12;
      continue;
    }
    if (opcode == op_handle) {
      if (limit - top < 4) stack_overflow();
      std::memcpy(top, p + 4, 4);
      top += 4;
      p += 8;
      continue;
    }
    if (opcode != op_call) stack_underflow();
    const int32_t index = read_int32(p + 4);
    p += 8;
    if (index < 0 || index >= routines_used) stack_underflow();
    const fast_routine f = fast_effects[index];
    if (f.kind == fast_none) {
      // A routine without a fast effect sees the stack top through s and may move it, so top is
      // stored before the call and reloaded after.
      s.top.value = top;
      routines[index](s, 0);
      top = s.top.value;
      continue;
    }
    if (f.kind == fast_negate) {
      if (top - floor < 8) stack_underflow();
      store(top - 8, -load(top - 8));
      continue;
    }
    // E.g. components 3, keep 1: of the last three values the middle one moves to the first slot
    // and top falls back by 16 bytes.
    if (f.kind == fast_component) {
      if (top - floor < 8 * f.components) stack_underflow();
      std::byte* first = top - 8 * f.components;
      store(first, load(first + 8 * f.keep));
      top = first + 8;
      continue;
    }
    // Binary kinds pop b and overwrite a with the result; a zero divisor gives NaN and comparisons
    // give 1.0 or 0.0.
    if (top - floor < 16) stack_underflow();
    const double a = load(top - 16), b = load(top - 8);
    double r;
    switch (f.kind) {
      case fast_add: r = a + b; break;
      case fast_subtract: r = a - b; break;
      case fast_multiply: r = a * b; break;
      case fast_divide: r = b == 0.0 ? quiet_nan : a / b; break;
      default: r = compare(f.kind, a, b); break;
    }
    top -= 8;
    store(top - 8, r);
  }
  s.top.value = top;
}

}  // namespace

void declare_fast_routine(formula_routine routine, fast_routine effect) {
  // routine_index gives a new routine its slot first, so a fast effect can be declared before any
  // code uses the routine.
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

bool program_is_valid(int32_t bytes, const void* program) {
  // A zero-byte program passes; a call naming an unregistered index fails.
  if (!program || bytes < 0 || bytes > code_buffer_bytes) return false;
  const std::byte* p = static_cast<const std::byte*>(program);
  const std::byte* end = p + bytes;
  while (p < end) {
    if (end - p < 4) return false;
    int32_t opcode = read_int32(p);
    int32_t size = operand_bytes(opcode);
    if (size < 0 || end - p - 4 < size) return false;
    if (opcode == op_call && !routine_at(read_int32(p + 4))) return false;
    p += 4 + size;
  }
  return true;
}

void set_evaluation_blocks(std::byte* values, std::byte* first, std::byte* second) {
  formula_stacks& s = evaluation_stacks;
  auto* d1 = reinterpret_cast<double*>(first);
  auto* d2 = reinterpret_cast<double*>(second);
  s.base = {values, {d1, d2}};
  // The derivative blocks are counted in doubles, hence stack_bytes / 8; with no value block, end
  // equals base and the stacks have no room.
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
  // A nested evaluation (a property that evaluates a formula) gives the
  // running program its own table and context back.
  const qleng_formula_callbacks* outer_callbacks = evaluation_callbacks;
  const intptr_t outer_context = evaluation_context;
  evaluation_callbacks = callbacks;
  evaluation_context = context;
  // Orders outside 0 to 2 are clamped, e.g. 5 runs as 2.
  if (order < 0) order = 0;
  if (order > 2) order = 2;
  formula_stacks& s = evaluation_stacks;
  if (evaluation_depth == 0 && s.top.value - s.base.value > leftover_limit) {
    s.top = s.base;
    s.floor = s.base;
  }
  const stack_tops saved_top = s.top;
  const stack_tops saved_floor = s.floor;
  // Raising the floor to the current top keeps this program from popping an outer evaluation's
  // values; top and floor are restored afterwards, dropping anything the program left.
  s.floor = s.top;
  ++evaluation_depth;
  const auto* code = static_cast<const std::byte*>(program);
  guarded(
      [&] {
        const std::byte* end = code + (bytes > 0 ? bytes : 0);
        if (order == 0)
          walk_values(code, end);
        else
          walk(code, end, order);
        // The value left on top is the result: at order 1, result[0] is the value and result[1]
        // its first derivative.
        dual value = pop_dual(s, order);
        result[0] = value.v;
        if (order >= 1) result[1] = value.d1;
        if (order == 2) result[2] = value.d2;
      },
      [&] {
        // On a failure each requested result slot, 0 to order, reads 0.
        for (int k = 0; k <= order; ++k) result[k] = 0.0;
      });
  --evaluation_depth;
  s.top = saved_top;
  s.floor = saved_floor;
  if (evaluation_depth > 0) {
    evaluation_callbacks = outer_callbacks;
    evaluation_context = outer_context;
  }
}

}  // namespace qleng
