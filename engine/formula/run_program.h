// Formula programs and their interpreter.
//
// A program (see program_format) is validated and decoded once into steps
// (decode_program); the interpreter runs the steps without decoding or table
// look-ups. Decoding folds operators on numbers, fuses object property reads
// into one step, and lets "if" skip the operand it does not choose when that
// operand can neither fail nor change anything. A caller that evaluates a
// program repeatedly keeps its steps (see formula_value).
//
// Routines work on the evaluation stacks (formula_stacks); a fault raises, and
// the evaluation then yields zeros. A program that can fail in no other way
// and has the room it needs runs without an error frame.
#pragma once

#include <cstdint>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "formula/formula_stacks.h"
#include "formula/formula_world.h"
#include "formula/program_decode.h"
#include "formula/program_format.h"
#include "formula/program_steps.h"
#include "qleng.h"

namespace qleng {

// The evaluation context of the running program.
extern const qleng_formula_callbacks* evaluation_callbacks;
extern intptr_t evaluation_context;

// The handle of object `number` by lookup entry `entry` of table t (with
// its context); 0 when there is none.
inline int32_t lookup_object_in(const qleng_formula_callbacks* t, intptr_t context, int32_t entry,
                                int32_t number) {
  if (!t || !t->lookup[entry]) return 0;
  if (t->lookup[entry] == engine_body_lookup) return current_body_by_number(number);
  int32_t h = 0;
  t->lookup[entry](0, number, context, &h);
  return h;
}

// The same by the current table.
inline int32_t lookup_object(int32_t entry, int32_t number) {
  return lookup_object_in(evaluation_callbacks, evaluation_context, entry, number);
}

// The same; raises (passing the failure on) when there is none.
inline int32_t find_object(int32_t entry, int32_t number) {
  const int32_t h = lookup_object(entry, number);
  if (!h) raise_error(code_pass_on);
  return h;
}

// Reads property entry `entry` (6 to 46) of an object through table t (with
// its context) into out (zeros when the table has no such entry).
inline void read_property_in(const qleng_formula_callbacks* t, intptr_t context, int32_t entry,
                             int32_t handle, double out[3]) {
  const qleng_property_fn f = t ? t->property[entry - 6] : nullptr;
  const int32_t which = entry - body_state_first_entry;
  if (which >= 0 && which < 3 && f == engine_body_state_entries[which]) {
    current_body_state(handle, which, out);
    return;
  }
  out[0] = out[1] = out[2] = 0.0;
  if (f) f(handle, context, out);
}

// The same through the current table.
inline void read_property(int32_t entry, int32_t handle, double out[3]) {
  read_property_in(evaluation_callbacks, evaluation_context, entry, handle, out);
}

// Whether lookup entry `entry` of a table and its entries of the body states
// a world may keep in place (see formula_world::body_states) are the
// engine's own.
inline bool engine_body_entries(const qleng_formula_callbacks* t, int32_t entry) {
  if (t == unchanged_engine_tables[0] || (t && t == unchanged_engine_tables[1])) [[likely]]
    return entry == engine_body_lookup_entry;
  if (!t || t->lookup[entry] != engine_body_lookup) return false;
  for (int32_t which = 0; which < body_states_in_place; ++which)
    if (t->property[body_state_first_entry - 6 + which] != engine_body_state_entries[which])
      return false;
  return true;
}

// The most scalars an order-0 program of scalars keeps below its top.
inline constexpr int32_t scalar_values = 64;

// Runs a program; result receives value, first and second derivative up to the
// order. A null program leaves result untouched; a failure (an invalid program
// among them) makes it zeros.
void run_program(int32_t bytes, const void* program, const qleng_formula_callbacks* callbacks,
                 intptr_t context, int32_t order, double result[3]);

// What run_steps calls: for an order-0 program of scalars that needs no more
// than scalar_values below its top (at least one step, up to the closing
// one) the runner the decoder chose with choose_scalar_runner, else
// run_orders.
void run_orders(int32_t count, const program_step* steps, const qleng_formula_callbacks* callbacks,
                intptr_t context, int32_t order, double result[3]);

// Names in the first of the decoded steps (closed by the fast_end step) the
// interpreter of scalars for them, by what they read (the time, objects
// through the table), and in each step its code there; null for a program
// it cannot run.
void choose_scalar_runner(program_step* steps, int32_t count);

// Runs decoded steps the same way; a negative count (a program that did not
// decode) fails. Inline, so that an order-0 evaluation makes one call.
inline void run_steps(int32_t count, const program_step* steps,
                      const qleng_formula_callbacks* callbacks, intptr_t context, int32_t order,
                      double result[3]) {
  if (order <= 0 && count > 0 && steps[0].scalar_run)
    result[0] = steps[0].scalar_run(steps, callbacks, context);
  else
    run_orders(count, steps, callbacks, context, order, result);
}

}  // namespace qleng
