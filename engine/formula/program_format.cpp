/*
 * Writes formula programs into a code buffer as opcode-and-operand instructions, and keeps a
 * process-wide table of routines that programs name by index, with what the interpreter knows of
 * each. routine_index registers a routine on first use, so emit_call and declare_fast_routine both
 * may grow the table; routine_at checks an index's range, routine_effect does not.
 */
#include "formula/program_format.h"

#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_error.h"

namespace qleng {

namespace {

constexpr int32_t routine_capacity = 512;
formula_routine routines[routine_capacity];
// Parallel to routines by index; a routine never declared keeps the default kind fast_none.
fast_routine fast_effects[routine_capacity];
int32_t routines_used = 0;

void emit(code_buffer& code, int32_t opcode, const void* operand, int32_t operand_bytes) {
  // The check comes before any byte is written.
  if (code.length + 4 + operand_bytes > code_buffer_bytes) raise_error(code_formula_too_long);
  std::memcpy(code.bytes + code.length, &opcode, 4);
  std::memcpy(code.bytes + code.length + 4, operand, operand_bytes);
  code.length += 4 + operand_bytes;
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
  // A linear search, so a routine registered twice answers its first index.
  for (int32_t i = 0; i < routines_used; ++i)
    if (routines[i] == routine) return i;
  // At most 512 distinct routines; the next one raises out of memory.
  if (routines_used == routine_capacity) raise_error(code_out_of_memory);
  routines[routines_used] = routine;
  return routines_used++;
}

formula_routine routine_at(int32_t index) {
  return index >= 0 && index < routines_used ? routines[index] : nullptr;
}

const fast_routine& routine_effect(int32_t index) { return fast_effects[index]; }

}  // namespace qleng
