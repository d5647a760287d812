/*
 * Tests the registry's pools and object factory, with counted_object registered under its own code
 * so that live_objects tracks every construction and destruction. record_pool hands out fixed-size
 * records from blocks. object_pool keeps spare objects up to a limit that depends on whether the
 * pool is locked. new_engine_object and release_engine_object make and return objects by
 * description code. Each test gets a fresh registry, made current in SetUp and destroyed in
 * TearDown, which also checks that no counted object survives.
 */
#include "objects/engine_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "api/world_slots.h"
#include "base/engine_error.h"
#include "base/engine_startup.h"
#include "objects/model_object.h"

using namespace qleng;

namespace {

// A pooled kind of object under a code of its own, counting live objects.
constexpr int32_t test_code = 9001;
int live_objects = 0;

class counted_object : public model_object {
 public:
  counted_object() { ++live_objects; }
  ~counted_object() override { --live_objects; }
  int32_t type_code() const override { return test_code; }
};

model_object* make_counted() { return alloc_object<counted_object>(); }

// Built during static initialisation, before any test runs; object_pool(test_code) depends on it
// to make counted objects.
const object_maker_registration registration{test_code, &make_counted};

class Registry : public testing::Test {
 protected:
  void SetUp() override {
    registry = static_cast<engine_registry*>(create_engine_registry());
    engine.current_registry = registry;
  }
  void TearDown() override {
    registry->destroy(true);
    engine.current_registry = nullptr;
    // Destroying the registry must also destroy every pooled spare, or this count stays above
    // zero.
    EXPECT_EQ(live_objects, 0);
  }
  // The code raised by f, 0 when it raises nothing.
  template <class F>
  int32_t raised_by(F f) {
    return guarded(
        [&] {
          f();
          return int32_t{0};
        },
        [] {
          // The code is cleared after it is read, so the next raise in the same test starts from
          // nothing.
          const int32_t code = raise_error(raise_query);
          raise_error(raise_clear);
          return code;
        });
  }
  engine_registry* registry = nullptr;
};

}  // namespace

TEST_F(Registry, RecordPoolGrowsAndShrinksByBlocks) {
  record_pool pool(24);
  std::vector<void*> taken;
  // The 101st record lands in block 1, and giving it back frees that block, so a block that
  // empties is released at once.
  for (int i = 0; i < 101; ++i) taken.push_back(pool.take());
  EXPECT_EQ(pool.blocks_allocated(), 2);
  for (void* r : taken) {
    EXPECT_EQ(static_cast<pool_record*>(r)->in_use, 1);
  }
  EXPECT_EQ(static_cast<pool_record*>(taken[100])->block, 1);
  pool.give_back(taken[100]);
  EXPECT_EQ(pool.blocks_allocated(), 1);
  pool.give_back(taken[3]);
  EXPECT_EQ(pool.take(), taken[3]);  // the lowest free record comes first
  // One more take after the reused record needs a record past block 0 again, so a second block is
  // allocated.
  pool.take();
  EXPECT_EQ(pool.blocks_allocated(), 2);
}

TEST_F(Registry, RecordPoolIsFullAtTenThousand) {
  record_pool pool(8);
  for (int i = 0; i < 10000; ++i) pool.take();
  // Ten thousand records fill the pool; one more raises code_out_of_memory instead of growing the
  // pool.
  EXPECT_EQ(raised_by([&] { pool.take(); }), code_out_of_memory);
}

TEST_F(Registry, PoolRecordsByPoolCode) {
  void* link = take_pool_record(engine_registry::body_links_code);
  void* endpoint = take_pool_record(engine_registry::sweep_endpoints_code);
  EXPECT_NE(link, nullptr);
  EXPECT_NE(endpoint, nullptr);
  // Pool code 7 names no pool, so no record is taken.
  EXPECT_EQ(take_pool_record(7), nullptr);
  free_pool_record(engine_registry::body_links_code, link);
  free_pool_record(engine_registry::sweep_endpoints_code, endpoint);
  EXPECT_EQ(registry->body_links.blocks_allocated(), 0);
  EXPECT_EQ(registry->sweep_endpoints.blocks_allocated(), 0);
}

TEST_F(Registry, ObjectPoolSpareLimits) {
  object_pool pool(test_code);
  pool.lock();
  std::vector<model_object*> made;
  for (int i = 0; i < 201; ++i) made.push_back(pool.take());
  EXPECT_EQ(live_objects, 201);
  for (model_object* o : made) pool.put(o);
  // While locked the pool keeps up to 200 spares and destroys the rest; unlocking trims it to 10.
  EXPECT_EQ(pool.spare_count(), 200);
  EXPECT_EQ(live_objects, 200);  // the 201st was destroyed
  pool.unlock();
  EXPECT_EQ(pool.spare_count(), 10);
  EXPECT_EQ(live_objects, 10);
  pool.lock();
  for (int i = 0; i < 5; ++i) pool.put(alloc_object<counted_object>());
  EXPECT_EQ(pool.spare_count(), 15);
  pool.unlock();
  EXPECT_EQ(pool.spare_count(), 10);
  EXPECT_EQ(live_objects, 10);
}

TEST_F(Registry, ObjectPoolReusesLastInFirstOut) {
  object_pool pool(test_code);
  model_object* a = pool.take();
  model_object* b = pool.take();
  pool.put(a);
  pool.put(b);
  EXPECT_EQ(b->lock_flag(), 0);  // unlocked while the pool is
  model_object* again = pool.take();
  // The last object put is the first taken, and taking it locks it again.
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->lock_flag(), 1);
  pool.put(again);
}

TEST_F(Registry, UnknownCodesRaise1360) {
  EXPECT_EQ(raised_by([] { new_engine_object(9999); }), code_unknown_type);
  EXPECT_EQ(raised_by([] { new_engine_object(test_code); }), code_unknown_type)
      << "a registered maker does not make the code a description code";
  EXPECT_EQ(raised_by([] { new_engine_object(41); }), code_unknown_type);
}

TEST_F(Registry, NewObjectsStartCleanAndGoBack) {
  model_object* table = new_engine_object(1701);
  EXPECT_EQ(table->type_code(), 1701);
  EXPECT_EQ(table->family_code(), 1701);
  EXPECT_EQ(table->id, 0);
  EXPECT_EQ(table->variable_list(), nullptr);
  EXPECT_EQ(table->extra_state_size(), 0);
  release_engine_object(table);
}

TEST_F(Registry, SteppersComeFromTheirPool) {
  model_object* stepper = new_engine_object(204);
  EXPECT_EQ(stepper->type_code(), 204);
  release_engine_object(stepper);
  EXPECT_EQ(registry->stepper_pool.spare_count(), 1);
  EXPECT_EQ(new_engine_object(204), stepper);
  release_engine_object(stepper);
}
