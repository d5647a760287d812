/*
 * Checks how the engine records errors and unwinds: a raise inside a guarded frame records a code
 * and an object index, then jumps to that frame's handler, and failure_code reads the code back
 * with the query operation. Special operation values (query, clear, rearm, object index) answer
 * the recorded state without jumping. Some codes are ignored outright, and 2135 jumps only once
 * until rearmed. Each test starts from the cleared, rearmed state the fixture sets.
 */
#include "base/engine_error.h"

#include <gtest/gtest.h>

#include "base/engine_memory.h"

using namespace qleng;

namespace {

// Runs body under a frame and answers the recorded code after a failure, or -100
// when the body ran to its end.
template <class Body>
int32_t failure_code(Body&& body) {
  // guarded runs the first lambda and, if it raises, unwinds here and returns the second lambda's
  // result; -100 is outside every code these tests raise, so it marks a normal finish.
  return guarded(
      [&] {
        body();
        return int32_t{-100};
      },
      [] { return raise_error(raise_query); });
}

class EngineError : public ::testing::Test {
protected:
  void SetUp() override {
    // Clearing and then rearming undoes whatever an earlier test recorded, including the one-shot
    // suppression of 2135.
    raise_error(raise_clear);
    raise_error(raise_rearm);
  }
};

}  // namespace

TEST_F(EngineError, RaiseRecordsCodeAndIndexAndUnwindsToTheInnermostFrame) {
  EXPECT_EQ(failure_code([] { raise_error(1330, 17); }), 1330);
  EXPECT_EQ(raise_error(raise_object_index), 17);
  int32_t status[3] = {};
  EXPECT_EQ(get_error(status), 1330);
  EXPECT_EQ(status[1], 17);
  EXPECT_EQ(status[2], -1);
  // Once failure_code's guarded call has returned through its handler, no frame is left on the
  // chain.
  EXPECT_EQ(error_frame_head(), nullptr);
}

TEST_F(EngineError, PassOnKeepsTheFirstCodeThroughNestedCleanUp) {
  bool cleaned = false;
  const int32_t code = failure_code([&] {
    guarded_pass_on([] { raise_error(1202); }, [&] { cleaned = true; });
  });
  EXPECT_TRUE(cleaned);
  EXPECT_EQ(code, 1202);
}

TEST_F(EngineError, CodesWithoutEffectNeitherRecordNorJump) {
  for (int32_t code : {1187, 1188, 1191, 2136}) {
    EXPECT_EQ(failure_code([&] { EXPECT_EQ(raise_error(code), 0); }), -100) << code;
  }
  EXPECT_EQ(raise_error(raise_query), 0);
}

TEST_F(EngineError, StepTooSmallJumpsOnceUntilRearmed) {
  EXPECT_EQ(failure_code([] { raise_error(2135); }), 2135);
  raise_error(raise_clear);
  EXPECT_EQ(failure_code([] { EXPECT_EQ(raise_error(2135), 0); }), -100);
  EXPECT_EQ(raise_error(raise_query), 0);
  raise_error(raise_rearm);
  EXPECT_EQ(failure_code([] { raise_error(2135); }), 2135);
}

TEST_F(EngineError, OperationsAnswerWithoutJumping) {
  failure_code([] { raise_error(1001, 4); });
  EXPECT_EQ(raise_error(raise_query), 1001);
  EXPECT_EQ(raise_error(raise_object_index), 4);
  EXPECT_EQ(raise_error(raise_rearm), 1001);  // answers the code, clears the index
  EXPECT_EQ(raise_error(raise_object_index), -1);
  EXPECT_EQ(raise_error(raise_clear), 0);
  EXPECT_EQ(raise_error(raise_query), 0);
}

TEST_F(EngineError, RaiseWithoutIndexKeepsTheRecordedIndex) {
  failure_code([] { raise_error(1340, 9); });
  EXPECT_EQ(failure_code([] { raise_error(1341); }), 1341);
  EXPECT_EQ(raise_error(raise_object_index), 9);
}

TEST_F(EngineError, BlockLimitIsOutOfMemory) {
  EXPECT_EQ(failure_code([] { free_block(alloc_block(65500)); }), -100);
  EXPECT_EQ(failure_code([] { free_block(alloc_block(65501)); }), 1202);
}

TEST_F(EngineError, ElementLimitCountsTheOriginalElementSize) {
  // 16375 pointer-sized entries fit (4 bytes each in the original layout).
  EXPECT_EQ(failure_code([] { free_block(alloc_elements(16375, sizeof(void*), 4)); }), -100);
  EXPECT_EQ(failure_code([] { free_block(alloc_elements(16376, sizeof(void*), 4)); }), 1202);
}

TEST_F(EngineError, StandardAllocationFailureBecomesOutOfMemory) {
  // guarded catches a std::bad_alloc thrown inside the frame and reports it as 1202, the same code
  // the block and element limits produce.
  EXPECT_EQ(failure_code([] { throw std::bad_alloc(); }), 1202);
}
