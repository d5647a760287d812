#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "base/engine_codes.h"
#include "math/band_lu.h"
#include "math/row_pointer_matrix.h"

namespace {

using namespace qleng;

struct band_fixture {
  int32_t n;
  void* handle = nullptr;
  double** a;
  band_lu lu;
  // Room for matrices up to room x room (at least this one's).
  explicit band_fixture(int32_t size, int32_t room = 0) : n(size), a(matrix_of_doubles(handle, n, n)) {
    zero_matrix(a, n, n);
    lu.reserve(std::max(n, room));
  }
  ~band_fixture() { matrix_free(a); }
  // Couples every pair of rows with a non-zero entry between them.
  bool order() {
    lu.begin_pattern(n);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = i + 1; j < n; ++j) {
        if (a[i][j] != 0.0 || a[j][i] != 0.0) lu.couple(i, j);
      }
    }
    return lu.order();
  }
  // Each diagonal entry the negated sum of its row's others: a free chain's
  // matrix, singular.
  void make_rows_sum_to_zero() {
    for (int32_t i = 0; i < n; ++i) {
      double off = 0.0;
      for (int32_t j = 0; j < n; ++j) off += j == i ? 0.0 : a[i][j];
      a[i][i] = -off;
    }
  }
  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> b(n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) b[i] += a[i][j] * x[j];
    }
    return b;
  }
};

// A band matrix of half-width 2 whose rows and columns are shuffled: the
// renumbering finds a band as narrow again, and the solve is exact, also
// where a zero diagonal forces a row exchange.
TEST(BandLu, RenumbersAShuffledBandAndSolvesIt) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (bool zero_diagonal : {false, true}) {
    SCOPED_TRACE(zero_diagonal);
    const int32_t n = 60;
    band_fixture m(n);
    std::vector<int32_t> shuffle(n);
    std::iota(shuffle.begin(), shuffle.end(), 0);
    std::shuffle(shuffle.begin(), shuffle.end(), rng);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = std::max(0, i - 2); j <= std::min(n - 1, i + 2); ++j) {
        m.a[shuffle[i]][shuffle[j]] = i == j ? (zero_diagonal ? 0.0 : 4.0) : value(rng);
      }
    }
    std::vector<double> known(n);
    for (double& v : known) v = value(rng);
    std::vector<double> b = m.times(known);
    ASSERT_TRUE(m.order());
    EXPECT_LE(m.lu.half_width(), 4);
    ASSERT_EQ(m.lu.decompose_and_solve(m.a, false, b.data(), b.data()), 0);
    for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], known[i], 1e-10);
  }
}

// A chain of pinned links couples each joint to its neighbours only: the
// band keeps the given numbering, and two unlinked chains solve together.
TEST(BandLu, KeepsANarrowGivenNumberingAcrossSeparateParts) {
  const int32_t n = 40;
  band_fixture m(n);
  for (int32_t i = 0; i < n; ++i) {
    m.a[i][i] = 2.0;
    if (i + 1 < n && i != 19) m.a[i][i + 1] = m.a[i + 1][i] = -1.0;
  }
  std::vector<double> known(n);
  for (int32_t i = 0; i < n; ++i) known[i] = 0.1 * i - 1.0;
  std::vector<double> b = m.times(known);
  ASSERT_TRUE(m.order());
  EXPECT_EQ(m.lu.half_width(), 1);
  for (int32_t i = 0; i < n; ++i) EXPECT_EQ(m.lu.position(i), i);
  ASSERT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), b.data()), 0);
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], known[i], 1e-12);
}

// Rows without couplings: a band of no width.
TEST(BandLu, SolvesADiagonalSystem) {
  band_fixture m(5);
  for (int32_t i = 0; i < 5; ++i) m.a[i][i] = 1.0 + i;
  std::vector<double> b = {1.0, 4.0, 9.0, 16.0, 25.0};
  ASSERT_TRUE(m.order());
  EXPECT_EQ(m.lu.half_width(), 0);
  ASSERT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), b.data()), 0);
  for (int32_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(b[i], (i + 1.0) * (i + 1.0) / (1.0 + i));
}

TEST(BandLu, DeclinesAFullMatrixAndFindsSingularOnes) {
  band_fixture full(6);
  for (int32_t i = 0; i < 6; ++i) {
    for (int32_t j = 0; j < 6; ++j) full.a[i][j] = 1.0 / (1 + i + j);
  }
  EXPECT_FALSE(full.order());

  // Two equal rows, and a zero row, also of a symmetric band (whose rows are
  // taken as the elimination goes): near its start, middle and end.
  struct singular_case {
    int32_t zero_row;  // -1: rows 8 and 9 equal
    bool symmetric;
  };
  for (const singular_case& c : {singular_case{-1, false}, singular_case{7, false}, singular_case{3, true},
                                 singular_case{9, true}, singular_case{15, true}}) {
    SCOPED_TRACE(c.zero_row);
    band_fixture m(20);
    for (int32_t i = 0; i < 20; ++i) {
      m.a[i][i] = 2.0;
      if (i + 1 < 20) m.a[i][i + 1] = m.a[i + 1][i] = -1.0;
    }
    if (c.zero_row >= 0) {
      const int32_t z = c.zero_row;
      m.a[z][z - 1] = m.a[z][z] = m.a[z][z + 1] = 0.0;
      if (c.symmetric) m.a[z - 1][z] = m.a[z + 1][z] = 0.0;
    } else {
      for (int32_t j = 0; j < 20; ++j) m.a[9][j] = m.a[8][j];
    }
    ASSERT_TRUE(m.order());
    std::vector<double> b(20, 1.0);
    EXPECT_EQ(m.lu.decompose_and_solve(m.a, c.symmetric, b.data(), b.data()), code_singular);
  }
}

// A symmetric matrix is eliminated without row exchanges while its pivots
// are positive: a band of half-width 3, and a chain of 2 x 2 blocks each
// coupled to the next as pinned links give. One that needs exchanges (a zero
// diagonal) is still solved, and a singular one (a free chain's, whose rows
// sum to 0) is still found, at even and odd lengths.
TEST(BandLu, SolvesSymmetricChainsWithAndWithoutExchanges) {
  enum { positive, zero_diagonal, singular };
  for (bool blocks : {false, true}) {
    for (int32_t n : {30, 15, 16, 17, 31, 2, 4}) {
      for (int kind : {positive, zero_diagonal, singular}) {
        SCOPED_TRACE(blocks * 1000 + n * 10 + kind);
        band_fixture m(n, 16);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> value(-0.4, 0.4);
        for (int32_t i = 0; i < n; ++i) {
          m.a[i][i] = kind == zero_diagonal && i % 5 == 2 ? 0.0 : 4.0;
          for (int32_t j = i + 1; j <= std::min(n - 1, i + 3); ++j) {
            if (!blocks || j / 2 <= i / 2 + 1) m.a[i][j] = m.a[j][i] = value(rng);
          }
        }
        if (kind == singular) m.make_rows_sum_to_zero();
        std::vector<double> known(n);
        for (double& v : known) v = value(rng);
        std::vector<double> b = m.times(known);
        ASSERT_TRUE(m.order());
        if (kind == singular) {
          EXPECT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), b.data()), code_singular);
          continue;
        }
        ASSERT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), b.data()), 0);
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], known[i], 1e-11);
      }
    }
  }
}

// Symmetric bands of each half-width, some entries within the band 0, in
// the given numbering and shuffled: solved into a separate vector, the right
// side kept; a singular one (a free chain's rows sum to 0) is found.
TEST(BandLu, SolvesSymmetricBandsOfEachWidthIntoASeparateVector) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(-0.3, 0.3);
  for (int32_t width = 1; width <= 6; ++width) {
    for (bool shuffled : {false, true}) {
      for (bool singular : {false, true}) {
        SCOPED_TRACE(width * 100 + shuffled * 10 + singular);
        const int32_t n = 40;
        band_fixture m(n);
        std::vector<int32_t> at(n);
        std::iota(at.begin(), at.end(), 0);
        if (shuffled) std::shuffle(at.begin(), at.end(), rng);
        for (int32_t i = 0; i < n; ++i) {
          m.a[at[i]][at[i]] = 2.0 * width;
          for (int32_t j = i + 1; j <= std::min(n - 1, i + width); ++j) {
            if ((i + j) % 3 != 0 || j == i + width) m.a[at[i]][at[j]] = m.a[at[j]][at[i]] = value(rng);
          }
        }
        if (singular) {
          for (int32_t i = 0; i < n; ++i) {
            double off = 0.0;
            for (int32_t j = 0; j < n; ++j) off += j == i ? 0.0 : m.a[i][j];
            m.a[i][i] = -off;
          }
        }
        std::vector<double> known(n);
        for (double& v : known) v = value(rng);
        const std::vector<double> b = m.times(known);
        std::vector<double> x(n);
        ASSERT_TRUE(m.order());
        if (!shuffled) {
          EXPECT_EQ(m.lu.half_width(), width);
        }
        if (singular) {
          EXPECT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), x.data()), code_singular);
          continue;
        }
        ASSERT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), x.data()), 0);
        EXPECT_EQ(b, m.times(known));
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(x[i], known[i], 1e-12);
      }
    }
  }
}

// A paired band solved from a's diagonal and the blocks that its slots name
// (as an assembly fills them): the same solution as from the matrix, also
// shuffled. A zero row is singular at once; pivots that fail (a zero
// diagonal, a free chain's rows summing to 0) leave the solve to the
// matrix, which finds the singular one.
TEST(BandLu, SolvesAPairedBandFromItsBlocks) {
  enum { positive, zero_diagonal, singular, zero_row };
  for (bool shuffled : {false, true}) {
    for (int kind : {positive, zero_diagonal, singular, zero_row}) {
      SCOPED_TRACE(shuffled * 10 + kind);
      const int32_t n = 24;
      band_fixture m(n);
      std::mt19937 rng(3);
      std::uniform_real_distribution<double> value(-0.4, 0.4);
      std::vector<int32_t> at(n);
      std::iota(at.begin(), at.end(), 0);
      if (shuffled) std::shuffle(at.begin(), at.end(), rng);
      for (int32_t i = 0; i < n; ++i) {
        m.a[at[i]][at[i]] = kind == zero_diagonal && i == 6 ? 0.0 : 4.0;
        for (int32_t j = i + 1; j < n && j / 2 <= i / 2 + 1; ++j) m.a[at[i]][at[j]] = m.a[at[j]][at[i]] = value(rng);
      }
      if (kind == singular) m.make_rows_sum_to_zero();
      std::vector<double> known(n);
      for (double& v : known) v = value(rng);
      const std::vector<double> b = m.times(known);
      ASSERT_TRUE(m.order());
      ASSERT_TRUE(m.lu.paired());
      if (kind == zero_row) {
        for (int32_t j = 0; j < n; ++j) m.a[at[9]][j] = m.a[j][at[9]] = 0.0;
      }
      const int32_t slots = n / 2 * band_lu::pair_couplings;
      std::vector<int32_t> rows(slots), columns(slots);
      m.lu.coupling_entries(rows.data(), columns.data());
      std::vector<double> diagonal(n), couplings(slots);
      for (int32_t i = 0; i < n; ++i) diagonal[i] = m.a[i][i];
      for (int32_t s = 0; s < slots; ++s) couplings[s] = columns[s] < 0 ? 0.0 : m.a[rows[s]][columns[s]];
      std::vector<double> x(n);
      const int32_t result = m.lu.solve_blocks(diagonal.data(), couplings.data(), b.data(), x.data());
      if (kind == positive) {
        ASSERT_EQ(result, 0);
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(x[i], known[i], 1e-12);
        continue;
      }
      EXPECT_EQ(result, kind == zero_row ? code_singular : 1);
      EXPECT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), x.data()), kind == zero_diagonal ? 0 : code_singular);
    }
  }
}

// A paired chain longer than a memory block holds of its blocks' entries
// (2800 rows: 7000 of them) is solved as a short one is: the solver's
// matrices take rows of up to a block of doubles each.
TEST(BandLu, SolvesAPairedChainOfThousandsOfRows) {
  const int32_t n = 2800;
  band_fixture m(n);
  for (int32_t i = 0; i < n; ++i) {
    m.a[i][i] = 4.0;
    for (int32_t j = i + 1; j <= std::min(n - 1, i + 3); ++j) {
      if (j / 2 <= i / 2 + 1) m.a[i][j] = m.a[j][i] = 0.3;
    }
  }
  std::vector<double> known(n);
  for (int32_t i = 0; i < n; ++i) known[i] = std::sin(0.1 * i);
  std::vector<double> b = m.times(known);
  ASSERT_TRUE(m.order());
  ASSERT_TRUE(m.lu.paired());
  ASSERT_EQ(m.lu.decompose_and_solve(m.a, true, b.data(), b.data()), 0);
  for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(b[i], known[i], 1e-11) << i;
}

}  // namespace
