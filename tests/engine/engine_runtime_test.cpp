/*
 * Covers small runtime pieces: progress reporting through a callback that can stop the work, 2-D
 * vector helpers, frames built as a rotation then a translation, engine objects locked and freed
 * through handles, and a scratch block split into equal arrays. Failing paths are observed with
 * guarded and raise_error(raise_query), and the code is cleared afterwards so later tests start
 * clean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "base/engine_error.h"
#include "base/engine_object.h"
#include "base/engine_progress.h"
#include "base/scratch_block.h"
#include "math/anchored_rotation.h"
#include "math/engine_vector.h"

using namespace qleng;

namespace {

int calls = 0;
double seen[3];
int32_t stop_at_call = 0;

void record_progress(int32_t* stop, double* low, double* current, double* high) {
  ++calls;
  EXPECT_EQ(*stop, 0);
  seen[0] = *low;
  seen[1] = *current;
  seen[2] = *high;
  // Setting *stop on the chosen call is how the callback halts the work; the reporting call that
  // invoked it then raises.
  if (calls == stop_at_call) *stop = 1;
}

}  // namespace

TEST(Progress, ReportsToTheCallbackAndAStopRaises2101) {
  calls = 0;
  stop_at_call = 3;
  report_count(1, 4);  // no callback set: nothing happens
  EXPECT_EQ(calls, 0);
  set_progress_callback(record_progress);
  const int32_t code = guarded(
      [] {
        report_progress(1, 2, 3);
        EXPECT_EQ(seen[2], 3);
        // report_count(1, 4) reaches the callback as the range 0 to 1, with current 1/4 = 0.25.
        report_count(1, 4);
        EXPECT_EQ(seen[0], 0.0);
        EXPECT_EQ(seen[1], 0.25);
        EXPECT_EQ(seen[2], 1.0);
        // This is the third call, so the callback sets stop and the raise of 2101 unwinds out of
        // the lambda before its return.
        report_fraction(0.5);
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
  set_progress_callback(nullptr);
  EXPECT_EQ(code, 2101);
  EXPECT_EQ(calls, 3);
  raise_error(raise_clear);
}

TEST(Vectors, Arithmetic) {
  vec2 v{};
  vec2_sum(v, 1, 2, 3, 5);
  EXPECT_EQ(v.x, 4);
  EXPECT_EQ(v.y, 7);
  vec2_difference(v, 1, 2, 3, 5);
  EXPECT_EQ(v.x, -2);
  EXPECT_EQ(v.y, -3);
  vec2_scaled(v, 2, {1.5, -1});
  EXPECT_EQ(v.x, 3);
  vec2_scaled2(v, {1.5, -1}, 2);
  EXPECT_EQ(v.y, -2);
  vec2_quotient(v, {3, 6}, 3);
  EXPECT_EQ(v.y, 2);
  vec2_negate(v, {3, -6});
  EXPECT_EQ(v.x, -3);
  EXPECT_EQ(v.y, 6);
  EXPECT_EQ(vec2_length({3, 4}), 5);
  vec3 p{};
  vec3_scaled(p, -2, {1, 2, 3});
  EXPECT_EQ(p.angle, -6);
}

TEST(Vectors, QuietNanHasTheEnginePattern) {
  std::uint64_t bits;
  std::memcpy(&bits, &quiet_nan, sizeof bits);
  EXPECT_EQ(bits, UINT64_C(0x7FF8002000000000));
  EXPECT_TRUE(std::isnan(quiet_nan));
}

TEST(Frames, RotationThenTranslationAndItsInverse) {
  frame f{};
  rotation_anchor f_anchor;
  anchored_frame(f, f_anchor, 1, 2, std::numbers::pi / 2);
  vec2 q{};
  // Rotating (1, 0) by pi/2 gives (0, 1), and translating by (1, 2) then gives (1, 3).
  frame_apply(q, f, {1, 0});
  EXPECT_NEAR(q.x, 1, 1e-15);
  EXPECT_NEAR(q.y, 3, 1e-15);

  frame inv{};
  frame_inverse(inv, f);
  vec2 back{};
  frame_apply(back, inv, q);
  EXPECT_NEAR(back.x, 1, 1e-15);
  EXPECT_NEAR(back.y, 0, 1e-15);
  // The inverse stores the negated angle, so applying it to q gives back the starting point (1,
  // 0).
  EXPECT_EQ(inv.angle, -f.angle);
}

TEST(Frames, ZeroAngleIsExact) {
  frame f{};
  rotation_anchor f_anchor;
  anchored_frame(f, f_anchor, 0.1, 0.2, 0);
  // A zero angle must give cos and sin of exactly 1 and 0, so applying f only adds the offset,
  // with no rounding.
  EXPECT_EQ(f.cos, 1.0);
  EXPECT_EQ(f.sin, 0.0);
  frame r{};
  rotation_anchor r_anchor;
  anchored_rotation(r, r_anchor, 0);
  const frame id{1.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(std::memcmp(&r, &id, sizeof r), 0);
  vec2 q{};
  frame_apply(q, f, {0.7, 0.3});
  EXPECT_EQ(q.x, 0.7 + 0.1);
  EXPECT_EQ(q.y, 0.3 + 0.2);
}

namespace {

int destroyed = 0;
struct counted : engine_object {
  ~counted() override { ++destroyed; }
};

}  // namespace

TEST(EngineObject, StartsLockedAndIsFreedThroughItsHandle) {
  destroyed = 0;
  counted* object = alloc_object<counted>();
  EXPECT_EQ(object->lock_flag(), 1);
  // unlock answers the object's handle, which lock_object turns back into the same object and
  // locks again.
  EXPECT_EQ(object->unlock(), object->handle());
  EXPECT_EQ(object->lock_flag(), 0);
  EXPECT_EQ(lock_object(object->handle()), object);
  EXPECT_EQ(object->lock_flag(), 1);
  EXPECT_EQ(object_of_handle(object->handle()), object);
  EXPECT_EQ(lock_object(nullptr), nullptr);
  free_object(nullptr);
  object->destroy(true);
  EXPECT_EQ(destroyed, 1);
}

TEST(EngineObject, ObjectsAboveTheBlockLimitAreOutOfMemory) {
  struct huge : engine_object {
    char bytes[70000];
  };
  const int32_t code = guarded(
      [] {
        alloc_object<huge>();
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
  EXPECT_EQ(code, 1202);
  raise_error(raise_clear);
}

TEST(ScratchBlock, TenConsecutiveArraysThatGrowOnlyWhenAsked) {
  scratch_block scratch;
  scratch.reserve(100);
  EXPECT_EQ(scratch.capacity(), 100);
  for (int i = 1; i < scratch_block::array_count; ++i) {
    // Each array starts exactly capacity entries after the one before it, so array(9)[99] is the
    // last entry of the block.
    EXPECT_EQ(scratch.array(i) - scratch.array(i - 1), 100);
  }
  scratch.array(9)[99] = 7;  // the last entry lies inside the block
  // A smaller reserve leaves the capacity unchanged.
  scratch.reserve(50);
  EXPECT_EQ(scratch.capacity(), 100);
  scratch.release();
  EXPECT_EQ(scratch.capacity(), 0);
  EXPECT_EQ(scratch.array(0), nullptr);
}
