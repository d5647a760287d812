#pragma once
// Checks a Program before it runs: every operand names a constant, slot,
// variable, name, procedure or built-in that exists, every jump lands inside
// its procedure, no path falls off a procedure's end, and the operand stack
// has one depth at each instruction on every path (empty at statement starts
// and handlers, never below empty). Fills in each procedure's stack depth.
#include <string>

#include "basic_program.h"

namespace basic {

inline constexpr int32_t kMaxOperandStack = 1024;
inline constexpr int32_t kMaxLocals = 32767;

bool Verify(Program& program, std::string* why);

}  // namespace basic
