// The formula compiler: turns a formula text into a program for run_program,
// with the result's value type and dimensions.
#pragma once

#include <cstdint>

#include "formula/run_program.h"
#include "formula/symbol_table.h"

namespace qleng {

inline constexpr int32_t formula_text_limit = 2048;

// The buffer every compilation writes into (allocated by the formula system;
// empty while there is none). A caller copies a program before it compiles
// again.
extern code_buffer compiler_code;

// Compiles text (NUL-terminated, lower-cased in place) into compiler_code. A text that
// is one number literal gives type 1, no dimension, *constant and no program;
// any other text that compiles gives *program = compiler_code.bytes and its
// length.
// Answers 0 or an engine code (1180 to 1185, 1202). The work is bounded: a
// text that would take too long to analyse fails with 1180.
int32_t compile_formula(const keyword_record* keywords, int32_t keyword_count,
                        const symbol_table& symbols, char* text,
                        int32_t* result_type, unit_record* units, double* constant,
                        int32_t* program_bytes, const void** program);

}  // namespace qleng
