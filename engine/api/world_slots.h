// The world slots behind the world handles: selecting and releasing the world
// of an export call, and the shapes of world exports.
#pragma once

#include <cstdint>

#include "base/engine_error.h"
#include "base/engine_object.h"
#include "base/engine_progress.h"
#include "base/engine_state.h"
#include "dynamics/world.h"

namespace qleng {

// Modes of release_world.
enum release_mode : int32_t {
  release_none = 0,  // no world
  release_hold = 1,  // keep the world held between calls
  release_free_lock = 2,  // release: clear the held flag and unlock the world
  release_destroy = 3,    // free: empty the slot and destroy the world
};

// The slot number of a handle, or 0 for the null handle and for any value that
// names no slot.
int32_t slot_of_handle(void* handle);
void* handle_of_slot(int32_t slot);
// The world of a handle; null when its slot is empty or the handle names none.
world* world_of_handle(void* handle);

// Makes the registry, the formula system and the handle's world current,
// locking what no held slot keeps locked already.
void select_world(void* handle);
void release_world(void* handle, release_mode mode);

// Empties every slot and clears every held flag.
void empty_world_slots();

// The shape of a world export with no failure path: clears the progress
// callback, selects the world, runs work(world) and releases with mode; a
// handle without a world does nothing. Answers 0.
template <class Work>
int32_t world_call(void* handle, release_mode mode, Work&& work) {
  return export_boundary(int32_t{0}, [&] {
    set_progress_callback(nullptr);
    world* w = world_of_handle(handle);
    if (w == nullptr) return int32_t{0};
    select_world(handle);
    work(*w);
    release_world(handle, mode);
    return int32_t{0};
  });
}

// The shape of a guarded world export: as world_call, with work(world) under
// an error frame; the slot is released with mode after success and failure
// alike. Answers 0 or the recorded code, and no_world for a handle without a
// world.
template <class Work>
int32_t guarded_world_call(void* handle, release_mode mode, int32_t no_world, Work&& work) {
  return export_boundary(int32_t{code_out_of_memory}, [&] {
    set_progress_callback(nullptr);
    world* w = world_of_handle(handle);
    if (w == nullptr) return no_world;
    select_world(handle);
    const int32_t result = guarded(
        [&] {
          work(*w);
          return int32_t{0};
        },
        [] { return raise_error(raise_query); });
    release_world(handle, mode);
    set_progress_callback(nullptr);
    return result;
  });
}

}  // namespace qleng
