/*
 * Checks the LU factorisation with pivoting, the solve that follows it, and the residual check
 * that compares a solution against its right side. The square helper copies nested vectors into a
 * row-pointer matrix from matrix_of_doubles and releases it with matrix_free. Each test hands
 * lu_decompose the matrix plus three caller-owned arrays of length n (pivots, scale,
 * first_column), then passes the same matrix and pivots to lu_solve, which overwrites b with the
 * solution. Because factoring rewrites the matrix in place, residual_check is always given a fresh
 * copy of the original rows.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/engine_codes.h"
#include "math/lu_decompose.h"
#include "math/residual_check.h"
#include "math/row_pointer_matrix.h"

namespace {

using namespace qleng;

struct square {
  int32_t n;
  void* handle = nullptr;
  double** a;
  // The member order matters: n and handle are declared before a, so both are set before
  // matrix_of_doubles uses them.
  explicit square(const std::vector<std::vector<double>>& rows)
      : n(static_cast<int32_t>(rows.size())), a(matrix_of_doubles(handle, n, n)) {
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) a[i][j] = rows[i][j];
    }
  }
  ~square() { matrix_free(a); }
};

TEST(LuDecompose, SolvesRandomSystemsAcrossBlocks) {
  // A fixed seed keeps the random systems the same from run to run.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int32_t n : {1, 3, 20, 100}) {
    SCOPED_TRACE(n);
    std::vector<std::vector<double>> rows(n, std::vector<double>(n));
    for (auto& row : rows) {
      for (double& v : row) v = value(rng);
    }
    // b is built as A times a known vector, so the exact solution is known beforehand and the
    // solve can be checked against it.
    std::vector<double> known(n), b(n, 0.0);
    for (double& v : known) v = value(rng);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) b[i] += rows[i][j] * known[j];
    }
    // lu_solve overwrites b, so the right side is copied first for the residual check.
    const std::vector<double> rhs = b;
    square m(rows);
    std::vector<int32_t> pivots(n);
    std::vector<double> scale(n);
    std::vector<int32_t> first_column(n);
    ASSERT_EQ(lu_decompose(m.a, n, pivots.data(), scale.data(), first_column.data()), 0);
    lu_solve(m.a, n, pivots.data(), b.data());
    for (int32_t j = 0; j < n; ++j) EXPECT_NEAR(b[j], known[j], 1e-10);

    // m.a now holds the factors, so the residual is measured against a new copy of the rows.
    square original(rows);
    int32_t inconsistent = -1;
    EXPECT_EQ(residual_check(original.a, b.data(), rhs.data(), n, inconsistent), 0);
    EXPECT_EQ(inconsistent, 0);
  }
}

TEST(LuDecompose, PivotIsJudgedByItsOwnRowsScale) {
  // Row 1 becomes the first pivot; judged by the scale of the row it replaced
  // (1e-15) this regular matrix would count as singular.
  square m({{0, 1e15}, {1, 0}});
  std::vector<int32_t> pivots(2);
  std::vector<double> scale(2);
  std::vector<int32_t> first_column(2);
  ASSERT_EQ(lu_decompose(m.a, 2, pivots.data(), scale.data(), first_column.data()), 0);
  // Column 0 holds 0 and 1, so row 1 must be the first pivot.
  EXPECT_EQ(pivots[0], 1);
  double b[2] = {2e15, 3};
  // The swapped system is x0 = 3 and 1e15 * x1 = 2e15, which gives x = (3, 2).
  lu_solve(m.a, 2, pivots.data(), b);
  EXPECT_DOUBLE_EQ(b[0], 3.0);
  EXPECT_DOUBLE_EQ(b[1], 2.0);
}

TEST(LuDecompose, RowsWithLeadingZerosSolveWhereverPivotingMovesThem) {
  // Banded like a chain's joints, with small diagonals that make later rows
  // the pivots, so rows of different first columns trade places.
  const std::vector<std::vector<double>> rows = {
      {1e-3, 2, 0, 0, 0}, {3, 1e-3, 1, 0, 0}, {0, 4, 1e-3, 2, 0}, {0, 0, 5, 1e-3, 1}, {0, 0, 0, 6, 1e-3}};
  const double known[5] = {1, -2, 3, -4, 5};
  std::vector<double> b(5, 0.0);
  for (int32_t i = 0; i < 5; ++i) {
    for (int32_t j = 0; j < 5; ++j) b[i] += rows[i][j] * known[j];
  }
  square m(rows);
  std::vector<int32_t> pivots(5), first_column(5);
  std::vector<double> scale(5);
  ASSERT_EQ(lu_decompose(m.a, 5, pivots.data(), scale.data(), first_column.data()), 0);
  // In column 0, 3 is far larger than 1e-3, so the second row is taken as the first pivot.
  EXPECT_EQ(pivots[0], 1);
  lu_solve(m.a, 5, pivots.data(), b.data());
  for (int32_t j = 0; j < 5; ++j) EXPECT_NEAR(b[j], known[j], 1e-12);
}

TEST(LuDecompose, SingularMatrices) {
  std::vector<int32_t> pivots(3);
  std::vector<double> scale(3);
  std::vector<int32_t> first_column(3);
  {
    // A zero row is found before anything is eliminated.
    square m({{1, 2, 3}, {0, 0, 0}, {4, 5, 7}});
    EXPECT_EQ(lu_decompose(m.a, 3, pivots.data(), scale.data(), first_column.data()), code_singular);
    // Unchanged entries show that the call returned before any elimination step.
    EXPECT_EQ(m.a[0][0], 1.0);
    EXPECT_EQ(m.a[2][2], 7.0);
  }
  {
    // Row 1 equals twice row 0 except for 1e-13 in its last entry. The factorisation still reports
    // this matrix as singular.
    square m({{1, 2, 3}, {2, 4, 6.0000000000001}, {1, 0, 1}});
    EXPECT_EQ(lu_decompose(m.a, 3, pivots.data(), scale.data(), first_column.data()), code_singular);
  }
}

// The return value is 1 if any row misses by more than 1e-10. inconsistent is set to 1 only when
// some miss is large, and a small early miss does not end the scan.
TEST(ResidualCheck, EveryRowIsSeenBeforeDeciding) {
  // x = (1, 1) against right sides that miss by the amounts given per row.
  const struct {
    const char* what;
    std::vector<double> b;
    int32_t failed, inconsistent;
  } cases[] = {
      {"exact", {1, 1}, 0, 0},
      {"a redundant miss", {1 + 1e-8, 1}, 1, 0},
      {"a small miss, then a large one", {1 + 1e-8, 2}, 1, 1},
      {"a large miss first", {2, 1}, 1, 1},
      {"misses below 1e-10", {1 + 1e-11, 1 - 1e-11}, 0, 0},
  };
  square identity({{1, 0}, {0, 1}});
  const double x[2] = {1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t inconsistent = -1;
    EXPECT_EQ(residual_check(identity.a, x, c.b.data(), 2, inconsistent), c.failed);
    EXPECT_EQ(inconsistent, c.inconsistent);
  }
  // A row whose value is exactly 0 measures its miss absolutely.
  square zero_row({{1, 0}, {1, -1}});
  int32_t inconsistent = -1;
  const double b[2] = {1, 0.5};
  EXPECT_EQ(residual_check(zero_row.a, x, b, 2, inconsistent), 1);
  EXPECT_EQ(inconsistent, 1);
}

}  // namespace
