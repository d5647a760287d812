#include "math/lu_decompose.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/engine_codes.h"
#include "base/engine_progress.h"

namespace qleng {

namespace {

constexpr double singular_pivot = 1e-13;

}  // namespace

int32_t lu_decompose(double** a, int32_t n, int32_t* pivots, double* scale, int32_t* first_column) {
  for (int32_t i = 0; i < n; ++i) {
    const double* row = a[i];
    int32_t first = 0;
    while (first < n && row[first] == 0.0) ++first;
    first_column[i] = first;
    double big = 0.0;
    for (int32_t j = first; j < n; ++j) big = std::max(big, std::fabs(row[j]));
    if (big == 0.0) return code_singular;
    scale[i] = 1.0 / big;
  }

  for (int32_t j = 0; j < n; ++j) {
    report_fraction(static_cast<double>(j) / n);
    // A row's factors left of its first non-zero entry stay 0, and so does
    // column j of U above its first non-zero entry: the sums start past both.
    int32_t top = 0;
    while (top < j && a[top][j] == 0.0) ++top;
    for (int32_t i = top; i < j; ++i) {
      double sum = a[i][j];
      for (int32_t k = std::max(first_column[i], top); k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int32_t pivot_row = j;
    for (int32_t i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int32_t k = std::max(first_column[i], top); k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      // A later row wins a tie.
      const double candidate = std::fabs(sum) * scale[i];
      if (big <= candidate) {
        big = candidate;
        pivot_row = i;
      }
    }
    // The scales travel with their rows, so that the pivot is judged by the
    // scale of its own row.
    if (pivot_row != j) {
      std::swap_ranges(a[j], a[j] + n, a[pivot_row]);
      std::swap(scale[j], scale[pivot_row]);
      std::swap(first_column[j], first_column[pivot_row]);
    }
    pivots[j] = pivot_row;
    if (std::fabs(a[j][j]) * scale[j] < singular_pivot) return code_singular;
    const double inverse = 1.0 / a[j][j];
    for (int32_t i = j + 1; i < n; ++i) a[i][j] *= inverse;
  }
  return 0;
}

void lu_solve(double** a, int32_t n, const int32_t* pivots, double* b) {
  // Forward substitution; the sums start at the first non-zero entry of b.
  int32_t first = -1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = pivots[i];
    double sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int32_t j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int32_t j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

}  // namespace qleng
