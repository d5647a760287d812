#include "math/band_lu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "math/row_pointer_matrix.h"

namespace qleng {

namespace {

constexpr double band_singular_pivot = 1e-13;

}  // namespace

band_lu::~band_lu() { release(); }

void band_lu::release() {
  matrix_free(rows_);
  matrix_free(neighbours_);
  rows_ = nullptr;
  neighbours_ = nullptr;
  for (int32_t** v : {&degree_, &numbered_, &position_, &pivots_, &pattern_end_, &row_end_, &upper_count_}) {
    free_block(*v);
    *v = nullptr;
  }
  for (double** v : {&scale_, &work_}) {
    free_block(*v);
    *v = nullptr;
  }
  capacity_ = n_ = half_width_ = 0;
}

void band_lu::reserve(int32_t n) {
  if (capacity_ >= n) return;
  release();
  guarded_pass_on(
      [&] {
        void* handle = nullptr;
        rows_ = matrix_of_doubles(handle, n, n);
        neighbours_ = matrix_alloc<int32_t>(handle, n, n);
        for (int32_t** v : {&degree_, &numbered_, &position_, &pivots_, &pattern_end_, &row_end_, &upper_count_}) {
          *v = vector_of_longs(handle, n);
        }
        for (double** v : {&scale_, &work_}) *v = vector_of_doubles(handle, n);
        capacity_ = n;
      },
      [&] { release(); });
}

// Ordering.

void band_lu::begin_pattern(int32_t n) {
  n_ = n;
  given_width_ = 0;
  overflow_ = false;
  for (int32_t i = 0; i < n_; ++i) degree_[i] = 0;
}

void band_lu::couple(int32_t i, int32_t j) {
  if (degree_[i] == capacity_ || degree_[j] == capacity_) {
    overflow_ = true;
    return;
  }
  neighbours_[i][degree_[i]++] = j;
  neighbours_[j][degree_[j]++] = i;
  given_width_ = std::max(given_width_, std::abs(i - j));
}

int32_t band_lu::numbering_width() const {
  int32_t width = 0;
  for (int32_t i = 0; i < n_; ++i) {
    for (int32_t k = 0; k < degree_[i]; ++k) {
      width = std::max(width, std::abs(position_[i] - position_[neighbours_[i][k]]));
    }
  }
  return width;
}

// Breadth first from a row of least degree, each row's new neighbours taken
// in increasing degree, once per connected part; then reversed.
void band_lu::reverse_cuthill_mckee() {
  for (int32_t i = 0; i < n_; ++i) position_[i] = -1;
  int32_t numbered = 0;
  while (numbered < n_) {
    int32_t start = -1;
    for (int32_t i = 0; i < n_; ++i) {
      if (position_[i] < 0 && (start < 0 || degree_[i] < degree_[start])) start = i;
    }
    numbered_[numbered] = start;
    position_[start] = numbered++;
    for (int32_t head = numbered - 1; head < numbered; ++head) {
      const int32_t row = numbered_[head];
      const int32_t first_new = numbered;
      for (int32_t k = 0; k < degree_[row]; ++k) {
        const int32_t next = neighbours_[row][k];
        if (position_[next] >= 0) continue;
        position_[next] = numbered;
        numbered_[numbered++] = next;
      }
      // In place by insertion (the lists are short), ties in order found.
      for (int32_t p = first_new + 1; p < numbered; ++p) {
        const int32_t moving = numbered_[p];
        int32_t q = p;
        for (; q > first_new && degree_[numbered_[q - 1]] > degree_[moving]; --q) numbered_[q] = numbered_[q - 1];
        numbered_[q] = moving;
      }
      for (int32_t p = first_new; p < numbered; ++p) position_[numbered_[p]] = p;
    }
  }
  std::reverse(numbered_, numbered_ + n_);
  for (int32_t p = 0; p < n_; ++p) position_[numbered_[p]] = p;
}

bool band_lu::order() {
  if (overflow_) return false;
  half_width_ = given_width_;
  // A row of d neighbours lies at least (d + 1) / 2 from one of them in any
  // numbering: a given numbering that narrow stands, and so does one that
  // the renumbering does not narrow.
  int32_t most = 0;
  for (int32_t i = 0; i < n_; ++i) most = std::max(most, degree_[i]);
  renumbered_ = false;
  if (half_width_ > (most + 1) / 2) {
    reverse_cuthill_mckee();
    const int32_t width = numbering_width();
    renumbered_ = width < half_width_;
    if (renumbered_) half_width_ = width;
  }
  if (!renumbered_) {
    for (int32_t i = 0; i < n_; ++i) numbered_[i] = position_[i] = i;
  }
  // Each row's neighbours right of the diagonal go first.
  for (int32_t i = 0; i < n_; ++i) {
    int32_t* list = neighbours_[numbered_[i]];
    int32_t end = i, upper = 0;
    for (int32_t k = 0; k < degree_[numbered_[i]]; ++k) {
      const int32_t at = position_[list[k]];
      end = std::max(end, at);
      if (at > i) std::swap(list[k], list[upper++]);
    }
    pattern_end_[i] = end;
    upper_count_[i] = upper;
  }
  return 4 * half_width_ + 1 <= capacity_;
}

// Elimination.

int32_t band_lu::decompose(double* const* a, bool symmetric) {
  exchanged_ = false;
  if (symmetric) {
    if (!take_rows(a, false)) return code_singular;
    if (eliminate_symmetric()) return 0;
  }
  exchanged_ = true;
  if (!take_rows(a, true)) return code_singular;
  return eliminate() ? 0 : code_singular;
}

bool band_lu::take_rows(double* const* a, bool lower) {
  const int32_t n = n_, b = half_width_;
  const int32_t* position = position_;
  double* scale = scale_;
  // Each row's largest magnitude collects in scale until it is inverted. A
  // symmetric a's entries left of the diagonal are those above it: each of
  // those is read once, for both of its rows.
  for (int32_t i = 0; i < n; ++i) scale[i] = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    // The factors past 3 b are written before they are read, and without
    // exchanges the row is read from its diagonal to b past it only.
    double* row = rows_[i];
    for (int32_t c = lower ? 0 : b; c <= (lower ? 3 * b : 2 * b); ++c) row[c] = 0.0;
    const int32_t v = numbered_[i];
    const double* source = a[v];
    const int32_t* columns = neighbours_[v];
    row[b] = source[v];
    double big = std::max(scale[i], std::fabs(source[v]));
    const int32_t count = lower ? degree_[v] : upper_count_[i];
    for (int32_t k = 0; k < count; ++k) {
      const int32_t at = position[columns[k]];
      const double value = source[columns[k]], size = std::fabs(value);
      row[b + at - i] = value;
      big = std::max(big, size);
      if (!lower) scale[at] = std::max(scale[at], size);
    }
    if (big == 0.0) return false;
    scale[i] = 1.0 / big;
    row_end_[i] = pattern_end_[i];
  }
  return true;
}

// Past its end a row holds zeros: the updates from a pivot row stop at that
// row's end, and the rows they reach end there too.
bool band_lu::eliminate() {
  const int32_t b = half_width_;
  for (int32_t j = 0; j < n_; ++j) {
    const int32_t last_row = std::min(n_ - 1, j + b);
    double big = 0.0;
    int32_t pivot_row = j;
    for (int32_t i = j; i <= last_row; ++i) {
      // A later row wins a tie.
      const double candidate = std::fabs(entry(i, j)) * scale_[i];
      if (big <= candidate) {
        big = candidate;
        pivot_row = i;
      }
    }
    if (pivot_row != j) {
      const int32_t last_column = std::max(row_end_[j], row_end_[pivot_row]);
      for (int32_t c = j; c <= last_column; ++c) std::swap(entry(j, c), entry(pivot_row, c));
      std::swap(scale_[j], scale_[pivot_row]);
      std::swap(row_end_[j], row_end_[pivot_row]);
    }
    pivots_[j] = pivot_row;
    if (std::fabs(entry(j, j)) * scale_[j] < band_singular_pivot) return false;
    const double inverse = 1.0 / entry(j, j);
    // Column j + t of row j is pivot[t], of row j + r row[t].
    const double* pivot = rows_[j] + b;
    const int32_t end = row_end_[j], count = end - j;
    for (int32_t r = 1; r <= last_row - j; ++r) {
      double* row = rows_[j + r] + b - r;
      const double m = row[0] * inverse;
      factor(j, r) = m;
      row[0] = 0.0;
      if (m == 0.0) continue;
      for (int32_t c = 1; c <= count; ++c) row[c] -= m * pivot[c];
      row_end_[j + r] = std::max(row_end_[j + r], end);
    }
  }
  return true;
}

// Row j + r's entry in column j is row j's in column j + r: the factor comes
// from the pivot row, and only the rows' parts from their diagonal on are
// kept. Without exchanges the rows end within one half-width, and column j
// of the factors where row j ends.
bool band_lu::eliminate_symmetric() {
  // Locals, so that the stores into the rows' ends need not be read as
  // stores into the members.
  const int32_t n = n_, b = half_width_;
  double* const* rows = rows_;
  int32_t* row_end = row_end_;
  int32_t* pivots = pivots_;
  for (int32_t j = 0; j < n; ++j) {
    pivots[j] = j;
    // Column j + t of row j is pivot[t], of row j + r row[t].
    const double* pivot = rows[j] + b;
    double* factors = rows[j] + 3 * b;
    if (!(pivot[0] * scale_[j] >= band_singular_pivot)) return false;
    const double inverse = 1.0 / pivot[0];
    const int32_t end = row_end[j], count = end - j;
    for (int32_t r = 1; r <= count; ++r) {
      const double m = pivot[r] * inverse;
      factors[r] = m;
      if (m == 0.0) continue;
      double* row = rows[j + r] + b - r;
      for (int32_t c = r; c <= count; ++c) row[c] -= m * pivot[c];
      row_end[j + r] = std::max(row_end[j + r], end);
    }
  }
  return true;
}

void band_lu::solve(double* rhs) const {
  const int32_t n = n_, b = half_width_;
  const int32_t* row_end = row_end_;
  // In the given numbering b is solved in place.
  double* x = renumbered_ ? work_ : rhs;
  if (renumbered_) {
    for (int32_t i = 0; i < n; ++i) x[i] = rhs[numbered_[i]];
  }
  for (int32_t j = 0; j < n; ++j) {
    if (exchanged_) std::swap(x[j], x[pivots_[j]]);
    const double y = x[j];
    if (y == 0.0) continue;
    const double* factors = rows_[j] + 3 * b;
    const int32_t count = (exchanged_ ? std::min(n - 1, j + b) : row_end[j]) - j;
    for (int32_t r = 1; r <= count; ++r) x[j + r] -= factors[r] * y;
  }
  for (int32_t i = n - 1; i >= 0; --i) {
    const double* upper = rows_[i] + b;  // upper[t]: column i + t
    const double* right = x + i;
    double sum = x[i];
    for (int32_t t = 1; t <= row_end[i] - i; ++t) sum -= upper[t] * right[t];
    x[i] = sum / upper[0];
  }
  if (renumbered_) {
    for (int32_t i = 0; i < n; ++i) rhs[numbered_[i]] = x[i];
  }
}

}  // namespace qleng
