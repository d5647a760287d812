// The evaluation stacks of formula programs: values (doubles and 32-bit
// handles mixed), first derivatives and second derivatives (numeric components
// only). Every push and pop is checked against the stack's bounds; a fault
// raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qleng {

inline constexpr int32_t stack_bytes = 2048;

struct stack_tops {
  std::byte* value;
  double* rate[2];  // first and second derivative
};

struct formula_stacks {
  stack_tops top;    // where the next push goes
  stack_tops floor;  // the running evaluation pops nothing below these
  stack_tops base;
  stack_tops end;
};

// The process-wide stacks.
extern formula_stacks evaluation_stacks;

// Points the stacks at three blocks of stack_bytes each (null: no stacks).
void set_evaluation_blocks(std::byte* values, std::byte* first, std::byte* second);

[[noreturn]] void stack_overflow();
[[noreturn]] void stack_underflow();

// Stack helpers for routines. The value stack holds doubles and 32-bit
// handles mixed, each at the byte where the last one ended.
template <class T>
inline void push_item(formula_stacks& s, T v) {
  if (s.end.value - s.top.value < static_cast<std::ptrdiff_t>(sizeof v)) stack_overflow();
  std::memcpy(s.top.value, &v, sizeof v);
  s.top.value += sizeof v;
}

template <class T>
inline T pop_item(formula_stacks& s) {
  T v;
  if (s.top.value - s.floor.value < static_cast<std::ptrdiff_t>(sizeof v)) stack_underflow();
  s.top.value -= sizeof v;
  std::memcpy(&v, s.top.value, sizeof v);
  return v;
}

inline void push_double(formula_stacks& s, double v) { push_item(s, v); }
inline double pop_double(formula_stacks& s) { return pop_item<double>(s); }
inline void push_handle(formula_stacks& s, int32_t h) { push_item(s, h); }
inline int32_t pop_handle(formula_stacks& s) { return pop_item<int32_t>(s); }

inline void push_rate(formula_stacks& s, int k, double v) {
  if (s.top.rate[k] == s.end.rate[k]) stack_overflow();
  *s.top.rate[k]++ = v;
}

inline double pop_rate(formula_stacks& s, int k) {
  if (s.top.rate[k] == s.floor.rate[k]) stack_underflow();
  return *--s.top.rate[k];
}

// Drops the derivatives of `operands` components and pushes `results` zeros,
// on each derivative stack up to the order.
inline void settle_rates(formula_stacks& s, int32_t order, int32_t operands, int32_t results) {
  for (int k = 0; k < order; ++k) {
    if (s.top.rate[k] - s.floor.rate[k] < operands) stack_underflow();
    s.top.rate[k] -= operands;
    if (s.end.rate[k] - s.top.rate[k] < results) stack_overflow();
    for (int i = 0; i < results; ++i) *s.top.rate[k]++ = 0.0;
  }
}

// A number with its first and second time derivative.
struct dual {
  double v = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
};

// Vectors of n components (x, y[, r]): popped last component first. The
// value and each derivative sit on stacks of their own, so a single number
// is the vector of one component.
inline void pop_duals(formula_stacks& s, int32_t order, dual* out, int n) {
  for (int i = n - 1; i >= 0; --i) out[i].v = pop_double(s);
  for (int k = 0; k < order; ++k)
    for (int i = n - 1; i >= 0; --i) (k == 0 ? out[i].d1 : out[i].d2) = pop_rate(s, k);
}

inline void push_duals(formula_stacks& s, int32_t order, const dual* in, int n) {
  for (int i = 0; i < n; ++i) push_double(s, in[i].v);
  for (int k = 0; k < order; ++k)
    for (int i = 0; i < n; ++i) push_rate(s, k, k == 0 ? in[i].d1 : in[i].d2);
}

inline dual pop_dual(formula_stacks& s, int32_t order) {
  dual a;
  pop_duals(s, order, &a, 1);
  return a;
}

inline void push_dual(formula_stacks& s, int32_t order, const dual& a) { push_duals(s, order, &a, 1); }

}  // namespace qleng
