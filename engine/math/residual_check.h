// Checks a solution of a square system against its right side.
#pragma once

#include <cstdint>

namespace qleng {

// Answers 1 (failed) when a row of a x = b misses by more than 1e-10, both
// absolutely and relative to the row's value. Every row is examined; then
// `inconsistent` is 1 when some row misses by more than 0.001 both ways (the
// system has no solution), else 0 (a failure is then a redundant system).
int32_t residual_check(double** a, const double* x, const double* b, int32_t n,
                       int32_t& inconsistent);

}  // namespace qleng
