// A numeric parameter that is either a constant or a formula with its compiled
// program, evaluated with its first and second time derivative on demand.
#pragma once

#include <cstdint>

#include "base/engine_object.h"
#include "formula/symbol_table.h"

namespace qleng {

class formula_value : public engine_object {
public:
  formula_value() = default;
  ~formula_value() override;

  // Inline, as bodies and contacts set and read constants at every step: a
  // value that holds no formula only stores. Only a formula holds a text or a
  // compiled mark (set_text marks it one), and a program besides only through
  // copy_program.
  void set_constant(double value) {
    if (is_formula_ || program_) clear();
    offset_flag_ = 0;
    value_ = value;
    rate_ = 0.0;
    accel_ = 0.0;
  }
  // Frees the text and the program; the stored value stays.
  void clear();
  // Stores a formula text (to be compiled); answers 0.
  int32_t set_text(const char* text);
  // Compiles the text once; answers 0 or the compiler's code, 1180 for a
  // result that is not a scalar. A constant text makes the value a constant.
  int32_t compile(const keyword_record* keywords, int32_t keyword_count,
                  const symbol_table& symbols);
  // Runs the program for the order (0, 1 or 2) with the formula system's
  // current callback table; a constant, or a value whose program is already
  // running, keeps its stored value.
  void evaluate(int32_t order) {
    if (is_formula_ && program_ && !evaluating_) run(order);
  }
  double value() { evaluate(0); return value_; }
  void value_and_rate(double* value, double* rate);
  void value_rate_accel(double* value, double* rate, double* accel);
  // Makes the value read v now: a constant becomes v; a formula keeps
  // following its own changes from v on.
  void set_value(double v);
  int32_t copy_program(const void* block, int32_t length);

  bool is_formula() const { return is_formula_ != 0; }
  bool compiled() const { return compiled_ != 0; }
  const char* text() const { return text_block_ ? text_block_ : inline_text_; }
  const void* program() const { return program_; }
  int32_t program_length() const { return program_length_; }
  double stored_value() const { return value_; }
  double stored_rate() const { return rate_; }
  double stored_accel() const { return accel_; }

private:
  static constexpr int32_t inline_text_bytes = 20;

  // Runs the program (evaluate has settled that there is one to run).
  void run(int32_t order);

  int32_t is_formula_ = 0;
  int32_t evaluating_ = 0;
  int32_t compiled_ = 0;
  double value_ = 0.0;
  double rate_ = 0.0;
  double accel_ = 0.0;
  char* text_block_ = nullptr;
  char inline_text_[inline_text_bytes] = {};
  void* program_ = nullptr;
  int32_t program_length_ = 0;
  int32_t offset_flag_ = 0;
  double offset_ = 0.0;
};

}  // namespace qleng
