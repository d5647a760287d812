#pragma once
// Builds a Program instruction by instruction for the parser: constants and
// names pooled, procedures opened and closed, forward jumps patched, and the
// start of every statement recorded.
#include <map>
#include <string>

#include "basic_program.h"

namespace basic {

class CodeBuilder {
 public:
  int32_t line = 1;  // source line given to the instructions emitted next

  int32_t emit(Op op, int32_t a = 0, int32_t b = 0, int32_t c = 0);
  int32_t here() const { return int32_t(program_.code.size()); }
  Instr& at(int32_t k) { return program_.code[size_t(k)]; }
  // Puts an instruction before the one at `at`, on the current line; the
  // code after it holds no jump (an expression's).
  void insert(int32_t at, Op op, int32_t a);
  // Points the jump operand of the instruction at `at` to `target`.
  void patch(int32_t at, int32_t target);
  void statement();
  // Turns a reference just pushed into the value it names.
  void refToValue();
  void setInit(int32_t proc) { program_.init = proc; }

  int32_t constant(const Value& v);
  int32_t name(const std::string& text);

  // Opens a procedure; its slots are the result, the parameters, then locals.
  int32_t beginProcedure(Procedure proc);
  int32_t addLocal(VType type);
  void endProcedure();
  Procedure& current() { return program_.procs[size_t(current_)]; }
  bool inProcedure() const { return current_ >= 0; }
  int32_t addGlobal(VType type);

  Program take() { return std::move(program_); }
  const Program& program() const { return program_; }

 private:
  Program program_;
  int32_t current_ = -1;
  std::map<std::string, int32_t> names_, constants_;
};

}  // namespace basic
