/*
 * Tests the symmetric bit matrix: sizes round up to powers of two from 32, each set marks both (i,
 * j) and (j, i), and rows are scanned column by column in ascending order. set_and_combine
 * rewrites only the words a set touches. A failed resize leaves a working 32 x 32 matrix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "math/bit_matrix.h"

namespace {

using qleng::bit_matrix;

// Collects the columns that for_each_in_row visits in row i past after; the default -1 starts the
// scan at column 0.
std::vector<int32_t> row_of(const bit_matrix& m, int32_t i, int32_t after = -1) {
  std::vector<int32_t> found;
  m.for_each_in_row(i, after, [&](int32_t j) { found.push_back(j); });
  return found;
}

TEST(BitMatrix, SizesArePowersOfTwoFrom32) {
  const struct {
    int32_t request, size;
  } cases[] = {{1, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 128}, {500, 512}};
  // Request 33 rounds up to 64 and 500 to 512; setting (size - 1, 0) and testing its mirror checks
  // that the last column can be reached.
  for (const auto& c : cases) {
    bit_matrix m;
    m.init(c.request);
    EXPECT_EQ(m.size(), c.size) << c.request;
    m.clear();
    m.set(c.size - 1, 0, true);
    EXPECT_TRUE(m.test(0, c.size - 1));
  }
}

TEST(BitMatrix, SetIsSymmetricAndRowsScanInOrder) {
  bit_matrix m;
  m.init(100);
  m.clear();
  m.set(3, 5, true);
  EXPECT_TRUE(m.test(3, 5));
  EXPECT_TRUE(m.test(5, 3));
  for (int32_t j : {0, 31, 32, 63, 64, 127}) m.set(7, j, true);
  EXPECT_EQ(row_of(m, 7), (std::vector<int32_t>{0, 31, 32, 63, 64, 127}));
  EXPECT_EQ(row_of(m, 127), (std::vector<int32_t>{7}));
  m.set(7, 32, false);
  EXPECT_FALSE(m.test(32, 7));
  EXPECT_EQ(row_of(m, 7), (std::vector<int32_t>{0, 31, 63, 64, 127}));
  EXPECT_EQ(row_of(m, 8), std::vector<int32_t>{});
  // after = 31 skips columns 0 and 31; after = 127, the last column, leaves nothing to visit.
  EXPECT_EQ(row_of(m, 7, 31), (std::vector<int32_t>{63, 64, 127}));
  EXPECT_EQ(row_of(m, 7, 127), std::vector<int32_t>{});
}

TEST(BitMatrix, SetAndCombineAndsTheTouchedWords) {
  bit_matrix m, p, q, r, out;
  for (bit_matrix* b : {&m, &p, &q, &r, &out}) {
    b->init(64);
    b->clear();
  }
  // Word of (2, 40) holds columns 32..63 of row 2; word of (40, 2) columns
  // 0..31 of row 40.
  for (int32_t j : {33, 40, 50}) p.set(2, j, true);
  for (int32_t j : {33, 40}) q.set(2, j, true);
  for (int32_t j : {40, 50}) r.set(2, j, true);
  out.set(2, 60, true);
  out.set(9, 9, true);
  // out's word for row 2, columns 32..63, becomes {33,40,50} ∧ {33,40} ∧ {40,50} = {40}, which
  // drops its 60; (9, 9) lies in a word that is not touched, so it stays.
  m.set_and_combine(true, 2, 40, p, q, r, out);
  EXPECT_TRUE(m.test(2, 40) && m.test(40, 2));
  EXPECT_EQ(row_of(out, 2), (std::vector<int32_t>{40}));
  EXPECT_EQ(row_of(out, 40), (std::vector<int32_t>{2}));
  EXPECT_TRUE(out.test(9, 9));
}

TEST(BitMatrix, BlockTooLargeLeavesTheInlineBits) {
  bit_matrix m;
  m.init(64);
  // The out-of-memory failure inside resize comes back as guarded's return code, and the matrix
  // falls back to 32 x 32 inline bits, which still take sets and scans.
  const int32_t code = qleng::guarded(
      [&] {
        m.resize(1000);  // 1024 x 1024 bits need 131,072 bytes
        return 0;
      },
      [] { return qleng::raise_error(qleng::raise_query); });
  EXPECT_EQ(code, qleng::code_out_of_memory);
  EXPECT_EQ(m.size(), 32);
  m.clear();
  m.set(31, 30, true);
  EXPECT_EQ(row_of(m, 30), (std::vector<int32_t>{31}));
}

}  // namespace
