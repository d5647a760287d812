// The decoded form of formula programs: the kinds of steps the interpreter
// runs, what it knows of a routine, and one decoded instruction.
#pragma once

#include <cstdint>

#include "formula/symbol_table.h"
#include "math/engine_vector.h"
#include "qleng.h"

namespace qleng {

// What the interpreter knows of a routine, and the kinds of decoded steps.
// Arithmetic kinds are routines whose order-0 effect is plain arithmetic on the
// value stack: the interpreter performs it in place at order 0 and calls the
// routine at orders 1 and 2. Object lookups and property reads followed by
// component selection fuse into one step that runs at every order.
// The binary operators the interpreter performs in place at order 0, in the
// order of their kinds. Each has seven kinds of steps: plain, with a number
// operand on the right or on the left, and those two applied to the time or
// to a scalar property. Adding an operator here adds all seven and their
// cases in the interpreter.
#define QLENG_BINARY_OPERATORS(X) \
  X(add) X(subtract) X(multiply) X(divide) X(greater) X(less) X(greater_equal) X(less_equal) X(equal) \
  X(not_equal)

#define QLENG_KIND(op) fast_##op,
#define QLENG_KIND_NUMBER(op) fast_##op##_number,
#define QLENG_KIND_LEFT_NUMBER(op) fast_##op##_left_number,
#define QLENG_KIND_NUMBER_ON_TIME(op) fast_##op##_number_on_time,
#define QLENG_KIND_LEFT_NUMBER_ON_TIME(op) fast_##op##_left_number_on_time,
#define QLENG_KIND_NUMBER_ON_PROPERTY(op) fast_##op##_number_on_property,
#define QLENG_KIND_LEFT_NUMBER_ON_PROPERTY(op) fast_##op##_left_number_on_property,

enum fast_kind : uint8_t {
  fast_none,
  QLENG_BINARY_OPERATORS(QLENG_KIND)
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
  QLENG_BINARY_OPERATORS(QLENG_KIND_NUMBER)
  // A binary operator whose left operand is the step's number: its kind plus
  // left_number_operator.
  QLENG_BINARY_OPERATORS(QLENG_KIND_LEFT_NUMBER)
  // Those two kinds of steps applied to the time: their kind plus on_time.
  QLENG_BINARY_OPERATORS(QLENG_KIND_NUMBER_ON_TIME)
  QLENG_BINARY_OPERATORS(QLENG_KIND_LEFT_NUMBER_ON_TIME)
  // And applied to a scalar property (as fast_property): their kind plus
  // on_property.
  QLENG_BINARY_OPERATORS(QLENG_KIND_NUMBER_ON_PROPERTY)
  QLENG_BINARY_OPERATORS(QLENG_KIND_LEFT_NUMBER_ON_PROPERTY)
  // Control: skips `handle` steps when the condition popped is 0 (its
  // derivatives too), or always.
  fast_branch,
  fast_jump,
  // A division by a number that is a power of two: at order 0 a product by
  // its reciprocal `factor`, which gives the same bits.
  fast_scale_number,
  // Sine and cosine, the functions of drives, whose order-0 values the
  // interpreter computes in place rather than through `function`.
  fast_sine,
  fast_cosine,
  // Follows the last decoded step, so that the interpreter needs no count.
  fast_end,
};

#undef QLENG_KIND
#undef QLENG_KIND_NUMBER
#undef QLENG_KIND_LEFT_NUMBER
#undef QLENG_KIND_NUMBER_ON_TIME
#undef QLENG_KIND_LEFT_NUMBER_ON_TIME
#undef QLENG_KIND_NUMBER_ON_PROPERTY
#undef QLENG_KIND_LEFT_NUMBER_ON_PROPERTY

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

struct program_step;

// An interpreter of order-0 programs of scalars (see run_scalars): the
// program's value.
using scalar_runner = double (*)(const program_step* steps,
                                 const qleng_formula_callbacks* callbacks, intptr_t context);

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
  // The first step's: the value bytes the program needs above its start when
  // every step takes and leaves scalars only, else -1.
  int16_t scalar_room;
  // For a step that finds an object (`lookup`, `handle`): its place (from 1;
  // 0 none) among the objects an evaluation keeps, and whether an earlier
  // step has found it already.
  uint8_t object_slot;
  bool object_found;
  // For a step that reads a component of a body's position or velocity: its
  // place among the states a world keeps in place (see
  // formula_world::body_states); -1 for every other step.
  int8_t state_at;
  double number;
  double factor;
  formula_routine routine;
  double (*function)(double);
  // The first step's: the interpreter that runs the program at order 0 when
  // it is one of scalars with the room it needs (null: run_orders does);
  // and, when there is one, where each step's code begins in it.
  scalar_runner scalar_run;
  const void* code;
};

// The objects one evaluation keeps once found.
inline constexpr int32_t object_slots = 8;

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

inline bool is_binary(fast_kind kind) { return kind >= fast_add && kind <= fast_not_equal; }

inline bool is_binary_on_number(fast_kind kind) {
  return (kind >= fast_add_number && kind <= fast_not_equal_number) || kind == fast_scale_number;
}

inline bool is_binary_on_left_number(fast_kind kind) {
  return kind >= fast_add_left_number && kind <= fast_not_equal_left_number;
}

inline bool is_binary_on_time(fast_kind kind) {
  return kind >= fast_add_number_on_time && kind <= fast_not_equal_left_number_on_time;
}

inline bool is_binary_on_property(fast_kind kind) {
  return kind >= fast_add_number_on_property && kind <= fast_not_equal_left_number_on_property;
}

// Whether a step's number is the left operand of its operator.
inline bool number_on_left(fast_kind kind) {
  return is_binary_on_left_number(kind) ||
         (kind >= fast_add_left_number_on_time && kind <= fast_not_equal_left_number_on_time) ||
         (kind >= fast_add_left_number_on_property &&
          kind <= fast_not_equal_left_number_on_property);
}

}  // namespace qleng
