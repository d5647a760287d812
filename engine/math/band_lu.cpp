#include "math/band_lu.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "math/row_pointer_matrix.h"

namespace qleng {

namespace {

constexpr double band_singular_pivot = 1e-13;

// Two doubles that go through each step together, each lane doing the
// arithmetic a scalar would (the same results).
using lanes = double __attribute__((vector_size(16)));
using lane_bits = uint64_t __attribute__((vector_size(16)));

lanes load_lanes(const double* from) {
  lanes v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
void store_lanes(double* to, lanes v) { std::memcpy(to, &v, sizeof v); }
lanes both_lanes(double v) { return lanes{v, v}; }
lanes swapped_lanes(lanes v) { return __builtin_shufflevector(v, v, 1, 0); }
// The first lanes of u and v, and their second.
lanes low_lanes(lanes u, lanes v) { return __builtin_shufflevector(u, v, 0, 2); }
lanes high_lanes(lanes u, lanes v) { return __builtin_shufflevector(u, v, 1, 3); }
lanes magnitude(lanes v) {
  return std::bit_cast<lanes>(std::bit_cast<lane_bits>(v) & lane_bits{~0ULL >> 1, ~0ULL >> 1});
}
// std::max in each lane: a NaN v is passed over.
lanes larger(lanes largest, lanes v) { return largest < v ? v : largest; }

}  // namespace

band_lu::~band_lu() { release(); }

void band_lu::release() {
  matrix_free(storage_);
  matrix_free(neighbours_);
  matrix_free(upper_storage_);
  free_block(rows_);
  free_block(upper_columns_);
  storage_ = rows_ = nullptr;
  neighbours_ = upper_storage_ = upper_columns_ = nullptr;
  for (int32_t** v : {&degree_, &numbered_, &position_, &pivots_, &pattern_end_, &row_end_}) {
    free_block(*v);
    *v = nullptr;
  }
  for (double** v : {&scale_, &work_, &inverse_pivot_, &diagonal_}) {
    free_block(*v);
    *v = nullptr;
  }
  std::vector<double>().swap(couplings_);
  capacity_ = n_ = half_width_ = 0;
}

void band_lu::reserve(int32_t n) {
  if (capacity_ >= n) return;
  release();
  guarded_pass_on(
      [&] {
        void* handle = nullptr;
        storage_ = matrix_of_doubles(handle, n, n);
        // Pointers count at their 32-bit size.
        rows_ = static_cast<double**>(alloc_elements(n, sizeof(double*), 4));
        neighbours_ = matrix_alloc<int32_t>(handle, n, n);
        upper_storage_ = matrix_alloc<int32_t>(handle, n, n);
        upper_columns_ = static_cast<int32_t**>(alloc_elements(n, sizeof(int32_t*), 4));
        for (int32_t** v : {&degree_, &numbered_, &position_, &pivots_, &pattern_end_, &row_end_}) {
          *v = vector_of_longs(handle, n);
        }
        for (double** v : {&scale_, &work_, &inverse_pivot_, &diagonal_}) *v = vector_of_doubles(handle, n);
        // pair_couplings doubles for each pair of rows: more than one
        // memory block holds once rows of n doubles still fit one.
        couplings_.resize(static_cast<size_t>(n + 1) / 2 * pair_couplings);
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
  if (4 * half_width_ + 1 > capacity_) return false;
  lay_out_rows();
  for (int32_t i = 0; i < n_; ++i) {
    const int32_t v = numbered_[i];
    int32_t* upper = upper_columns_[i];
    for (int32_t t = 1; t <= half_width_; ++t) upper[t] = -1;
    int32_t end = i;
    for (int32_t k = 0; k < degree_[v]; ++k) {
      const int32_t at = position_[neighbours_[v][k]];
      end = std::max(end, at);
      if (at > i) upper[at - i] = neighbours_[v][k];
    }
    pattern_end_[i] = end;
  }
  // Pairs of rows, each coupled to the next pair only: no odd row reaches
  // three columns on.
  paired_ = n_ % 2 == 0 && half_width_ >= 1 && half_width_ <= 3;
  for (int32_t i = 1; paired_ && half_width_ == 3 && i < n_; i += 2) paired_ = upper_columns_[i][3] < 0;
  return true;
}

namespace {

// Points rows[i] into storage (a matrix of capacity columns) stride apart,
// the rows of one block of storage one after the other.
template <class T>
void lay_out(T* const* storage, T** rows, int32_t n, int32_t capacity, int32_t stride) {
  // Rows of one block of storage follow each other capacity apart.
  int32_t first = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0 && storage[i] != storage[i - 1] + capacity) first = i;
    rows[i] = storage[first] + (i - first) * stride;
  }
}

}  // namespace

void band_lu::lay_out_rows() {
  lay_out(storage_, rows_, n_, capacity_, 4 * half_width_ + 1);
  lay_out(upper_storage_, upper_columns_, n_, capacity_, half_width_ + 1);
}

// Elimination.

double* band_lu::solution_room(const double* right_side, double* solution) const {
  // In the given numbering x is the solution itself, unless that is the
  // right side, which a symmetric elimination that fails must leave as it
  // was for the one with exchanges.
  return !renumbered_ && solution != right_side ? solution : work_;
}

void band_lu::take_right_side(const double* right_side, double* x) const {
  if (renumbered_) {
    for (int32_t i = 0; i < n_; ++i) x[i] = right_side[numbered_[i]];
  } else {
    std::copy(right_side, right_side + n_, x);
  }
}

void band_lu::give_solution(const double* x, double* solution) const {
  if (x == solution) return;
  for (int32_t i = 0; i < n_; ++i) solution[numbered_[i]] = x[i];
}

int32_t band_lu::decompose_and_solve(double* const* a, bool symmetric, const double* right_side,
                                     double* solution) {
  double* x = solution_room(right_side, solution);
  int32_t result = 1;
  if (symmetric && paired_) {
    gather_blocks(a);
    result = solve_paired(diagonal_, couplings_.data(), right_side, x);
  } else if (symmetric) {
    take_right_side(right_side, x);
    result = eliminate_symmetric(a, x);
    if (result == 0) back_substitute(x);
  }
  if (result == 1) {
    take_right_side(right_side, x);
    result = take_rows(a) && eliminate() ? 0 : code_singular;
    if (result == 0) {
      forward_exchanged(x);
      back_substitute(x);
    }
  }
  if (result == 0) give_solution(x, solution);
  return result;
}

int32_t band_lu::solve_blocks(const double* diagonal, const double* couplings, const double* right_side,
                              double* solution) {
  double* x = solution_room(right_side, solution);
  const int32_t result = solve_paired(diagonal, couplings, right_side, x);
  if (result == 0) give_solution(x, solution);
  return result;
}

inline void band_lu::upper_place(int32_t i, int32_t t, int32_t& row, int32_t& column) const {
  row = numbered_[i];
  column = t <= half_width_ ? upper_columns_[i][t] : -1;
}

template <class On>
void band_lu::for_each_block_slot(On on) const {
  // Each slot's position in its pair and distance from the diagonal.
  constexpr int32_t second[pair_couplings] = {0, 0, 0, 1, 1}, step[pair_couplings] = {1, 2, 3, 1, 2};
  int32_t slot = 0;
  for (int32_t i = 0; i < n_; i += 2) {
    for (int32_t s = 0; s < pair_couplings; ++s) {
      int32_t row = 0, column = 0;
      upper_place(i + second[s], step[s], row, column);
      on(slot++, row, column);
    }
  }
}

void band_lu::coupling_entries(int32_t* rows, int32_t* columns) const {
  for_each_block_slot([&](int32_t slot, int32_t row, int32_t column) {
    rows[slot] = row;
    columns[slot] = column;
  });
}

void band_lu::gather_blocks(double* const* a) {
  for (int32_t i = 0; i < n_; ++i) diagonal_[i] = a[i][i];
  double* couplings = couplings_.data();
  for_each_block_slot(
      [&](int32_t slot, int32_t row, int32_t column) { couplings[slot] = column < 0 ? 0.0 : a[row][column]; });
}

// Block k of D is A's block of rows 2k and 2k + 1 less B_{k-1}^T W_{k-1},
// where B_k is the block of rows 2k, 2k + 1 and the next two columns, and
// W_k = D_k^{-1} B_k that of the transposed factors: A = L D L^T with L's
// blocks below the diagonal W^T. The forward solve z_k = b_k - W_{k-1}^T
// z_{k-1} goes along, x_k = D_k^{-1} z_k - W_k x_{k+1} follows. Each block
// waits on one division (its determinant) where the scalar elimination
// waits on two, and on little else: B^T W is B^T adj(D) B, summed while the
// division is on its way, over the determinant. The pivots the scalar
// elimination would meet are D_k's first entry and its determinant over
// that, tested by the same bound. The pair's two rows go through lanes,
// each lane doing a scalar's arithmetic.
int32_t band_lu::solve_paired(const double* diagonal, const double* couplings, const double* right_side,
                              double* x) {
  // Of the last pair (none before the first): W's rows, B^T adj(D) B's
  // diagonal and the entry off it, 1 / det D, z, and the largest magnitude
  // of each of B's columns (the entries left of the diagonal in this
  // pair's rows).
  lanes w0 = {}, w1 = {}, last_diagonal = {}, last_z = {}, last_columns = {};
  double last_off = 0.0, last_inverse = 0.0;
  // Locals, so that the stores into x and the rows need not be read as
  // stores into the members.
  const int32_t n = n_;
  const int32_t* numbered = numbered_;
  double* const* band_rows = rows_;
  for (int32_t i = 0; i < n; i += 2, couplings += pair_couplings) {
    // D's diagonal and the entry off it, and B's rows, 0 past the last pair.
    const int32_t row0 = numbered[i], row1 = numbered[i + 1];
    const lanes a = {diagonal[row0], diagonal[row1]};
    const double a01 = couplings[0];
    const lanes b0 = load_lanes(couplings + 1), b1 = load_lanes(couplings + 3);
    // Each row's largest magnitude: of D's row, of B's row, and of the last
    // B's column.
    const lanes size0 = magnitude(b0), size1 = magnitude(b1);
    const lanes columns = larger(larger(lanes{}, size0), size1);
    const lanes rows = larger(larger(lanes{}, low_lanes(size0, size1)), high_lanes(size0, size1));
    const lanes own = larger(larger(lanes{}, magnitude(a)), both_lanes(std::fabs(a01)));
    const lanes scale = larger(larger(own, rows), last_columns);
    const lane_bits zero_row = scale == 0.0;
    if (zero_row[0] | zero_row[1]) return code_singular;
    // D: (p, r) its diagonal, q off it.
    const lanes pr = a - last_diagonal * last_inverse;
    const double q = a01 - last_off * last_inverse;
    const lanes z = lanes{right_side[row0], right_side[row1]} - (w0 * last_z[0] + w1 * last_z[1]);
    const double p = pr[0], r = pr[1];
    const lanes bound = band_singular_pivot * scale;
    if (!(p >= bound[0])) return 1;
    const double determinant = p * r - q * q;
    if (!(determinant >= bound[1] * p)) return 1;
    const double inverse = 1.0 / determinant;
    // adj(D) B by rows, and B^T adj(D) B.
    const lanes e0 = r * b0 - q * b1, e1 = p * b1 - q * b0;
    last_diagonal = b0 * e0 + b1 * e1;
    last_off = b0[0] * e0[1] + b1[0] * e1[1];
    last_inverse = inverse;
    w0 = e0 * inverse;
    w1 = e1 * inverse;
    // W by columns where the pair's band row is, for the way back.
    double* const kept = band_rows[i];
    store_lanes(kept, low_lanes(w0, w1));
    store_lanes(kept + 2, high_lanes(w0, w1));
    store_lanes(x + i, (swapped_lanes(pr) * z - q * swapped_lanes(z)) * inverse);
    last_z = z;
    last_columns = columns;
  }
  for (int32_t i = n - 4; i >= 0; i -= 2) {
    const double* w = band_rows[i];
    store_lanes(x + i, load_lanes(x + i) - (load_lanes(w) * x[i + 2] + load_lanes(w + 2) * x[i + 3]));
  }
  return 0;
}

bool band_lu::take_rows(double* const* a) {
  const int32_t b = half_width_;
  for (int32_t i = 0; i < n_; ++i) {
    double* row = rows_[i];
    const int32_t v = numbered_[i];
    const double* source = a[v];
    // The factors past 3 b are written before they are read.
    for (int32_t c = 0; c <= 3 * b; ++c) row[c] = 0.0;
    row[b] = source[v];
    double big = std::fabs(source[v]);
    for (int32_t k = 0; k < degree_[v]; ++k) {
      const int32_t column = neighbours_[v][k];
      row[b + position_[column] - i] = source[column];
      big = std::max(big, std::fabs(source[column]));
    }
    if (big == 0.0) return false;
    scale_[i] = 1.0 / big;
    row_end_[i] = pattern_end_[i];
  }
  return true;
}

inline bool band_lu::take_upper_row(double* const* a, int32_t i) {
  const int32_t b = half_width_;
  double* scale = scale_;
  double* row = rows_[i];
  const int32_t v = numbered_[i];
  const double* source = a[v];
  const int32_t* upper = upper_columns_[i];
  row[b] = source[v];
  double big = std::max(scale[i], std::fabs(source[v]));
  for (int32_t t = 1; t <= std::min(b, n_ - 1 - i); ++t) {
    const double value = upper[t] < 0 ? 0.0 : source[upper[t]], size = std::fabs(value);
    row[b + t] = value;
    big = std::max(big, size);
    scale[i + t] = std::max(scale[i + t], size);
  }
  if (big == 0.0) return false;
  scale[i] = big;
  row_end_[i] = pattern_end_[i];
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
    inverse_pivot_[j] = inverse;
    // Column j + t of row j is pivot[t], of row j + r row[t].
    double* pivot = rows_[j] + b;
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
    // U's row over its pivot, as the back substitution takes it.
    for (int32_t c = 1; c <= count; ++c) pivot[c] *= inverse;
  }
  return true;
}

// Row j + r's entry in column j is row j's in column j + r: the factor is
// that entry over the pivot, and only the rows' parts from their diagonal on
// are kept. Without exchanges the rows end within one half-width. The
// factors overwrite the pivot row's entries as they are used up: column j of
// the factors is also row j of the transposed factors, A = L D L^T. Row j + b
// is taken from a, and x brought forward by column j, while the pivot's
// inverse is on its way: the elimination waits on each pivot in turn.
int32_t band_lu::eliminate_symmetric(double* const* a, double* x) {
  // Locals, so that the stores into the rows' ends need not be read as
  // stores into the members.
  const int32_t n = n_, b = half_width_;
  double* const* rows = rows_;
  int32_t* row_end = row_end_;
  double* inverse_pivot = inverse_pivot_;
  // Each row's largest magnitude collects in scale (not inverted: the
  // pivots' test multiplies by it, and the divisions are kept for the
  // pivots). A symmetric a's entries left of the diagonal are those above
  // it: each of those is read once, for both of its rows.
  for (int32_t i = 0; i < n; ++i) scale_[i] = 0.0;
  // The first b rows are taken before the first pivot.
  for (int32_t j = -b; j < n; ++j) {
    if (j + b < n && !take_upper_row(a, j + b)) return code_singular;
    if (j < 0) continue;
    // Column j + t of row j is pivot[t], of row j + r row[t].
    double* pivot = rows[j] + b;
    if (!(pivot[0] >= band_singular_pivot * scale_[j])) return 1;
    const double inverse = 1.0 / pivot[0];
    inverse_pivot[j] = inverse;
    const int32_t end = row_end[j], count = end - j;
    const double y = x[j];
    for (int32_t r = 1; r <= count; ++r) {
      const double m = pivot[r] * inverse;
      if (m != 0.0) {
        double* row = rows[j + r] + b - r;
        for (int32_t c = r; c <= count; ++c) row[c] -= m * pivot[c];
        row_end[j + r] = std::max(row_end[j + r], end);
      }
      pivot[r] = m;
      x[j + r] -= m * y;
    }
  }
  return 0;
}

void band_lu::forward_exchanged(double* x) const {
  const int32_t n = n_, b = half_width_;
  for (int32_t j = 0; j < n; ++j) {
    std::swap(x[j], x[pivots_[j]]);
    const double y = x[j];
    const double* factors = rows_[j] + 3 * b;
    const int32_t count = std::min(n - 1, j + b) - j;
    for (int32_t r = 1; r <= count; ++r) x[j + r] -= factors[r] * y;
  }
}

// U x = y with U's rows over their pivots: x = y / D - (U / D - I) x.
void band_lu::back_substitute(double* x) const {
  const int32_t b = half_width_;
  const int32_t* row_end = row_end_;
  const double* inverse_pivot = inverse_pivot_;
  for (int32_t i = n_ - 1; i >= 0; --i) {
    const double* upper = rows_[i] + b;  // upper[t]: column i + t
    const double* right = x + i;
    double sum = x[i] * inverse_pivot[i];
    // The nearest column, found last, is taken last.
    for (int32_t t = row_end[i] - i; t >= 1; --t) sum -= upper[t] * right[t];
    x[i] = sum;
  }
}

}  // namespace qleng
