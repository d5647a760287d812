/*
 * Builds and combines mat2 values of one or two rows and columns. Every result starts as an
 * all-zero 2 x 2 array, and only the entries inside the computed shape are filled, so the unused
 * ones read 0. Negation, sum, difference and scaling take their shape from the left operand, while
 * the product and the transpose derive theirs.
 */
#include "math/mat2.h"

namespace qleng {

namespace {

// Applies f to every element of a's shape.
template <class F>
mat2 elementwise(const mat2& a, F f) {
  mat2 r{{{0.0, 0.0}, {0.0, 0.0}}, a.rows, a.cols};
  for (int32_t i = 0; i < a.rows; ++i) {
    for (int32_t j = 0; j < a.cols; ++j) r.m[i][j] = f(i, j);
  }
  return r;
}

}  // namespace

// The 2 x 1 matrix: v.x and v.y run down column 0, and column 1 is 0.
mat2 mat2::column(const vec2& v) { return {{{v.x, 0.0}, {v.y, 0.0}}, 2, 1}; }

mat2 mat2::of(double a, double b, double c, double d) { return {{{a, b}, {c, d}}, 2, 2}; }

mat2 mat2::transposed() const {
  // The shape is swapped, so a 2 x 1 column becomes a 1 x 2 row holding its values in row 0.
  mat2 r{{{0.0, 0.0}, {0.0, 0.0}}, cols, rows};
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) r.m[j][i] = m[i][j];
  }
  return r;
}

mat2 operator-(const mat2& a) {
  return elementwise(a, [&](int32_t i, int32_t j) { return -a.m[i][j]; });
}

mat2 operator+(const mat2& a, const mat2& b) {
  return elementwise(a, [&](int32_t i, int32_t j) { return a.m[i][j] + b.m[i][j]; });
}

mat2 operator-(const mat2& a, const mat2& b) {
  return elementwise(a, [&](int32_t i, int32_t j) { return a.m[i][j] - b.m[i][j]; });
}

mat2 operator*(const mat2& a, const mat2& b) {
  mat2 r{{{0.0, 0.0}, {0.0, 0.0}}, a.rows, b.cols};
  for (int32_t i = 0; i < a.rows; ++i) {
    for (int32_t j = 0; j < b.cols; ++j) {
      double sum = 0.0;
      // For example, the 1 x 2 row (1, 2) times the 2 x 1 column (3, 4) gives a 1 x 1 matrix
      // holding 1*3 + 2*4 = 11.
      for (int32_t k = 0; k < a.cols; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

mat2 operator*(const mat2& a, double s) {
  return elementwise(a, [&](int32_t i, int32_t j) { return a.m[i][j] * s; });
}

}  // namespace qleng
