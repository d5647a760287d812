// The program format: each instruction is a 32-bit opcode and its operand: 2
// calls the routine with that index in the routine table, 4 pushes an 8-byte
// double (with zero derivatives), 5 pushes a 32-bit value (object numbers,
// keyword identifiers). Programs hold no code addresses, so a copy stays valid
// inside the process that compiled it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/program_steps.h"
#include "formula/symbol_table.h"

namespace qleng {

enum formula_opcode : int32_t { op_call = 2, op_number = 4, op_handle = 5 };

inline constexpr int32_t code_buffer_bytes = 4096;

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

// Declares what the interpreter knows of a routine (registering it in the table).
void declare_fast_routine(formula_routine routine, fast_routine effect);

// What the interpreter knows of the routine at `index` (a valid index).
const fast_routine& routine_effect(int32_t index);

}  // namespace qleng
