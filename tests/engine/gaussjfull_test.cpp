#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "math/row_pointer_matrix.h"
#include "qleng.h"

namespace {

using namespace qleng;

// A system a x = b in a row-pointer matrix, kept with a copy of its
// coefficients to check solutions against.
struct system {
  int32_t rows, cols;
  void* handle = nullptr;
  double** a;
  std::vector<std::vector<double>> original;
  std::vector<double> b;
  std::vector<int32_t> pivots;

  system(const std::vector<std::vector<double>>& coefficients, std::vector<double> rhs)
      : rows(static_cast<int32_t>(coefficients.size())),
        cols(static_cast<int32_t>(coefficients[0].size())),
        a(matrix_of_doubles(handle, rows, cols)),
        original(coefficients),
        b(std::move(rhs)),
        pivots(static_cast<size_t>(cols), -1) {
    for (int32_t i = 0; i < rows; ++i) {
      for (int32_t j = 0; j < cols; ++j) a[i][j] = coefficients[i][j];
    }
  }
  ~system() { matrix_free(a); }

  struct solution {
    int32_t result, rank, priority;
    std::vector<double> x;
  };

  solution solve(int32_t priority_rows, bool diagonal = false) {
    solution s{0, rows, priority_rows, std::vector<double>(static_cast<size_t>(cols), -5.0)};
    s.result = gaussjfull(a, b.data(), pivots.data(), rows, cols, &s.priority, &s.rank,
                          diagonal ? 1 : 0);
    gaussback(a, s.x.data(), b.data(), pivots.data(), rows, cols, s.rank);
    return s;
  }

  // Largest |a x - b| over the rows of the original system.
  double residual(const std::vector<double>& x, const std::vector<double>& rhs) const {
    double worst = 0.0;
    for (int32_t i = 0; i < rows; ++i) {
      double y = 0.0;
      for (int32_t j = 0; j < cols; ++j) y += original[i][j] * x[j];
      worst = std::max(worst, std::fabs(y - rhs[i]));
    }
    return worst;
  }
};

TEST(Gaussjfull, SolvesRandomWellPosedSystems) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  // 100 unknowns put the rows in two blocks.
  for (int32_t n : {1, 2, 5, 12, 100}) {
    for (bool diagonal : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (diagonal ? " diagonal" : " full"));
      std::vector<std::vector<double>> a(n, std::vector<double>(n));
      std::vector<double> known(n), b(n, 0.0);
      for (auto& row : a) {
        for (double& v : row) v = value(rng);
      }
      // Diagonal pivoting needs a dominant diagonal to be well posed.
      if (diagonal) {
        for (int32_t i = 0; i < n; ++i) a[i][i] += 20.0 * n;
      }
      for (double& v : known) v = value(rng);
      for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) b[i] += a[i][j] * known[j];
      }
      system s(a, b);
      const auto sol = s.solve(0, diagonal);
      EXPECT_EQ(sol.result, 0);
      EXPECT_EQ(sol.rank, n);
      for (int32_t j = 0; j < n; ++j) EXPECT_NEAR(sol.x[j], known[j], 1e-9);
    }
  }
}

TEST(Gaussjfull, RankOfSingularSystems) {
  const struct {
    const char* what;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    int32_t rank;
  } cases[] = {
      {"third row the sum of the others", {{1, 2, 3}, {4, 5, 6}, {5, 7, 9}}, {6, 15, 21}, 2},
      {"all rows alike", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {3, 6, 9}, 1},
      {"a zero column", {{1, 0, 2}, {0, 0, 1}, {3, 0, 1}}, {3, 1, 4}, 2},
      {"more rows than columns", {{1, 0}, {0, 1}, {1, 1}, {2, -1}}, {2, 3, 5, 1}, 2},
      {"more columns than rows", {{1, 2, 0, 1}, {0, 1, 1, 0}}, {4, 2}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    system s(c.a, c.b);
    const auto sol = s.solve(0);
    EXPECT_EQ(sol.result, 0);
    EXPECT_EQ(sol.rank, c.rank);
    // The system is consistent: the solution with the free unknowns 0 solves it.
    EXPECT_LT(s.residual(sol.x, c.b), 1e-12);
    int zeros = 0;
    for (double v : sol.x) zeros += v == 0.0;
    EXPECT_GE(zeros, s.cols - c.rank);
  }
}

TEST(Gaussjfull, PriorityRowsDetectAnInconsistentSystem) {
  // The program passes all rows as priority rows: a dependent row whose right
  // side disagrees is reported with 1, one that agrees is not.
  const std::vector<std::vector<double>> a{{1, 1, 0}, {0, 1, 1}, {1, 2, 1}};
  {
    system s(a, {1, 2, 3});
    const auto sol = s.solve(3);
    EXPECT_EQ(sol.result, 0);
    EXPECT_EQ(sol.rank, 2);
    EXPECT_EQ(sol.priority, 1);
    EXPECT_LT(s.residual(sol.x, {1, 2, 3}), 1e-12);
  }
  {
    system s(a, {1, 2, 4});
    const auto sol = s.solve(3);
    EXPECT_EQ(sol.result, 1);
    EXPECT_EQ(sol.rank, 2);
    EXPECT_EQ(sol.priority, 1);
  }
  {
    // Full rank: no priority row lost its pivot.
    system s({{2, 0}, {0, 4}}, {2, 4});
    const auto sol = s.solve(2);
    EXPECT_EQ(sol.result, 0);
    EXPECT_EQ(sol.priority, 0);
    EXPECT_DOUBLE_EQ(sol.x[0], 1.0);
    EXPECT_DOUBLE_EQ(sol.x[1], 1.0);
  }
}

TEST(Gaussjfull, PivotSearchWidensBeyondDependentPriorityRows) {
  // Rows 0 and 1 are priority rows and dependent; row 2 supplies the pivot.
  system s({{1, 1, 0}, {2, 2, 0}, {0, 1, 1}}, {1, 2, 2});
  const auto sol = s.solve(2);
  EXPECT_EQ(sol.rank, 2);
  EXPECT_EQ(sol.priority, 1);

  // The widened search takes its pivot from column 4 of three rows: the right
  // side, three entries long, is permuted only within its own rows.
  system wide({{1, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {0, 0, 0, 1, 3}}, {1, 2, 3});
  const auto wide_sol = wide.solve(2);
  EXPECT_EQ(wide_sol.rank, 2);
  EXPECT_EQ(wide.pivots[1], 4);
  EXPECT_LT(wide.residual(wide_sol.x, {1, 2, 3}), 1e-12);
}

void stop_at_once(int32_t* stop, double*, double*, double*) { *stop = 1; }

TEST(Gaussjfull, StopRequestRaisesFromTheElimination) {
  system s({{1, 2}, {3, 4}}, {1, 1});
  set_progress_callback(stop_at_once);
  const int32_t code = guarded([&] { return s.solve(0).result; },
                               [] { return raise_error(raise_query); });
  set_progress_callback(nullptr);
  EXPECT_EQ(code, code_stopped);
}

}  // namespace
