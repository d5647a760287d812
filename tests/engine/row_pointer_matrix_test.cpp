#include <gtest/gtest.h>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "math/row_pointer_matrix.h"

namespace {

using namespace qleng;

// The row blocks listed after the row pointers, up to the ending null entry.
std::vector<double*> blocks_of(double** table, int32_t rows) {
  EXPECT_EQ(table[rows], nullptr);
  std::vector<double*> blocks;
  for (double** entry = table + rows + 1; *entry != nullptr; ++entry) blocks.push_back(*entry);
  return blocks;
}

int32_t failure_of(auto&& body) {
  return guarded(
      [&] {
        body();
        return 0;
      },
      [] { return raise_error(raise_query); });
}

TEST(RowPointerMatrix, RowsFillBlocksOfAtMostTheLimit) {
  const struct {
    int32_t rows, columns;
    std::vector<int32_t> rows_per_block;
  } cases[] = {
      {3, 3, {3}},
      {100, 100, {81, 19}},            // 800 bytes a row
      {200, 40, {200}},                // 64,000 bytes in one block
      {205, 40, {204, 1}},             // 65,280 bytes, and one row more
      {1, 8187, {1}},                  // a row of 65,496 bytes
      {0, 5, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    void* handle = nullptr;
    double** a = matrix_of_doubles(handle, c.rows, c.columns);
    EXPECT_EQ(handle, static_cast<void*>(a));
    const std::vector<double*> blocks = blocks_of(a, c.rows);
    ASSERT_EQ(blocks.size(), c.rows_per_block.size());
    int32_t row = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
      for (int32_t r = 0; r < c.rows_per_block[b]; ++r, ++row) {
        EXPECT_EQ(a[row], blocks[b] + r * c.columns);
      }
    }
    EXPECT_EQ(row, c.rows);
    zero_matrix(a, c.rows, c.columns);
    for (int32_t i = 0; i < c.rows; ++i) {
      for (int32_t j = 0; j < c.columns; ++j) a[i][j] = i - j;
    }
    matrix_free(a);
  }
}

TEST(RowPointerMatrix, FailuresRaiseOutOfMemoryAndLeaveNothingBehind) {
  void* handle = nullptr;
  EXPECT_EQ(failure_of([&] { matrix_of_doubles(handle, 2, 8188); }), code_out_of_memory);
  EXPECT_EQ(failure_of([&] { matrix_of_doubles(handle, -1, 3); }), code_out_of_memory);
  // The table and the first row block are had, the second is not.
  set_allocation_budget(2);
  const int32_t code = failure_of([&] { matrix_of_doubles(handle, 100, 100); });
  set_allocation_budget(-1);
  EXPECT_EQ(code, code_out_of_memory);
  // A table of row pointers keeps the row count it has with 32-bit pointers.
  double** tall = matrix_of_doubles(handle, 16000, 1);
  tall[15999][0] = 1.0;
  matrix_free(tall);
}

TEST(RowPointerMatrix, Vectors) {
  void* handle = nullptr;
  double* v = vector_of_doubles(handle, 8187);
  EXPECT_EQ(handle, static_cast<void*>(v));
  for (int32_t i = 0; i < 8187; ++i) v[i] = i;
  double* w = vector_of_doubles(handle, 8187);
  copy_vector(v, w, 8187);
  EXPECT_EQ(w[8186], 8186.0);
  zero_vector(w, 8187);
  EXPECT_EQ(w[8186], 0.0);
  free_block(v);
  free_block(w);
  EXPECT_EQ(failure_of([&] { vector_of_doubles(handle, 8188); }), code_out_of_memory);
  int32_t* longs = vector_of_longs(handle, 16375);
  longs[16374] = 1;
  free_block(longs);
}

}  // namespace
