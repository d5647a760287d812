/*
 * Allocates vectors as single blocks whose address goes to the caller's handle, and zeroes or
 * copies vectors and matrix rows.
 */
#include "math/row_pointer_matrix.h"

#include <algorithm>

namespace qleng {

namespace {

template <class T>
T* vector_alloc(void*& handle, int32_t count) {
  // A negative count raises code_out_of_memory before it can become a huge unsigned size.
  if (count < 0) raise_error(code_out_of_memory);
  T* v = static_cast<T*>(alloc_block(static_cast<std::size_t>(count) * sizeof(T)));
  handle = v;
  return v;
}

}  // namespace

double* vector_of_doubles(void*& handle, int32_t count) {
  return vector_alloc<double>(handle, count);
}

int32_t* vector_of_longs(void*& handle, int32_t count) {
  return vector_alloc<int32_t>(handle, count);
}

// A negative n is treated as 0, so nothing is written.
void zero_vector(double* v, int32_t n) { std::fill_n(v, std::max(n, 0), 0.0); }

void copy_vector(const double* from, double* to, int32_t n) {
  std::copy_n(from, std::max(n, 0), to);
}

void zero_matrix(double** a, int32_t rows, int32_t columns) {
  // Works row by row through the row pointers, so the table's separate row blocks need not be
  // contiguous.
  for (int32_t i = 0; i < rows; ++i) zero_vector(a[i], columns);
}

}  // namespace qleng
