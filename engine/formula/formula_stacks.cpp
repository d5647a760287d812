/*
 * Points the process-wide evaluation stacks at three blocks and supplies the raises that the
 * header's bounds checks call.
 */
#include "formula/formula_stacks.h"

#include "base/engine_codes.h"
#include "base/engine_error.h"

namespace qleng {

formula_stacks evaluation_stacks{};

void set_evaluation_blocks(std::byte* values, std::byte* first, std::byte* second) {
  formula_stacks& s = evaluation_stacks;
  auto* d1 = reinterpret_cast<double*>(first);
  auto* d2 = reinterpret_cast<double*>(second);
  s.base = {values, {d1, d2}};
  // Each derivative block holds stack_bytes / 8 doubles (256 for 2048 bytes); a null value block
  // makes end equal base, so any push overflows at once.
  if (values)
    s.end = {values + stack_bytes, {d1 + stack_bytes / 8, d2 + stack_bytes / 8}};
  else
    s.end = s.base;
  s.top = s.base;
  s.floor = s.base;
}

void stack_overflow() { raise_error(code_out_of_memory); __builtin_unreachable(); }

void stack_underflow() { raise_error(code_formula_syntax); __builtin_unreachable(); }

}  // namespace qleng
