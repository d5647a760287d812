// A matrix of at most 2 x 2 doubles that carries its shape; every operation's
// result takes the shape it computes.
#pragma once

#include <cstdint>

#include "math/engine_vector.h"

namespace qleng {

struct mat2 {
  double m[2][2];
  int32_t rows;
  int32_t cols;

  // The 2 x 1 column v.
  static mat2 column(const vec2& v);
  // The 2 x 2 matrix of rows (a, b) and (c, d).
  static mat2 of(double a, double b, double c, double d);

  double* row(int32_t i) { return m[i]; }
  const double* row(int32_t i) const { return m[i]; }

  mat2 transposed() const;
};

mat2 operator-(const mat2& a);
mat2 operator+(const mat2& a, const mat2& b);
mat2 operator-(const mat2& a, const mat2& b);
// Rows of a, columns of b, summed over the columns of a.
mat2 operator*(const mat2& a, const mat2& b);
mat2 operator*(const mat2& a, double s);

}  // namespace qleng
