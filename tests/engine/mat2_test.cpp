/*
 * Checks that mat2 arithmetic gives results of the shape each operation produces, and that a
 * rotation times its transpose gives the identity.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/mat2.h"

namespace {

using qleng::mat2;

// The expected values are listed row by row. If the shape is wrong, ASSERT leaves this helper
// before any element is read.
void expect_matrix(const mat2& m, int32_t rows, int32_t cols, std::initializer_list<double> v) {
  ASSERT_EQ(m.rows, rows);
  ASSERT_EQ(m.cols, cols);
  auto it = v.begin();
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < cols; ++j) EXPECT_NEAR(m.m[i][j], *it++, 1e-15) << i << "," << j;
  }
}

TEST(Mat2, ResultsTakeTheShapeTheyCompute) {
  const mat2 a = mat2::of(1, 2, 3, 4);
  const mat2 v = mat2::column({5, 6});
  // [1 2; 3 4] times (5, 6) gives (5 + 12, 15 + 24) = (17, 39).
  expect_matrix(a * v, 2, 1, {17, 39});
  expect_matrix(v.transposed(), 1, 2, {5, 6});
  // 5 * 5 + 6 * 6 = 61.
  expect_matrix(v.transposed() * v, 1, 1, {61});
  expect_matrix(v * v.transposed(), 2, 2, {25, 30, 30, 36});
  expect_matrix(a.transposed(), 2, 2, {1, 3, 2, 4});
  expect_matrix(a + a * 2.0, 2, 2, {3, 6, 9, 12});
  expect_matrix(a - (-a), 2, 2, {2, 4, 6, 8});
  EXPECT_EQ(a.row(1)[0], 3.0);
}

TEST(Mat2, RotationTimesItsTransposeIsTheIdentity) {
  const double c = std::cos(0.7), s = std::sin(0.7);
  const mat2 r = mat2::of(c, -s, s, c);
  expect_matrix(r * r.transposed(), 2, 2, {1, 0, 0, 1});
}

}  // namespace
