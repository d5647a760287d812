/*
 * Handles are slot numbers cast to pointers, 1 to world_slot_count, and any other value maps to
 * slot 0, which new_world never fills, so it finds no world. Each export brackets its work with
 * select_world and release_world. The registry and formula system are locked at selection only
 * while no slot is held, and unlocked at release only when none is held. A held slot therefore
 * keeps them locked between calls, and its own world too.
 */
#include "api/world_slots.h"

#include <cstdint>

namespace qleng {

int32_t slot_of_handle(void* handle) {
  const auto slot = reinterpret_cast<std::uintptr_t>(handle);
  // Handle 3 gives slot 3; 0, a negative value or one past world_slot_count gives 0.
  return slot >= 1 && slot <= world_slot_count ? static_cast<int32_t>(slot) : 0;
}

void* handle_of_slot(int32_t slot) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(slot));
}

world* world_of_handle(void* handle) { return engine.slots[slot_of_handle(handle)]; }

void select_world(void* handle) {
  if (engine.held_count == 0) {
    lock_object(engine.registry);
    lock_object(engine.formula_system);
  }
  engine.current_registry = engine.registry;
  engine.current_formula_system = engine.formula_system;
  const int32_t slot = slot_of_handle(handle);
  engine.current_world = engine.slots[slot];
  // A held world is still locked from its earlier call, so it is not locked a second time.
  if (engine.current_world != nullptr && !engine.held[slot]) engine.current_world->lock();
}

namespace {

void clear_held(int32_t slot) {
  if (engine.held[slot]) {
    engine.held[slot] = 0;
    --engine.held_count;
  }
}

}  // namespace

// Only release_free_lock and release_destroy end a hold; release_hold starts one and counts it
// once, however often it repeats.
void release_world(void* handle, release_mode mode) {
  const int32_t slot = slot_of_handle(handle);
  world* w = engine.slots[slot];
  if (w != nullptr) {
    switch (mode) {
      case release_none:
        break;
      case release_hold:
        if (!engine.held[slot]) {
          engine.held[slot] = 1;
          ++engine.held_count;
        }
        break;
      case release_free_lock:
        clear_held(slot);
        w->unlock();
        break;
      case release_destroy:
        clear_held(slot);
        engine.slots[slot] = nullptr;
        w->destroy(true);
        break;
    }
  }
  // The registry and formula system are unlocked only when no slot is held, undoing the lock
  // select_world took under the same condition.
  engine.current_world = nullptr;
  if (engine.held_count == 0) {
    if (engine.registry != nullptr) engine.registry->unlock();
    if (engine.formula_system != nullptr) engine.formula_system->unlock();
  }
}

void empty_world_slots() {
  // Slot 0 is included, so it too stays empty.
  for (int32_t slot = 0; slot <= world_slot_count; ++slot) {
    engine.slots[slot] = nullptr;
    engine.held[slot] = 0;
  }
  engine.held_count = 0;
}

}  // namespace qleng
