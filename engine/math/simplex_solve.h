// Linear programs by the two-phase simplex method on a tableau.
//
// The tableau is a row-pointer matrix indexed from 1 (row and column 0 are
// not used): rows 1 to m + 2, columns 1 to n + 1. Row 1 is the objective to
// maximise (column 1 its constant, column k + 1 the coefficient of x_k); rows
// 2 to m + 1 are the constraints, m1 of kind <=, then m2 of kind >=, then m3
// equalities, each with its right side (not negative) in column 1 and its
// negated coefficients after it; row m + 2 is working storage.
#pragma once

#include <cstdint>

namespace qleng {

enum simplex_result : int32_t {
  simplex_infeasible = -1,
  simplex_optimum = 0,
  simplex_unbounded = 1,
};

// Comparisons near zero: n x the largest |coefficient| of the constraint rows
// x 1e-7, set by every solve.
extern double simplex_tolerance;

struct simplex_choice {
  int32_t column;
  double value;
};

// The largest coefficient of a tableau row over the columns list[1..count]
// (with absolute: the largest magnitude, answered as that magnitude). The
// first listed column stands until a later one is strictly larger; an empty
// list answers column 0 and value 0.
simplex_choice simplex_max_coefficient(double** a, int32_t row, const int32_t* list,
                                       int32_t count, bool absolute);

// The least-ratio row among rows[1..count] for entering column q, or 0 when
// no row limits it. Equal ratios are told apart column by column.
int32_t simplex_pivot_row(double** a, int32_t n, const int32_t* rows, int32_t count, int32_t q);

// Pivots on constraint row r, column q over tableau rows 1 to last_row + 1
// and columns 1 to last_column + 1.
void simplex_exchange(double** a, int32_t last_row, int32_t last_column, int32_t r, int32_t q);

// Solves in place. izrov[1..n] receives the non-basic variables, iposv[1..m]
// the basic variable of each constraint row (a number above n is a slack or
// artificial variable); l1[1..n], l2[1..m] and l3[1..m] are working lists.
// Each pivot reports progress, so a stop request raises 2101.
void simplex_solve(double** a, int32_t m, int32_t n, int32_t m1, int32_t m2, int32_t m3,
                   int32_t& result, int32_t* izrov, int32_t* iposv, int32_t* l1, int32_t* l2,
                   int32_t* l3);

}  // namespace qleng
