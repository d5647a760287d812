/*
 * Drives simplex_solve through a helper that packs a maximisation program into the tableau the
 * solver reads, then unpacks the optimum and the values of the basic variables. The tests cover
 * each mix of row kinds, infeasible and unbounded results, and a tolerance that follows the scale
 * of the coefficients. They also cover tie-breaking in simplex_pivot_row, a degenerate program
 * that cycles under a plain largest-coefficient rule, and the exact arithmetic of
 * simplex_exchange. The last test sends a stop request from the progress callback; it raises a
 * failure, which guarded catches and turns into a code.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "math/row_pointer_matrix.h"
#include "math/simplex_solve.h"

namespace {

using namespace qleng;

// A program: maximise objective . x subject to rows (coefficients, kind, b)
// with x >= 0; rows listed as <= first, then >=, then =.
struct program {
  std::vector<double> objective;
  std::vector<std::vector<double>> rows;
  std::vector<double> rhs;
  // These count the rows of each kind, in order: the first m1 rows are <=, the next m2 are >=, and
  // the last m3 are =.
  int32_t m1, m2, m3;
};

struct solved {
  int32_t result;
  double optimum;
  std::vector<double> x;
};

// Builds the tableau, solves it and reads back the result. Indices are 1-based inside a matrix
// that has spare rows and columns. Row 1 holds the objective. Rows 2 to m+1 hold the right side in
// column 1 and the negated coefficients in columns 2 to n+1. scale multiplies only the constraint
// rows and their right sides, so the feasible x stays the same.
solved solve(const program& p, double scale = 1.0) {
  const int32_t n = static_cast<int32_t>(p.objective.size());
  const int32_t m = p.m1 + p.m2 + p.m3;
  void* handle = nullptr;
  double** a = matrix_of_doubles(handle, m + 3, n + 2);
  // Freed also when the solve is stopped by a raised failure.
  const std::unique_ptr<double*, void (*)(double**)> owner(a, [](double** t) { matrix_free(t); });
  zero_matrix(a, m + 3, n + 2);
  for (int32_t k = 1; k <= n; ++k) a[1][k + 1] = p.objective[k - 1];
  for (int32_t i = 1; i <= m; ++i) {
    a[i + 1][1] = p.rhs[i - 1] * scale;
    for (int32_t k = 1; k <= n; ++k) a[i + 1][k + 1] = -p.rows[i - 1][k - 1] * scale;
  }
  std::vector<int32_t> izrov(n + 1), iposv(m + 1), l1(n + 2), l2(m + 1), l3(m + 1);
  solved out{};
  simplex_solve(a, m, n, p.m1, p.m2, p.m3, out.result, izrov.data(), iposv.data(), l1.data(),
                l2.data(), l3.data());
  out.optimum = a[1][1];
  out.x.assign(n, 0.0);
  for (int32_t i = 1; i <= m; ++i) {
    // An iposv entry above n names a slack or artificial variable, which is not reported.
    // Variables outside the basis stay 0.
    if (iposv[i] <= n) out.x[iposv[i] - 1] = a[i + 1][1];
  }
  return out;
}

// Textbook program with all three row kinds: optimum 17.025 at
// x = (0, 3.325, 4.725, 0.95).
const program mixed{{1, 1, 3, -0.5},
                    {{1, 0, 2, 0}, {0, 2, 0, -7}, {0, 1, -1, 2}, {1, 1, 1, 1}},
                    {740, 0, 0.5, 9},
                    2, 1, 1};

TEST(SimplexSolve, FindsTheOptimumOfEachKindOfProgram) {
  // Maximise x + y subject to x + 2y <= 4 and 3x + y <= 6. Both rows are tight at (1.6, 1.2): 1.6
  // + 2.4 = 4 and 4.8 + 1.2 = 6, so the optimum is 2.8.
  const program only_less{{1, 1}, {{1, 2}, {3, 1}}, {4, 6}, 2, 0, 0};
  solved s = solve(only_less);
  EXPECT_EQ(s.result, simplex_optimum);
  EXPECT_NEAR(s.optimum, 2.8, 1e-12);
  EXPECT_NEAR(s.x[0], 1.6, 1e-12);
  EXPECT_NEAR(s.x[1], 1.2, 1e-12);

  s = solve(mixed);
  EXPECT_EQ(s.result, simplex_optimum);
  EXPECT_NEAR(s.optimum, 17.025, 1e-10);
  const std::vector<double> expected{0, 3.325, 4.725, 0.95};
  for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(s.x[k], expected[k], 1e-10) << k;
}

TEST(SimplexSolve, ReportsInfeasibleAndUnboundedPrograms) {
  const program cannot_meet{{1}, {{1}, {1}}, {1, 2}, 1, 1, 0};  // x <= 1, x >= 2
  EXPECT_EQ(solve(cannot_meet).result, simplex_infeasible);
  const program no_bound{{1, 0}, {{1, -1}}, {1}, 1, 0, 0};  // x1 - x2 <= 1
  EXPECT_EQ(solve(no_bound).result, simplex_unbounded);
  const program equality_too_far{{1}, {{1}, {1}}, {1, 3}, 1, 0, 1};  // x <= 1, x = 3
  EXPECT_EQ(solve(equality_too_far).result, simplex_infeasible);
}

TEST(SimplexSolve, ToleranceFollowsTheScaleOfTheCoefficients) {
  const solved plain = solve(mixed);
  // simplex_tolerance is a global that the solve sets from the tableau. Scaling every row by 1000
  // must scale the tolerance by 1000 as well, while x stays put.
  const double tolerance = simplex_tolerance;
  const solved scaled = solve(mixed, 1000.0);
  EXPECT_NEAR(simplex_tolerance, 1000.0 * tolerance, 1e-12 * simplex_tolerance);
  EXPECT_EQ(scaled.result, simplex_optimum);
  for (int32_t k = 0; k < 4; ++k) EXPECT_NEAR(scaled.x[k], plain.x[k], 1e-9) << k;
}

TEST(SimplexSolve, TiedRatiosResolveToTheSameRowInEitherOrder) {
  // Column 1 enters; rows 1 and 2 both limit it at ratio 1, and the next
  // column's ratios (0.5 against 2) choose row 1.
  void* handle = nullptr;
  double** a = matrix_of_doubles(handle, 5, 4);
  zero_matrix(a, 5, 4);
  a[2][1] = 1; a[2][2] = -1; a[2][3] = 0.5;
  a[3][1] = 2; a[3][2] = -2; a[3][3] = 4;
  // simplex_pivot_row reads the global tolerance, and no solve has set it in this test.
  simplex_tolerance = 1e-9;
  // Index 0 of each list is unused. forward and backward offer rows 1 and 2 in opposite orders, so
  // the chosen row must not depend on the order of the list.
  const int32_t forward[] = {0, 1, 2};
  const int32_t backward[] = {0, 2, 1};
  EXPECT_EQ(simplex_pivot_row(a, 2, forward, 2, 1), 1);
  EXPECT_EQ(simplex_pivot_row(a, 2, backward, 2, 1), 1);
  const int32_t none[] = {0, 1, 2};
  a[2][2] = a[3][2] = 1;  // no row limits the column
  // Positive entries in the entering column give no ratio, and 0 means that no row limits the
  // column.
  EXPECT_EQ(simplex_pivot_row(a, 2, none, 2, 1), 0);
  matrix_free(a);
}

TEST(SimplexSolve, DegenerateProgramThatCyclesUnderTheLargestCoefficientEnds) {
  // Every right side 0, so every ratio ties at 0: the largest coefficient
  // with the ratio tie-break brings the same bases round again here. The
  // program is unbounded. A stop after many pivots turns a hang into 2101.
  const program cycling{{-1, 2, -1, -2, -4, 5, 0, -4},
                        {{1, -1.0 / 2, 0, 2.0 / 3, 0, 0, 0, -4.0 / 3},
                         {4, 1.0 / 2, -2, 3, -4, -1.0 / 3, 0, 1},
                         {0, 1, 2, 0, 3.0 / 2, 0, -1, 1.0 / 3},
                         {-1.0 / 2, -4, 0, 0, 4, 2, -1.0 / 2, 1.0 / 3},
                         {-1, -2.0 / 3, 3.0 / 4, 1, 0, 3.0 / 2, -1.0 / 2, 1.0 / 2},
                         {0, 3, -4.0 / 3, -4, 0, 0, 0, 0},
                         {1, -4.0 / 3, 1.0 / 3, 1.0 / 2, 1.0 / 2, -3.0 / 4, -4.0 / 3, 0},
                         {1, 2.0 / 3, -1.0 / 3, 0, 0, 0, 0, 4},
                         {0, -1, 1.0 / 2, 1, 0, 0, 0, 0},
                         {4.0 / 3, 0, -3.0 / 4, 2, 0, -4.0 / 3, 0, 3},
                         {0, 0, 1.0 / 2, 0, -3.0 / 2, -4.0 / 3, 0, 1}},
                        std::vector<double>(11, 0.0),
                        11, 0, 0};
  // This is static so that the captureless lambda, which has to convert to a function pointer, can
  // count into it.
  static int32_t pivots;
  pivots = 0;
  // The solve is stopped after 100000 callback calls. The test expects code 0 and an unbounded
  // result, so the solve must end on its own well before that stop.
  set_progress_callback([](int32_t* stop, double*, double*, double*) { *stop = ++pivots > 100000; });
  int32_t result = -2;
  const int32_t code = guarded(
      [&] {
        result = solve(cycling).result;
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
  // The callback and any raised state are cleared before the checks, so later tests start without
  // them.
  set_progress_callback(nullptr);
  raise_error(raise_clear);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, simplex_unbounded);
}

TEST(SimplexSolve, ExchangeIsTheTextbookPivotOnEveryRow) {
  // Seven columns (not a multiple of the kernel's stride), rows with and
  // without an entry in the pivot column.
  constexpr int32_t rows = 4, columns = 7, r = 2, q = 3;
  void* handle = nullptr;
  double** a = matrix_of_doubles(handle, rows + 2, columns + 1);
  zero_matrix(a, rows + 2, columns + 1);
  for (int32_t i = 1; i <= rows + 1; ++i) {
    for (int32_t k = 1; k <= columns; ++k) a[i][k] = (i * 7 + k * 3) % 5 - 2.0 + 0.25 * k;
  }
  // Tableau rows 2 and 4 get a zero in the pivot column, so the test covers rows that the exchange
  // should leave unchanged apart from the pivot column.
  a[2][q + 1] = 0.0;
  a[4][q + 1] = 0.0;
  a[r + 1][q + 1] = -1.5;
  std::vector<std::vector<double>> expected(rows + 2, std::vector<double>(columns + 1));
  // The pivot is -1.5, so piv is -2/3. In the pivot row, the pivot cell becomes piv and every
  // other entry is multiplied by -piv. The pivot column is multiplied by piv. Each other entry
  // loses the pivot-row entry times (a[i][q+1] * piv), grouped exactly that way, because the check
  // below uses exact equality.
  const double piv = 1.0 / a[r + 1][q + 1];
  for (int32_t i = 1; i <= rows + 1; ++i) {
    for (int32_t k = 1; k <= columns; ++k) {
      if (i == r + 1) expected[i][k] = k == q + 1 ? piv : -piv * a[i][k];
      else if (k == q + 1) expected[i][k] = a[i][k] * piv;
      else expected[i][k] = a[i][k] - a[r + 1][k] * (a[i][q + 1] * piv);
    }
  }
  // Column 1 holds the right side, so the count passed here leaves it out.
  simplex_exchange(a, rows, columns - 1, r, q);
  for (int32_t i = 1; i <= rows + 1; ++i) {
    for (int32_t k = 1; k <= columns; ++k) EXPECT_EQ(a[i][k], expected[i][k]) << i << "," << k;
  }
  matrix_free(a);
}

TEST(SimplexSolve, StopRequestDuringAPivotRaises2101) {
  // This callback always asks to stop, so the first progress call inside the solve raises, and
  // guarded returns the raised code.
  set_progress_callback([](int32_t* stop, double*, double*, double*) { *stop = 1; });
  const int32_t code = guarded(
      [] {
        solve(mixed);
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
  set_progress_callback(nullptr);
  raise_error(raise_clear);
  EXPECT_EQ(code, code_stopped);
}

}  // namespace
