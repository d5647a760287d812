// Gaussian elimination with full or diagonal pivoting and rank detection, and
// the back substitution that follows it.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/engine_progress.h"
#include "qleng.h"

namespace qleng {

namespace {

// Divides each row and its right side by the row's largest magnitude.
void scale_rows(double** a, double* b, int32_t n, int32_t m) {
  for (int32_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (int32_t j = 0; j < m; ++j) s = std::max(s, std::fabs(a[i][j]));
    if (s > 1e-200) {
      const double f = 1.0 / s;
      for (int32_t j = 0; j < m; ++j) a[i][j] *= f;
      b[i] *= f;
    }
  }
}

struct pivot {
  int32_t row;
  int32_t column;
  double magnitude;
};

// The largest candidate from (k, k) on among the rows below `limit`: on the
// diagonal only, or over every remaining row and column. A candidate wins only
// when strictly larger.
pivot find_pivot(double** a, int32_t k, int32_t limit, int32_t m, bool diagonal) {
  pivot best{k, k, std::fabs(a[k][k])};
  if (diagonal) {
    for (int32_t r = k + 1; r < std::min(limit, m); ++r) {
      if (std::fabs(a[r][r]) > best.magnitude) best = {r, r, std::fabs(a[r][r])};
    }
    return best;
  }
  for (int32_t r = k; r < limit; ++r) {
    for (int32_t c = k; c < m; ++c) {
      if (std::fabs(a[r][c]) > best.magnitude) best = {r, c, std::fabs(a[r][c])};
    }
  }
  return best;
}

// Columns of the pivot row taken at a time when eliminating: only its
// non-zero entries change the rows below.
constexpr int32_t column_block = 256;

// Changes the sign of row r from column `from` on, and of its right side.
void negate_row(double** a, double* b, int32_t r, int32_t from, int32_t m) {
  for (int32_t j = from; j < m; ++j) a[r][j] = -a[r][j];
  b[r] = -b[r];
}

// Brings the pivot to (k, k), normalises row k and eliminates column k below.
// Each eliminated row changes sign; rather than negating whole rows, a row
// subtracts the pivot row's multiple, which leaves the entries where the
// pivot row is 0 as they were, and the parity of its eliminations is kept in
// its yet unused pivots entry (flip_unpivoted_rows restores the sign of the
// rows that stay unpivoted; the normalised pivot rows come out the same
// either way). The pivots hold an entry for each column only: rows from the
// column count on (more rows than columns) change sign as they go.
void eliminate(double** a, double* b, int32_t* pivots, int32_t n, int32_t m, int32_t k,
               const pivot& p, double tol) {
  const int32_t parity_rows = std::min(n, m);
  if (p.column != k) {
    for (int32_t i = 0; i < n; ++i) std::swap(a[i][k], a[i][p.column]);
  }
  if (p.row != k) {
    std::swap(b[k], b[p.row]);
    std::swap_ranges(a[k] + k, a[k] + m, a[p.row] + k);
    if (p.row < parity_rows) {
      std::swap(pivots[k], pivots[p.row]);
    } else if (pivots[k] != 0) {
      negate_row(a, b, p.row, k, m);
    }
  }
  pivots[k] = p.column;

  const double inverse = 1.0 / a[k][k];
  a[k][k] = 1.0;
  for (int32_t j = k + 1; j < m; ++j) a[k][j] *= inverse;
  b[k] *= inverse;

  int32_t columns[column_block];
  for (int32_t start = k + 1; start < m; start += column_block) {
    int32_t count = 0;
    for (int32_t j = start; j < std::min(m, start + column_block); ++j) {
      if (a[k][j] != 0.0) columns[count++] = j;
    }
    for (int32_t r = k + 1; r < parity_rows && count > 0; ++r) {
      const double f = a[r][k];
      if (!(std::fabs(f) > tol)) continue;
      for (int32_t c = 0; c < count; ++c) a[r][columns[c]] -= f * a[k][columns[c]];
    }
  }
  for (int32_t r = k + 1; r < n; ++r) {
    const double f = a[r][k];
    if (std::fabs(f) > tol && r < parity_rows) {
      b[r] -= f * b[k];
      pivots[r] ^= 1;
    } else if (std::fabs(f) > tol) {
      for (int32_t j = k + 1; j < m; ++j) a[r][j] = a[k][j] * f - a[r][j];
      b[r] = b[k] * f - b[r];
    }
    a[r][k] = 0.0;
  }
}

// The rows from rank on that an odd number of eliminations left with the
// opposite sign take the sign the elimination gives them.
void flip_unpivoted_rows(double** a, double* b, int32_t* pivots, int32_t n, int32_t m,
                         int32_t rank) {
  for (int32_t r = rank; r < std::min(n, m); ++r) {
    if (pivots[r] == 0) continue;
    negate_row(a, b, r, rank, m);
    pivots[r] = 0;
  }
}

// Whether the rows beyond the priority rows that lost their pivot leave a right
// side too large to be consistent. The right side is permuted for the test and
// restored when it passes.
bool priority_rows_inconsistent(double* b, const int32_t* pivots, int32_t n, int32_t m,
                                int32_t rank, int32_t first) {
  double bmax = 1e-10;
  for (int32_t i = 0; i < n; ++i) bmax = std::max(bmax, std::fabs(b[i]));
  const auto swap_entry = [&](int32_t i) {
    if (pivots[i] < n) std::swap(b[pivots[i]], b[i]);
  };
  for (int32_t i = rank - 1; i >= first; --i) swap_entry(i);
  const double bound = bmax * 1e-4 * m * 0.1;
  for (int32_t i = first; i < n; ++i) {
    if (std::fabs(b[i]) > bound) return true;
  }
  for (int32_t i = first; i < rank; ++i) swap_entry(i);
  return false;
}

}  // namespace

}  // namespace qleng

using namespace qleng;

// Engine callers reach this export too: a stop request from report_count must
// travel on to their guarded section, so no export boundary stops it here. The
// program calls it with no progress callback set, where nothing raises.
extern "C" QLENG_API int32_t gaussjfull(double** a, double* b, int32_t* pivots, int32_t rows, int32_t cols,
                                        int32_t* priority_rows, int32_t* rank,
                                        int32_t diagonal_pivoting) {
  const int32_t n = std::max(rows, 0);
  const int32_t m = std::max(cols, 0);
  const int32_t priority = std::min(*priority_rows, n);
  scale_rows(a, b, n, m);

  const double tol = m * 1e-10;
  for (int32_t i = 0; i < std::min(n, m); ++i) pivots[i] = 0;
  *rank = n;
  bool widened = false;
  int32_t deficit = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k == m) {
      *rank = k;
      break;
    }
    report_count(k, m);
    const bool limited = !widened && priority >= 1 && k < priority;
    pivot p = find_pivot(a, k, limited ? priority : n, m, diagonal_pivoting != 0);
    if (p.magnitude < tol && limited) {
      widened = true;
      deficit = priority - k;
      p = find_pivot(a, k, n, m, diagonal_pivoting != 0);
    }
    if (p.magnitude < tol) {
      *rank = k;
      break;
    }
    eliminate(a, b, pivots, n, m, k, p, tol);
  }
  flip_unpivoted_rows(a, b, pivots, n, m, *rank);

  if (*priority_rows == 0) return 0;
  if (deficit == 0) {
    *priority_rows = 0;
    return 0;
  }
  const int32_t first = priority - deficit;
  *priority_rows = deficit;
  return priority_rows_inconsistent(b, pivots, n, m, *rank, first) ? 1 : 0;
}

extern "C" QLENG_API void gaussback(double** a, double* x, double* b, int32_t* pivots,
                                    int32_t rows, int32_t cols, int32_t rank) {
  const int32_t m = std::max(cols, 0);
  const int32_t r = std::clamp(rank, 0, std::min(std::max(rows, 0), m));
  for (int32_t i = r; i < m; ++i) x[i] = 0.0;
  for (int32_t i = r - 1; i >= 0; --i) {
    double sum = b[i];
    for (int32_t j = i + 1; j < m; ++j) sum -= a[i][j] * x[j];
    x[i] = sum;
  }
  for (int32_t i = r - 1; i >= 0; --i) std::swap(x[pivots[i]], x[i]);
}
