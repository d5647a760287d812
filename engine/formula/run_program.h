// Formula programs and their interpreter.
//
// A program is a sequence of instructions, each a 32-bit opcode and its
// operand: 2 calls the routine with that index in the routine table, 4 pushes
// an 8-byte double (with zero derivatives), 5 pushes a 32-bit value (object
// numbers, keyword identifiers). Programs hold no code addresses, so a copy
// stays valid inside the process that compiled it.
//
// A program is validated and decoded once into steps (decode_program); the
// interpreter runs the steps without decoding or table look-ups. Decoding folds
// operators on numbers, fuses object property reads into one step, and lets
// "if" skip the operand it does not choose when that operand can neither fail
// nor change anything. A caller that evaluates a program repeatedly keeps its
// steps (see formula_value).
//
// Routines work on three stacks: values (doubles and 32-bit handles mixed),
// first derivatives and second derivatives (numeric components only). Every
// push and pop is checked against the stack's bounds; a fault raises, and the
// evaluation then yields zeros. A program that can fail in no other way and has
// the room it needs runs without an error frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/symbol_table.h"
#include "qleng.h"

namespace qleng {

enum formula_opcode : int32_t { op_call = 2, op_number = 4, op_handle = 5 };

inline constexpr int32_t code_buffer_bytes = 4096;
inline constexpr int32_t stack_bytes = 2048;

// The compiler's output buffer.
struct code_buffer {
  std::byte* bytes = nullptr;
  int32_t length = 0;
};

// Emitters; each raises 1182 when the instruction would not fit.
void emit_call(code_buffer& code, formula_routine routine);
void emit_number(code_buffer& code, double value);
void emit_handle(code_buffer& code, int32_t value);

// The routine table: programs name routines by their index in it. It only
// grows, so an index stays valid for the life of the process.
int32_t routine_index(formula_routine routine);
formula_routine routine_at(int32_t index);

// What the interpreter knows of a routine, and the kinds of decoded steps.
// Arithmetic kinds are routines whose order-0 effect is plain arithmetic on the
// value stack: the interpreter performs it in place at order 0 and calls the
// routine at orders 1 and 2. Object lookups and property reads followed by
// component selection fuse into one step that runs at every order.
enum fast_kind : uint8_t {
  fast_none,
  fast_add,
  fast_subtract,
  fast_multiply,
  fast_divide,
  fast_greater,
  fast_less,
  fast_greater_equal,
  fast_less_equal,
  fast_equal,
  fast_not_equal,
  fast_negate,
  fast_component,  // component `keep` of a vector of `components` doubles
  fast_square,
  fast_if,           // the second operand if the first is not 0, else the third
  fast_function,     // a scalar function whose order-0 value is `function`
  fast_push_number,  // pushes `number` (with derivatives 0) at every order
  fast_output,       // the "output" accessor; after the handle -1 it reads the time
  fast_lookup,       // an object accessor: the handle of lookup entry `entry`
  fast_member,       // a property (`components` doubles) of property entry `entry`
  // Kinds of decoded steps only.
  fast_push_handle,
  fast_time,      // the time, with first derivative 1 (0 without a world)
  fast_object,    // the handle of object `handle` by lookup entry `lookup`
  fast_property,  // `components` doubles from `keep` on of the property
                  // `property` of object `handle` found by lookup entry `lookup`
  // A binary operator whose right operand is the step's number: its kind
  // plus number_operator.
  fast_add_number,
  fast_subtract_number,
  fast_multiply_number,
  fast_divide_number,
  fast_greater_number,
  fast_less_number,
  fast_greater_equal_number,
  fast_less_equal_number,
  fast_equal_number,
  fast_not_equal_number,
  // A binary operator whose left operand is the step's number: its kind plus
  // left_number_operator.
  fast_add_left_number,
  fast_subtract_left_number,
  fast_multiply_left_number,
  fast_divide_left_number,
  fast_greater_left_number,
  fast_less_left_number,
  fast_greater_equal_left_number,
  fast_less_equal_left_number,
  fast_equal_left_number,
  fast_not_equal_left_number,
  // Those two kinds of steps applied to the time: their kind plus on_time.
  fast_add_number_on_time,
  fast_subtract_number_on_time,
  fast_multiply_number_on_time,
  fast_divide_number_on_time,
  fast_greater_number_on_time,
  fast_less_number_on_time,
  fast_greater_equal_number_on_time,
  fast_less_equal_number_on_time,
  fast_equal_number_on_time,
  fast_not_equal_number_on_time,
  fast_add_left_number_on_time,
  fast_subtract_left_number_on_time,
  fast_multiply_left_number_on_time,
  fast_divide_left_number_on_time,
  fast_greater_left_number_on_time,
  fast_less_left_number_on_time,
  fast_greater_equal_left_number_on_time,
  fast_less_equal_left_number_on_time,
  fast_equal_left_number_on_time,
  fast_not_equal_left_number_on_time,
  // And applied to a scalar property (as fast_property): their kind plus
  // on_property.
  fast_add_number_on_property,
  fast_subtract_number_on_property,
  fast_multiply_number_on_property,
  fast_divide_number_on_property,
  fast_greater_number_on_property,
  fast_less_number_on_property,
  fast_greater_equal_number_on_property,
  fast_less_equal_number_on_property,
  fast_equal_number_on_property,
  fast_not_equal_number_on_property,
  fast_add_left_number_on_property,
  fast_subtract_left_number_on_property,
  fast_multiply_left_number_on_property,
  fast_divide_left_number_on_property,
  fast_greater_left_number_on_property,
  fast_less_left_number_on_property,
  fast_greater_equal_left_number_on_property,
  fast_less_equal_left_number_on_property,
  fast_equal_left_number_on_property,
  fast_not_equal_left_number_on_property,
  // Control: skips `handle` steps when the condition popped is 0 (its
  // derivatives too), or always.
  fast_branch,
  fast_jump,
  // A division by a number that is a power of two: at order 0 a product by
  // its reciprocal `factor`, which gives the same bits.
  fast_scale_number,
};

inline constexpr int number_operator = fast_add_number - fast_add;
inline constexpr int left_number_operator = fast_add_left_number - fast_add;
inline constexpr int on_time = fast_add_number_on_time - fast_add_number;
inline constexpr int on_property = fast_add_number_on_property - fast_add_number;

struct fast_routine {
  fast_kind kind = fast_none;
  uint8_t components = 0;
  uint8_t keep = 0;
  double number = 0.0;
  uint8_t entry = 0;  // the callback table entry (0 to 46)
  double (*function)(double) = nullptr;
};

// Declares what the interpreter knows of a routine (registering it in the table).
void declare_fast_routine(formula_routine routine, fast_routine effect);

// One decoded instruction. A call's kind is its routine's order-0 effect
// (fast_none: none known); the routine serves orders 1 and 2. A binary
// operator with a number operand holds it (`number_operand`, and its kind
// moves by number_operator or left_number_operator), so that it takes one
// step.
struct program_step {
  fast_kind kind;
  uint8_t components;
  uint8_t keep;
  bool number_operand;
  uint8_t lookup;
  uint8_t property;
  // The first step's: the value bytes the program needs above its start when
  // it can fail in no other way, else -1.
  int16_t pure_room;
  int32_t handle;
  double number;
  double factor;
  formula_routine routine;
  double (*function)(double);
};

// Every instruction takes at least 8 bytes.
inline constexpr int32_t max_program_steps = code_buffer_bytes / 8;

// Decodes a program into steps (room for max_program_steps; null: only
// validate), folding operators whose operands are numbers and fusing object
// property reads. Answers the number of steps, or -1 unless every instruction
// has a known opcode, a whole operand and, for a call, a routine of the table,
// and the program is at most 4096 bytes.
int32_t decode_program(int32_t bytes, const void* program, program_step* steps);

inline bool program_is_valid(int32_t bytes, const void* program) {
  return decode_program(bytes, program, nullptr) >= 0;
}

struct stack_tops {
  std::byte* value;
  double* rate[2];  // first and second derivative
};

struct formula_stacks {
  stack_tops top;    // where the next push goes
  stack_tops floor;  // the running evaluation pops nothing below these
  stack_tops base;
  stack_tops end;
};

// The process-wide stacks and the evaluation context of the running program.
extern formula_stacks evaluation_stacks;
extern const qleng_formula_callbacks* evaluation_callbacks;
extern intptr_t evaluation_context;

// The handle of object `number` by lookup entry `entry` of the current table;
// raises (passing the failure on) when there is none.
inline int32_t find_object(int32_t entry, int32_t number) {
  int32_t h = 0;
  const qleng_formula_callbacks* t = evaluation_callbacks;
  if (t && t->lookup[entry]) t->lookup[entry](0, number, evaluation_context, &h);
  if (!h) raise_error(code_pass_on);
  return h;
}

// Reads property entry `entry` (6 to 46) of an object into out (zeros when
// the table has no such entry).
inline void read_property(int32_t entry, int32_t handle, double out[3]) {
  out[0] = out[1] = out[2] = 0.0;
  const qleng_formula_callbacks* t = evaluation_callbacks;
  if (t && t->property[entry - 6]) t->property[entry - 6](handle, evaluation_context, out);
}

// Points the stacks at three blocks of stack_bytes each (null: no stacks).
void set_evaluation_blocks(std::byte* values, std::byte* first, std::byte* second);

// Runs a program; result receives value, first and second derivative up to the
// order. A null program leaves result untouched; a failure (an invalid program
// among them) makes it zeros.
void run_program(int32_t bytes, const void* program, const qleng_formula_callbacks* callbacks,
                 intptr_t context, int32_t order, double result[3]);

// Runs decoded steps the same way; a negative count (a program that did not
// decode) fails.
void run_steps(int32_t count, const program_step* steps, const qleng_formula_callbacks* callbacks,
               intptr_t context, int32_t order, double result[3]);

[[noreturn]] void stack_overflow();
[[noreturn]] void stack_underflow();

// Stack helpers for routines.
inline void push_double(formula_stacks& s, double v) {
  if (s.end.value - s.top.value < 8) stack_overflow();
  std::memcpy(s.top.value, &v, 8);
  s.top.value += 8;
}

inline double pop_double(formula_stacks& s) {
  if (s.top.value - s.floor.value < 8) stack_underflow();
  s.top.value -= 8;
  double v;
  std::memcpy(&v, s.top.value, 8);
  return v;
}

inline void push_handle(formula_stacks& s, int32_t h) {
  if (s.end.value - s.top.value < 4) stack_overflow();
  std::memcpy(s.top.value, &h, 4);
  s.top.value += 4;
}

inline int32_t pop_handle(formula_stacks& s) {
  if (s.top.value - s.floor.value < 4) stack_underflow();
  s.top.value -= 4;
  int32_t h;
  std::memcpy(&h, s.top.value, 4);
  return h;
}

inline void push_rate(formula_stacks& s, int k, double v) {
  if (s.top.rate[k] == s.end.rate[k]) stack_overflow();
  *s.top.rate[k]++ = v;
}

inline double pop_rate(formula_stacks& s, int k) {
  if (s.top.rate[k] == s.floor.rate[k]) stack_underflow();
  return *--s.top.rate[k];
}

// Drops the derivatives of `operands` components and pushes `results` zeros,
// on each derivative stack up to the order.
inline void settle_rates(formula_stacks& s, int32_t order, int32_t operands, int32_t results) {
  for (int k = 0; k < order; ++k) {
    if (s.top.rate[k] - s.floor.rate[k] < operands) stack_underflow();
    s.top.rate[k] -= operands;
    if (s.end.rate[k] - s.top.rate[k] < results) stack_overflow();
    for (int i = 0; i < results; ++i) *s.top.rate[k]++ = 0.0;
  }
}

// A number with its first and second time derivative.
struct dual {
  double v = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

inline dual pop_dual(formula_stacks& s, int32_t order) {
  dual a;
  if (order == 2) a.d2 = pop_rate(s, 1);
  if (order >= 1) a.d1 = pop_rate(s, 0);
  a.v = pop_double(s);
  return a;
}

inline void push_dual(formula_stacks& s, int32_t order, const dual& a) {
  push_double(s, a.v);
  if (order >= 1) push_rate(s, 0, a.d1);
  if (order == 2) push_rate(s, 1, a.d2);
}

// Vectors of n components (x, y[, r]): popped last component first.
inline void pop_duals(formula_stacks& s, int32_t order, dual* out, int n) {
  for (int i = n - 1; i >= 0; --i) out[i].v = pop_double(s);
  for (int k = 0; k < order; ++k)
    for (int i = n - 1; i >= 0; --i) (k == 0 ? out[i].d1 : out[i].d2) = pop_rate(s, k);
}

inline void push_duals(formula_stacks& s, int32_t order, const dual* in, int n) {
  for (int i = 0; i < n; ++i) push_double(s, in[i].v);
  for (int k = 0; k < order; ++k)
    for (int i = 0; i < n; ++i) push_rate(s, k, k == 0 ? in[i].d1 : in[i].d2);
}

}  // namespace qleng
