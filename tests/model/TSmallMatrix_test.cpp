/*
 * Tests the small matrix: the limit on allocation size and the error raised when the row cursor
 * runs past the last row. It also solves a consistent overdetermined system through the engine
 * library and checks the failure when no engine library is set. A last test covers inserting into
 * and removing from a geometry list.
 */
#include "TSmallMatrix.h"

#include <gtest/gtest.h>

#include "EngineServices.h"
#include "TGeomList.h"
#include "ZNException.h"
#include "platform/module.h"

namespace {

// Allocates into an empty -1 by -1 matrix and returns the error raised, 0 when allocation
// succeeds.
int16_t AllocationError(int32_t columns, int32_t rows) {
  TSmallMatrix m(-1, -1);
  return ErrorOfFailure([&] { m.Allocate(columns, rows); });
}

TEST(TSmallMatrix, BlockIsBoundedAsTheOriginalsWas) {
  // 90 by 90 fits and 90 by 91 does not, so the limit lies between 8100 and 8190 elements. A
  // request of -1 by -1 allocates nothing and succeeds, and a huge request fails with the same
  // error as 90 by 91.
  EXPECT_EQ(AllocationError(90, 90), 0);
  EXPECT_EQ(AllocationError(90, 91), -108);
  EXPECT_EQ(AllocationError(-1, -1), 0);
  EXPECT_EQ(AllocationError(1 << 30, 1 << 30), -108);
  TSmallMatrix none(-1, -1);
  EXPECT_EQ(none.Rows(), -1);
}

TEST(TSmallMatrix, TakingMoreRowsThanThereAreFails) {
  TSmallMatrix m(3, 2);
  // Each call takes one row, so with two rows a third call fails, and a matrix with no rows fails
  // on its first call.
  m.NextRowCoeffs();
  m.NextRowRhs();
  EXPECT_EQ(ErrorOfFailure([&] { m.NextRowCoeffs(); }), -25104);
  TSmallMatrix empty(3, 0);
  EXPECT_EQ(ErrorOfFailure([&] { empty.NextRowRhs(); }), -25104);
}

TEST(TSmallMatrix, SolvesThroughTheEngine) {
  // 2x + y = 5, x - y = 1, and the same first equation again (rank 2).
  TSmallMatrix m(2, 3);
  // The third row is twice the first, so the three equations agree and the solution is exactly x =
  // 2, y = 1.
  const double rows[3][3] = {{2, 1, 5}, {1, -1, 1}, {4, 2, 10}};
  for (const auto& r : rows) {
    double* row;
    double* rhs;
    m.NextRow(row, rhs);
    row[0] = r[0], row[1] = r[1], *rhs = r[2];
  }
  const double* x = m.Solve();
  EXPECT_NEAR(x[0], 2, 1e-12);
  EXPECT_NEAR(x[1], 1, 1e-12);
  EXPECT_EQ(m.RowCursor(), 2);
}

TEST(EngineServices, AMissingEngineFailsAtFirstUse) {
  // With no engine set, the failure comes at the first Solve, not when the matrix is made. Loading
  // the library again lets the same matrix solve.
  UseEngineLibrary(nullptr);
  TSmallMatrix m(1, 1);
  EXPECT_EQ(ErrorOfFailure([&] { m.Solve(); }), -108);
  UseEngineLibrary(platform::LoadLibrary("qleng"));
  EXPECT_EQ(ErrorOfFailure([&] { m.Solve(); }), 0);
}

TEST(TGeomList, InsertAtTheFrontShiftsEverything) {
  TGeomListOf<TGeomObject> list;
  EXPECT_EQ(list.Count(), 0);
  TGeomObject a, b, c, d;
  list.Append(&a);
  list.Append(&b);
  list.Append(&c);
  // InsertAt counts from 0, so d goes to the front and a, b and c each move up one place.
  list.InsertAt(0, &d);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.At(0), &d);
  EXPECT_EQ(list.At(1), &a);
  EXPECT_EQ(list.At(3), &c);
  list.RemoveAt(1);
  EXPECT_EQ(list.At(1), &b);
  EXPECT_EQ(list.Count(), 3);
}

}  // namespace
