/*
 * Tests the failure convention. Failure throws a heap-allocated ZNException pointer carrying an
 * error and a message number. CatchFailures runs a block and calls its handler when such a pointer
 * passes through, then lets it continue outward; other exceptions pass untouched. Record appends
 * each handler call, stamped by a shared run counter, so nesting order can be checked.
 */
#include "ZNException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "Handle.h"

namespace {

struct Seen {
  int16_t error;
  int32_t message;
  int order;  // when the handler ran, counted over all handlers
};

int gHandlerRuns = 0;

void Record(int16_t error, int32_t message, void* context) {
  // context is the vector of Seen given to CatchFailures.
  static_cast<std::vector<Seen>*>(context)->push_back({error, message, gHandlerRuns++});
}

}  // namespace

TEST(FailureConvention, ReachesEveryGuardedBlockInnermostFirstWithTheSameObject) {
  std::vector<Seen> outer, inner;
  ZNException* raised = nullptr;
  const int32_t message = MessageNumber(32609, 9);
  // The message packs its two parts into the high and low 16 bits.
  EXPECT_EQ(message, 32609 * 65536 + 9);
  try {
    CatchFailures([&] {
      CatchFailures([&] {
        try {
          Failure(-25113, message);
        } catch (ZNException* e) {
          raised = e;
          // The same pointer is rethrown, so the outermost catch can check identity and must
          // delete it.
          throw;
        }
      }, Record, &inner);
      ADD_FAILURE() << "not reached";
    }, Record, &outer);
  } catch (ZNException* caught) {
    EXPECT_EQ(caught, raised);
    EXPECT_EQ(caught->fError, -25113);
    EXPECT_EQ(caught->fMessage, message);
    delete caught;
  }
  ASSERT_EQ(inner.size(), 1u);
  ASSERT_EQ(outer.size(), 1u);
  EXPECT_EQ(inner[0].error, -25113);
  EXPECT_EQ(inner[0].message, message);
  EXPECT_EQ(outer[0].message, message);
  // The inner handler runs before the outer one.
  EXPECT_LT(inner[0].order, outer[0].order);
}

TEST(FailureConvention, OtherExceptionsPassWithoutRunningTheHandler) {
  std::vector<Seen> calls;
  EXPECT_THROW(CatchFailures([] { throw std::runtime_error("other"); }, Record, &calls), std::runtime_error);
  EXPECT_TRUE(calls.empty());
  CatchFailures([] {}, Record, &calls);
  EXPECT_TRUE(calls.empty());
}

TEST(FailureConvention, RaisingFamily) {
  // A zero error returns without raising.
  EXPECT_EQ(FailOSErr(0), 0);
  EXPECT_EQ(ErrorOfFailure([] { FailOSErr(-43); }), -43);
  EXPECT_EQ(ErrorOfFailure([] { FailOSErr(32767); }), 32767);
  EXPECT_EQ(ErrorOfFailure([] { FailNIL(nullptr); }), -108);
  // Non-null pointers and clear error states raise nothing, so the result is 0.
  EXPECT_EQ(ErrorOfFailure([] { FailNILResource(nullptr); }), 2);
  int x = 0;
  EXPECT_EQ(ErrorOfFailure([&] { FailNIL(&x); FailNILResource(&x); FailResError(); FailLowReserve(); }), 0);
  // The error number is cut to its low 16 bits.
  EXPECT_EQ(ErrorOfFailure([] { Failure(0x10000 - 39, 0); }), -39);
}

TEST(FailureConvention, FailMemErrorRaisesOnceAndClears) {
  Handle h = NewHandle(8);
  // The failed resize records -108 in MemError; FailMemError raises it once and resets it to 0.
  SetHandleSize(h, -5);  // an impossible size fails like an exhausted heap
  EXPECT_EQ(MemError(), -108);
  EXPECT_EQ(ErrorOfFailure(FailMemError), -108);
  EXPECT_EQ(MemError(), 0);
  EXPECT_EQ(ErrorOfFailure(FailMemError), 0);
  DisposeHandle(h);
}

TEST(FailureConvention, SilentFailureUnwindsAndRunsHandlers) {
  std::vector<Seen> calls;
  // Error 0 still unwinds through CatchFailures and runs the handler.
  EXPECT_EQ(ErrorOfFailure([&] { CatchFailures([] { Failure(0, 0); }, Record, &calls); }), 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].error, 0);
}
