// Decoding of formula programs into steps, with folding and fusing.
#pragma once

#include <cstdint>

#include "formula/program_format.h"
#include "formula/program_steps.h"

namespace qleng {

// Every instruction takes at least 8 bytes; a step of kind fast_end follows
// the decoded ones.
inline constexpr int32_t max_program_steps = code_buffer_bytes / 8 + 1;

// Decodes a program into steps (room for max_program_steps; null: only
// validate), folding operators whose operands are numbers and fusing object
// property reads, and closes them with a step of kind fast_end. Answers the
// number of steps (the closing one left out), or -1 unless every instruction
// has a known opcode, a whole operand and, for a call, a routine of the table,
// and the program is at most 4096 bytes.
int32_t decode_program(int32_t bytes, const void* program, program_step* steps);

inline bool program_is_valid(int32_t bytes, const void* program) {
  return decode_program(bytes, program, nullptr) >= 0;
}

}  // namespace qleng
