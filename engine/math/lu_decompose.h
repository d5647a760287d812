// LU decomposition by Crout's method with implicit partial pivoting.
#pragma once

#include <cstdint>

namespace qleng {

// Replaces the n x n matrix a by its LU decomposition of a row permutation,
// recorded in pivots; scale and first_column are work storage of n doubles and
// n integers (each row's first non-zero column, so that sparse rows cost
// little). Answers 0, or 2002 for a singular matrix (also a zero row, found
// before any elimination).
int32_t lu_decompose(double** a, int32_t n, int32_t* pivots, double* scale, int32_t* first_column);

// Solves with a decomposition from lu_decompose: b becomes the solution.
void lu_solve(double** a, int32_t n, const int32_t* pivots, double* b);

}  // namespace qleng
