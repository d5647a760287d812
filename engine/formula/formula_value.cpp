/*
 * Keeps a formula's text inline up to 20 bytes or in a block, compiles it into a program block
 * that also holds the decoded steps, and runs those steps on demand. set_value lays an offset over
 * the program's result, so later evaluations move on from the value that was set.
 */
#include "formula/formula_value.h"

#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_memory.h"
#include "formula/compile_formula.h"
#include "formula/formula_system.h"
#include "formula/run_program.h"

namespace qleng {

namespace {

// A program's block holds its bytes, then, from the next multiple of 8, the
// count of its decoded steps (-1: the program does not decode) and from 8
// bytes further the steps.
std::size_t steps_offset(int32_t length) {
  // Rounds up to a multiple of 8: a length of 13 gives 16, so the count sits at 16 and the steps
  // start at 24.
  return (static_cast<std::size_t>(length) + 7) & ~std::size_t{7};
}

void run_block(const void* block, int32_t length, int32_t order, double result[3]) {
  // The steps passed to run_steps are the ones copy_program placed 8 bytes past the count.
  const auto* at = static_cast<const std::byte*>(block) + steps_offset(length);
  int32_t count;
  std::memcpy(&count, at, 4);
  run_steps(count, reinterpret_cast<const program_step*>(at + 8), formula_value_callbacks(), 0,
            order, result);
}

}  // namespace

formula_value::~formula_value() { clear(); }

void formula_value::clear() {
  if (text_block_) free_block(text_block_);
  if (program_) free_block(program_);
  text_block_ = nullptr;
  program_ = nullptr;
  program_length_ = 0;
  inline_text_[0] = '\0';
  compiled_ = 0;
  is_formula_ = 0;
  offset_flag_ = 0;
}

int32_t formula_value::set_text(const char* text) {
  clear();
  // bytes counts the terminator, so a 19-character text still fits the 20-byte inline array.
  std::size_t bytes = std::strlen(text) + 1;
  if (bytes > inline_text_bytes) {
    text_block_ = static_cast<char*>(alloc_block(bytes));
    std::memcpy(text_block_, text, bytes);
  } else {
    std::memcpy(inline_text_, text, bytes);
  }
  is_formula_ = 1;
  return 0;
}

int32_t formula_value::compile(const keyword_record* keywords, int32_t keyword_count,
                               const symbol_table& symbols) {
  if (!is_formula_ || compiled_) return 0;
  // The mark is set before compiling, so a text that fails is not compiled again.
  compiled_ = 1;
  int32_t type = type_none, bytes = 0;
  unit_record units;
  double constant = 0.0;
  const void* code = nullptr;
  char* text = text_block_ ? text_block_ : inline_text_;
  int32_t rc =
      compile_formula(keywords, keyword_count, symbols, text, &type, &units, &constant, &bytes, &code);
  if (rc != 0) return rc;
  if (type != type_scalar) return code_formula_syntax;
  // No program means the text reduced to a constant; set_constant then clears the formula state.
  if (!code) {
    set_constant(constant);
    return 0;
  }
  return copy_program(code, bytes);
}

void formula_value::run(int32_t order) {
  // The flag keeps evaluate and set_value from starting this program again while it runs.
  evaluating_ = 1;
  double result[3] = {value_, rate_, accel_};
  run_block(program_, program_length_, order, result);
  value_ = result[0] + (offset_flag_ ? offset_ : 0.0);
  rate_ = result[1];
  accel_ = result[2];
  evaluating_ = 0;
}

void formula_value::value_and_rate(double* value, double* rate) {
  evaluate(1);
  *value = value_;
  *rate = rate_;
}

void formula_value::value_rate_accel(double* value, double* rate, double* accel) {
  evaluate(2);
  *value = value_;
  *rate = rate_;
  *accel = accel_;
}

void formula_value::set_value(double v) {
  if (is_formula_) {
    // own holds the stored value minus its offset, refreshed by an order-0 run when a program
    // exists and is not running; the new offset makes the value read v. Example: own 3 and v 5
    // give an offset of 2.
    double own[3] = {value_ - (offset_flag_ ? offset_ : 0.0), 0.0, 0.0};
    if (program_ && !evaluating_)
      run_block(program_, program_length_, 0, own);
    offset_ = v - own[0];
  }
  value_ = v;
  offset_flag_ = 1;
}

int32_t formula_value::copy_program(const void* block, int32_t length) {
  if (program_) free_block(program_);
  program_ = nullptr;
  program_length_ = 0;
  if (length > 0) {
    program_step decoded[max_program_steps];
    const int32_t count = decode_program(length, block, decoded);
    // A positive count stores count + 1 steps from the decoded array; a count of 0 or below stores
    // none.
    const std::size_t step_bytes =
        sizeof(program_step) * static_cast<std::size_t>(count > 0 ? count + 1 : 0);
    program_ = alloc_block(steps_offset(length) + 8 + step_bytes);
    auto* at = static_cast<std::byte*>(program_);
    std::memcpy(at, block, static_cast<std::size_t>(length));
    std::memcpy(at + steps_offset(length), &count, 4);
    if (step_bytes) std::memcpy(at + steps_offset(length) + 8, decoded, step_bytes);
    program_length_ = length;
  }
  return 0;
}

}  // namespace qleng
