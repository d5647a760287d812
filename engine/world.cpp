#include "world.h"

#include "engine_memory.h"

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
  prepared = stepper_started = settings_derived = restore_needed = 0;
  make_reserve(built_reserve);
}

void world::clear() {
  release_run();
  make_reserve(built_reserve);
}

void world::release_run() {
  if (prepared) {
    prepared = 0;
    make_reserve(released_reserve);
  }
  restore_needed = 1;
}

void world::make_reserve(int32_t bytes) {
  free_reserve();
  reserve_block = try_alloc_block(bytes);
  if (reserve_block == nullptr) reserve_block = try_alloc_block(bytes / 2);
}

void world::free_reserve() {
  free_block(reserve_block);
  reserve_block = nullptr;
}

}  // namespace qleng
