#include "math/simplex_solve.h"

#include <cmath>
#include <utility>

#include "base/engine_progress.h"

namespace qleng {

double simplex_tolerance = 0.0;

simplex_choice simplex_max_coefficient(double** a, int32_t row, const int32_t* list,
                                       int32_t count, bool absolute) {
  if (count <= 0) return {0, 0.0};
  auto measure = [&](int32_t column) {
    const double v = a[row][column + 1];
    return absolute ? std::fabs(v) : v;
  };
  simplex_choice best{list[1], measure(list[1])};
  for (int32_t k = 2; k <= count; ++k) {
    const double v = measure(list[k]);
    if (v > best.value) best = {list[k], v};
  }
  return best;
}

namespace {

double ratio(double** a, int32_t i, int32_t column, int32_t q) {
  return -a[i + 1][column] / a[i + 1][q + 1];
}

// Whether challenger row i beats row best on an exact tie of their ratios:
// the first column whose ratios differ decides.
bool wins_tie(double** a, int32_t n, int32_t best, int32_t i, int32_t q) {
  for (int32_t k = 1; k <= n; ++k) {
    const double held = ratio(a, best, k + 1, q);
    const double challenger = ratio(a, i, k + 1, q);
    if (challenger != held) return challenger < held;
  }
  return false;
}

}  // namespace

int32_t simplex_pivot_row(double** a, int32_t n, const int32_t* rows, int32_t count, int32_t q) {
  int32_t best = 0;
  double best_ratio = 0.0;
  for (int32_t j = 1; j <= count; ++j) {
    const int32_t i = rows[j];
    if (!(a[i + 1][q + 1] < -simplex_tolerance)) continue;
    const double r = ratio(a, i, 1, q);
    if (best == 0 || r < best_ratio || (r == best_ratio && wins_tie(a, n, best, i, q))) {
      best = i;
      best_ratio = r;
    }
  }
  return best;
}

namespace {

// row -= pivot_row x factor over columns 1 to last, four at a time so that
// the compiler pairs them into vector operations. Products and differences
// stay separate (no fused multiply-add), so every instruction set gives the
// same results.
[[gnu::always_inline]] inline void subtract_scaled(double* __restrict row,
                                                   const double* __restrict pivot_row,
                                                   double factor, int32_t last) {
  int32_t k = 1;
  for (; k + 3 <= last; k += 4) {
    row[k] -= pivot_row[k] * factor;
    row[k + 1] -= pivot_row[k + 1] * factor;
    row[k + 2] -= pivot_row[k + 2] * factor;
    row[k + 3] -= pivot_row[k + 3] * factor;
  }
  for (; k <= last; ++k) row[k] -= pivot_row[k] * factor;
}

[[gnu::always_inline]] inline void exchange(double** a, int32_t last_row, int32_t last_column,
                                            int32_t r, int32_t q) {
  double* const pivot_row = a[r + 1];
  const int32_t pc = q + 1, last = last_column + 1;
  const double piv = 1.0 / pivot_row[pc];
  for (int32_t ii = 1; ii <= last_row + 1; ++ii) {
    if (ii == r + 1) continue;
    double* const row = a[ii];
    const double factor = row[pc] * piv;
    // A row without the pivot column keeps its entries; the whole-row update
    // also writes the pivot column, which then takes its new value.
    if (factor != 0.0) subtract_scaled(row, pivot_row, factor, last);
    row[pc] = factor;
  }
  for (int32_t k = 1; k <= last; ++k) pivot_row[k] *= -piv;
  pivot_row[pc] = piv;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void exchange_avx2(double** a, int32_t last_row, int32_t last_column,
                                           int32_t r, int32_t q) {
  exchange(a, last_row, last_column, r, q);
}

bool cpu_has_avx2() {
  __builtin_cpu_init();  // also when called before the library's own constructors
  return __builtin_cpu_supports("avx2");
}

const bool has_avx2 = cpu_has_avx2();
#endif

}  // namespace

void simplex_exchange(double** a, int32_t last_row, int32_t last_column, int32_t r, int32_t q) {
#if defined(__x86_64__)
  if (has_avx2) {
    exchange_avx2(a, last_row, last_column, r, q);
    return;
  }
#endif
  exchange(a, last_row, last_column, r, q);
}

namespace {

struct tableau_run {
  double** a;
  int32_t m, n, m1, m2, m3;
  int32_t* izrov;
  int32_t* iposv;
  int32_t* l1;
  int32_t* l2;
  int32_t* l3;
  int32_t columns;  // entries of l1 still candidates
  int32_t pivots = 0;  // of the phase in progress

  // Dantzig's rule can cycle on a degenerate program, the same bases coming
  // round again without end. After cycle_guard pivots a phase chooses by
  // Bland's rule instead, which does not cycle: the eligible column of the
  // smallest variable number enters, and of the rows of least ratio the one
  // whose basic variable has the smallest number leaves. After twice as
  // many pivots the phase ends: phase 1 as infeasible, phase 2 with the
  // feasible basis at hand.
  int32_t cycle_guard() const { return 10 * (m + n); }
  bool by_bland() const { return pivots >= cycle_guard(); }
  bool out_of_pivots() const { return pivots >= 2 * cycle_guard(); }

  // The entering column by the objective in row; a value at or below
  // threshold means that no column is eligible.
  simplex_choice entering(int32_t row, double threshold) const {
    const simplex_choice largest = simplex_max_coefficient(a, row, l1, columns, false);
    if (!by_bland() || largest.value <= threshold) return largest;
    simplex_choice first{0, 0.0};
    for (int32_t k = 1; k <= columns; ++k) {
      const int32_t q = l1[k];
      const double v = a[row][q + 1];
      if (v > threshold && (first.column == 0 || izrov[q] < izrov[first.column])) first = {q, v};
    }
    return first;
  }

  int32_t leaving(int32_t q) const {
    if (!by_bland()) return simplex_pivot_row(a, n, l2, m, q);
    int32_t best = 0;
    double best_ratio = 0.0;
    for (int32_t j = 1; j <= m; ++j) {
      const int32_t i = l2[j];
      if (!(a[i + 1][q + 1] < -simplex_tolerance)) continue;
      const double r = ratio(a, i, 1, q);
      if (best == 0 || r < best_ratio || (r == best_ratio && iposv[i] < iposv[best])) {
        best = i;
        best_ratio = r;
      }
    }
    return best;
  }

  void set_tolerance() {
    double largest = 0.0;
    for (int32_t i = 2; i <= m + 1; ++i) {
      for (int32_t k = 2; k <= n + 1; ++k) {
        // As fmax: a NaN coefficient leaves the largest as it is.
        const double v = std::fabs(a[i][k]);
        if (v > largest) largest = v;
      }
    }
    simplex_tolerance = n * largest * 1e-7;
  }

  void negate_column(int32_t q) {
    for (int32_t i = 1; i <= m + 2; ++i) a[i][q + 1] = -a[i][q + 1];
  }

  void drop_candidate(int32_t q) {
    int32_t k = 1;
    while (k <= columns && l1[k] != q) ++k;
    for (--columns; k <= columns; ++k) l1[k] = l1[k + 1];
  }

  // A phase-1 pivot, then the bookkeeping for an artificial variable leaving.
  void phase1_pivot(int32_t r, int32_t q) {
    simplex_exchange(a, m + 1, n, r, q);
    const int32_t v = iposv[r];
    if (v > m1 + m2 + n) {
      drop_candidate(q);
      a[m + 2][q + 1] += 1.0;
      negate_column(q);
    } else if (v > m1 + n && l3[v - m1 - n] == 1) {
      l3[v - m1 - n] = 0;
      a[m + 2][q + 1] += 1.0;
      negate_column(q);
    }
    std::swap(izrov[q], iposv[r]);
    ++pivots;
    report_fraction(0.5);
  }

  // An equality row whose artificial variable is still basic, pivoted out on
  // its largest coefficient; false when there is none to pivot.
  bool pivot_out_artificial() {
    for (int32_t r = m1 + m2 + 1; r <= m; ++r) {
      if (iposv[r] != r + n) continue;
      const simplex_choice c = simplex_max_coefficient(a, r + 1, l1, columns, true);
      if (c.value > 0.0) {
        phase1_pivot(r, c.column);
        return true;
      }
    }
    return false;
  }

  // Drives the artificial variables out; false when the program is infeasible.
  bool phase1() {
    for (int32_t k = 1; k <= n + 1; ++k) {
      double sum = 0.0;
      for (int32_t i = m1 + 1; i <= m; ++i) sum += a[i + 1][k];
      a[m + 2][k] = -sum;
    }
    for (;;) {
      if (out_of_pivots()) return false;
      const simplex_choice c = entering(m + 2, simplex_tolerance);
      const double aux = a[m + 2][1];
      if (c.value <= simplex_tolerance && aux < -simplex_tolerance) return false;
      if (c.value <= simplex_tolerance && aux <= simplex_tolerance) {
        if (pivot_out_artificial()) continue;
        for (int32_t r = m1 + 1; r <= m1 + m2; ++r) {
          if (l3[r - m1] != 1) continue;
          for (int32_t k = 1; k <= n + 1; ++k) a[r + 1][k] = -a[r + 1][k];
        }
        return true;
      }
      const int32_t r = leaving(c.column);
      if (r == 0) return false;
      phase1_pivot(r, c.column);
    }
  }

  int32_t phase2() {
    pivots = 0;
    for (;;) {
      const simplex_choice c = entering(1, 0.0);
      if (c.value <= 0.0 || out_of_pivots()) return simplex_optimum;
      const int32_t r = leaving(c.column);
      if (r == 0) return simplex_unbounded;
      simplex_exchange(a, m, n, r, c.column);
      std::swap(izrov[c.column], iposv[r]);
      ++pivots;
      report_fraction(0.5);
    }
  }
};

}  // namespace

void simplex_solve(double** a, int32_t m, int32_t n, int32_t m1, int32_t m2, int32_t m3,
                   int32_t& result, int32_t* izrov, int32_t* iposv, int32_t* l1, int32_t* l2,
                   int32_t* l3) {
  tableau_run run{a, m, n, m1, m2, m3, izrov, iposv, l1, l2, l3, n};
  run.set_tolerance();
  for (int32_t k = 1; k <= n; ++k) izrov[k] = l1[k] = k;
  for (int32_t i = 1; i <= m; ++i) {
    l2[i] = i;
    iposv[i] = n + i;
  }
  for (int32_t i = 1; i <= m2; ++i) l3[i] = 1;
  if (m2 + m3 != 0 && !run.phase1()) {
    result = simplex_infeasible;
    return;
  }
  result = run.phase2();
}

}  // namespace qleng
