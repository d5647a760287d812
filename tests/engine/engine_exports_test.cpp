/*
 * Exercises the engine's exported lifecycle. init_engine builds a registry and a formula system,
 * new_world hands out handles that are slot numbers 1 to world_slot_count cast to pointers, and
 * free_world and free_engine release them. The shared parts stay locked while any world is held,
 * which the held flags and held_count track. guarded_world_call either releases its world or keeps
 * it held, after success or failure alike. The allocation budget hook makes init_engine and
 * new_world fail at chosen allocations.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/world_slots.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "qleng.h"

using namespace qleng;

namespace {

class Exports : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(init_engine(), 0); }
  void TearDown() override {
    // free_world on an empty or unmade slot changes nothing, so every slot can be freed without
    // tracking which ones were made.
    for (int32_t slot = 1; slot <= world_slot_count; ++slot) free_world(handle_of_slot(slot));
    EXPECT_EQ(free_engine(), 0);
    EXPECT_EQ(engine.registry, nullptr);
    EXPECT_EQ(engine.formula_system, nullptr);
  }
  // A handle is the slot number itself, so this cast gives the index into engine.slots and
  // engine.held.
  static std::uintptr_t slot(void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }
};

}  // namespace

TEST_F(Exports, InitBuildsTheEnginePartsUnlocked) {
  ASSERT_NE(engine.registry, nullptr);
  ASSERT_NE(engine.formula_system, nullptr);
  EXPECT_EQ(engine.registry->lock_flag(), 0);
  EXPECT_EQ(engine.formula_system->lock_flag(), 0);
  EXPECT_EQ(free_engine(), 0);
  EXPECT_EQ(init_engine(), 0);  // may be started again after free_engine
}

TEST_F(Exports, TenWorldsThenNullAndFreedSlotsAreReusedLowestFirst) {
  std::vector<void*> worlds;
  for (int i = 0; i < 10; ++i) worlds.push_back(new_world());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(slot(worlds[i]), std::uintptr_t(i + 1));
  EXPECT_EQ(new_world(), nullptr);

  EXPECT_EQ(free_world(worlds[6]), 0);
  EXPECT_EQ(free_world(worlds[2]), 0);
  // Slot 3 held worlds[2]; after the two frees new_world fills 3 before 7, taking the lowest free
  // slot first.
  EXPECT_EQ(engine.slots[3], nullptr);
  EXPECT_EQ(slot(new_world()), 3u);
  EXPECT_EQ(slot(new_world()), 7u);
  EXPECT_EQ(new_world(), nullptr);
}

TEST_F(Exports, NullAndStrayHandlesChangeNothing) {
  void* w = new_world();
  for (void* h : {static_cast<void*>(nullptr), handle_of_slot(11), handle_of_slot(-1),
                  handle_of_slot(5)}) {
    EXPECT_EQ(free_world(h), 0);
    EXPECT_EQ(clear_world(h), 0);
    EXPECT_EQ(unlock_world(h), 0);
  }
  EXPECT_NE(engine.slots[slot(w)], nullptr);
  EXPECT_EQ(engine.held_count, 0);
}

TEST_F(Exports, WorldIsUnlockedBetweenCalls) {
  void* w = new_world();
  world* built = engine.slots[slot(w)];
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->lock_flag(), 0);
  EXPECT_EQ(engine.held[slot(w)], 0);
  EXPECT_EQ(clear_world(w), 0);
  EXPECT_EQ(built->lock_flag(), 0);
  EXPECT_EQ(unlock_world(w), 0);
  EXPECT_EQ(built->lock_flag(), 0);
  // unlock_world on a world that is not held leaves it unlocked but sets restore_needed.
  EXPECT_EQ(built->restore_needed, 1);
  EXPECT_EQ(engine.current_world, nullptr);
}

TEST_F(Exports, HeldFlagsKeepTheSharedPartsLockedUntilTheLastRelease) {
  void* a = new_world();
  void* b = new_world();
  // What run_world does at its end: keep the world held.
  for (void* h : {a, b, a}) {
    select_world(h);
    release_world(h, release_hold);
  }
  // a was released with a hold twice but counts once, so held_count counts held worlds, not
  // releases.
  EXPECT_EQ(engine.held_count, 2);
  EXPECT_EQ(engine.held[slot(a)], 1);
  EXPECT_EQ(engine.slots[slot(a)]->lock_flag(), 1);
  EXPECT_EQ(engine.registry->lock_flag(), 1);
  EXPECT_EQ(engine.formula_system->lock_flag(), 1);

  EXPECT_EQ(unlock_world(a), 0);
  EXPECT_EQ(engine.held_count, 1);
  EXPECT_EQ(engine.held[slot(a)], 0);
  EXPECT_EQ(engine.slots[slot(a)]->lock_flag(), 0);
  EXPECT_EQ(engine.registry->lock_flag(), 1);

  EXPECT_EQ(free_world(b), 0);  // freeing a held world releases its hold
  EXPECT_EQ(engine.held_count, 0);
  // With b's hold gone held_count reaches 0, and only then are the shared registry and formula
  // system unlocked.
  EXPECT_EQ(engine.registry->lock_flag(), 0);
  EXPECT_EQ(engine.formula_system->lock_flag(), 0);
}

TEST_F(Exports, FailureInsideAGuardedWorldCallReturnsItsCodeAndTheEngineStaysUsable) {
  void* w = new_world();
  world* built = engine.slots[slot(w)];
  // The shape of read_world: released after a failure as after success.
  EXPECT_EQ(guarded_world_call(w, release_free_lock, -5, [](world&) { raise_error(1340, 12); }),
            1340);
  EXPECT_EQ(error_frame_head(), nullptr);
  EXPECT_EQ(built->lock_flag(), 0);
  EXPECT_EQ(engine.registry->lock_flag(), 0);
  EXPECT_EQ(engine.current_world, nullptr);
  raise_error(raise_clear);

  // The shape of load_hist: the world stays held after a failure.
  EXPECT_EQ(guarded_world_call(w, release_hold, -5, [](world&) { raise_error(1201); }), 1201);
  EXPECT_EQ(engine.held[slot(w)], 1);
  EXPECT_EQ(built->lock_flag(), 1);
  EXPECT_EQ(engine.registry->lock_flag(), 1);
  raise_error(raise_clear);

  EXPECT_EQ(guarded_world_call(w, release_free_lock, -5, [](world& inside) {
              EXPECT_EQ(&inside, engine.current_world);
            }),
            0);
  EXPECT_EQ(engine.held_count, 0);
  // Slot 9 holds no world, so the call returns the supplied fallback -5 without running the body.
  EXPECT_EQ(guarded_world_call(handle_of_slot(9), release_free_lock, -5, [](world&) {}), -5);
  EXPECT_EQ(clear_world(w), 0);
  EXPECT_NE(new_world(), nullptr);
}

TEST_F(Exports, RunWorldWithoutRoomForAFrameReportsAFullHistory) {
  void* w = new_world();
  int32_t status[13];
  std::fill(std::begin(status), std::end(status), 7);
  // With no room for a history frame, run_world fails with 1201 and writes it to status[0];
  // status[2] becomes -1 and status[12] becomes 0, replacing the 7 fill.
  EXPECT_EQ(run_world(w, nullptr, nullptr, 0, nullptr, nullptr, status), 1201);
  EXPECT_EQ(status[0], 1201);
  EXPECT_EQ(status[2], -1);
  EXPECT_EQ(status[12], 0);
}

TEST_F(Exports, OutOfMemoryLeavesNoHalfBuiltState) {
  EXPECT_EQ(free_engine(), 0);
  // A budget of 0 makes the first allocation fail and a budget of 1 the second; -1 lifts the
  // limit, so the init_engine after the loop succeeds.
  for (int32_t budget : {0, 1}) {  // the registry, then the formula system fails
    set_allocation_budget(budget);
    EXPECT_EQ(init_engine(), 1202) << budget;
    set_allocation_budget(-1);
    EXPECT_EQ(engine.registry, nullptr);
    EXPECT_EQ(engine.formula_system, nullptr);
  }
  ASSERT_EQ(init_engine(), 0);

  set_allocation_budget(0);
  EXPECT_EQ(new_world(), nullptr);
  // the world, its model with the model's ground body and default constraint,
  // but not its reserve block: still built
  set_allocation_budget(4);
  void* w = new_world();
  set_allocation_budget(-1);
  EXPECT_EQ(slot(w), 1u);
  EXPECT_EQ(engine.slots[1]->reserve_block, nullptr);
  EXPECT_EQ(engine.registry->lock_flag(), 0);
}

TEST_F(Exports, FreeEngineFreesTheWorldsLeftInSlots) {
  new_world();
  void* held = new_world();
  select_world(held);
  release_world(held, release_hold);
  EXPECT_EQ(free_engine(), 0);
  for (int32_t s = 1; s <= world_slot_count; ++s) EXPECT_EQ(engine.slots[s], nullptr);
  EXPECT_EQ(engine.held_count, 0);
}

TEST(SuggestExternalDt, TableStepAndSpeedLimit) {
  struct row {
    double size;
    int32_t count;
    double speed;
    double step;
  };
  const row rows[] = {
      {5, 1, 1, 0.02},         {5, 1, 0, 0.02},       {5, 1, -3, 0.02},
      {5, 2, 1, 0.02},    {5, 2, 100, 0.005},    {5, 1, 10000, 0.005},
      {2e11, 1, 0, 200000},    {1e11, 1, 0, 10000},   {1.5e10, 1, 0, 10000},
      {2e9, 1, 0, 300},        {2e8, 1, 0, 10},       {2e7, 1, 0, 5},
      {2e6, 1, 0, 2},          {2e5, 1, 0, 1},        {2e4, 1, 0, 0.5},
      {2e3, 1, 0, 0.2},        {200, 1, 0, 0.1},      {20, 1, 0, 0.05},
      {10, 1, 0, 0.02},        {1, 1, 0, 0.01},       {0.05, 1, 0, 0.005},
      {0.005, 1, 0, 0.002},    {0.001, 1, 0, 0.001},  {0, 1, 0, 0.001},
      {-4, 1, 0, 0.001},
  };
  for (const row& r : rows) {
    double step = -1, tolerance = -1, ignored = 0;
    EXPECT_EQ(suggest_external_dt(&r.size, r.count, &r.speed, &ignored, &ignored, &step, &tolerance),
              0);
    EXPECT_DOUBLE_EQ(step, r.step) << r.size << " " << r.speed;
    EXPECT_DOUBLE_EQ(tolerance, r.size * 0.01);
  }
}
