/*
 * Holds one world model and a spare memory block. construct_model builds, resets and unlocks the
 * model with a 55000-byte reserve. read and clear first drop the run state, and release_run brings
 * back the 25000-byte reserve when a run was prepared. read frees the reserve while the model is
 * locked, so the reading can use that memory.
 */
#include "world.h"

#include "engine_error.h"
#include "engine_memory.h"
#include "world_reader.h"

namespace qleng {

namespace {
constexpr int32_t built_reserve = 55000;
constexpr int32_t released_reserve = 25000;
}  // namespace

world::~world() {
  if (model != nullptr) {
    release_run();
    model->destroy(true);
  }
  free_reserve();
}

void world::construct_model() {
  // A new model starts with no run, underived settings and no pending restore.
  prepared = stepper_started = settings_derived = restore_needed = 0;
  world_model* built = alloc_object<world_model>();
  model = built;
  set_current_model(built);
  built->reset();
  make_reserve(built_reserve);
  built->unlock();
  set_current_model(nullptr);
}

void world::clear() {
  release_run();
  the_model().free_all();
  make_reserve(built_reserve);
}

void world::read(const char* text, int32_t length) {
  release_run();
  // The reserve is given back so the reading can use its memory.
  free_reserve();
  world_model& m = the_model();
  m.lock();
  set_current_model(&m);
  guarded_pass_on(
      [&] {
        read_world_text(text, length, m.read_objects, m.settings);
        m.add_read_objects();
        m.publish_warning_switches();
      },
      [&] {
        m.unlock();
        make_reserve(released_reserve);
      });
  m.unlock();
  make_reserve(released_reserve);
}

void world::release_run() {
  if (prepared) {
    prepared = 0;
    make_reserve(released_reserve);
  }
  // Set on every call, even when no run was prepared.
  restore_needed = 1;
}

void world::make_reserve(int32_t bytes) {
  // Freeing first means at most one reserve block is ever held.
  free_reserve();
  reserve_block = try_alloc_block(bytes);
  // For example, 55000 falls back to 27500; if both fail the block stays null.
  if (reserve_block == nullptr) reserve_block = try_alloc_block(bytes / 2);
}

void world::free_reserve() {
  free_block(reserve_block);
  reserve_block = nullptr;
}

}  // namespace qleng
