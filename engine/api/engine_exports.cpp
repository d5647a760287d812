// The world functions of the library interface.
#include "api/world_slots.h"
#include "base/engine_error.h"
#include "base/engine_startup.h"
#include "qleng.h"

using namespace qleng;

namespace {

// Each part may be missing, as after a partly failed init_engine, so each is checked before it is
// destroyed; all four pointers end null either way.
void destroy_engine_parts() {
  if (engine.registry != nullptr) engine.registry->destroy(true);
  if (engine.formula_system != nullptr) engine.formula_system->destroy(true);
  engine.registry = engine.formula_system = nullptr;
  engine.current_registry = engine.current_formula_system = nullptr;
}

// Slot 0 is never handed out, since its handle would be the null pointer; 0 here means every slot
// is taken, which new_world turns into a null handle.
int32_t first_free_slot() {
  for (int32_t slot = 1; slot <= world_slot_count; ++slot) {
    if (engine.slots[slot] == nullptr) return slot;
  }
  return 0;
}

double table_step(double size) {
  struct row {
    double above;
    double step;
  };
  static constexpr row rows[] = {
      {1e11, 200000}, {1e10, 10000}, {1e9, 300},  {1e8, 10},     {1e7, 5},
      {1e6, 2},       {100000, 1},   {10000, 0.5}, {1000, 0.2},  {100, 0.1},
      {10, 0.05},     {1, 0.02},     {0.1, 0.01},  {0.01, 0.005}, {0.001, 0.002},
  };
  for (const row& r : rows) {
    if (size > r.above) return r.step;
  }
  return 0.001;
}

}  // namespace

extern "C" {

// On any failure the parts made so far are destroyed and out-of-memory is answered; on success
// both parts are left unlocked and every slot empty.
QLENG_API int32_t init_engine(void) {
  return export_boundary(int32_t{code_out_of_memory}, [] {
    return guarded(
        [] {
          empty_world_slots();
          engine.registry = create_engine_registry();
          engine.registry->unlock();
          engine.formula_system = create_engine_formula_system();
          engine.formula_system->unlock();
          return int32_t{0};
        },
        [] {
          destroy_engine_parts();
          return int32_t{code_out_of_memory};
        });
  });
}

// Worlds still in slots are freed first: they give their objects back to the
// registry, and a handle kept past free_engine would name a world whose
// registry is gone.
QLENG_API int32_t free_engine(void) {
  return export_boundary(int32_t{0}, [] {
    for (int32_t slot = 1; slot <= world_slot_count; ++slot) {
      if (engine.slots[slot] != nullptr) free_world(handle_of_slot(slot));
    }
    destroy_engine_parts();
    return int32_t{0};
  });
}

QLENG_API void* new_world(void) {
  return export_boundary(static_cast<void*>(nullptr), [] {
    const int32_t slot = first_free_slot();
    if (slot == 0) return static_cast<void*>(nullptr);
    // With no world selected, this and the release below only lock and unlock the registry and
    // formula system around the construction.
    select_world(nullptr);
    world* built = nullptr;
    return guarded(
        [&] {
          built = alloc_object<world>();
          built->construct_model();
          engine.slots[slot] = built;
          engine.held[slot] = 0;
          built->unlock();
          release_world(nullptr, release_none);
          return handle_of_slot(slot);
        },
        [&] {
          release_world(nullptr, release_none);
          engine.slots[slot] = nullptr;
          if (built != nullptr) built->destroy(true);
          return static_cast<void*>(nullptr);
        });
  });
}

QLENG_API int32_t free_world(void* handle) {
  // A null handle or an empty slot answers 0 and does nothing.
  if (handle == nullptr) return 0;
  return export_boundary(int32_t{0}, [&] {
    if (world_of_handle(handle) == nullptr) return int32_t{0};
    select_world(handle);
    release_world(handle, release_destroy);
    return int32_t{0};
  });
}

QLENG_API int32_t clear_world(void* handle) {
  return world_call(handle, release_free_lock, [](world& w) { w.clear(); });
}

QLENG_API int32_t unlock_world(void* handle) {
  return world_call(handle, release_free_lock, [](world& w) { w.release_run(); });
}

// The two unnamed arguments are ignored, and 0 is answered even when a required pointer is null
// and nothing is written.
QLENG_API int32_t suggest_external_dt(const double* size, int32_t count, const double* speed,
                                      const double*, const double*, double* frame_step,
                                      double* tolerance) {
  if (size == nullptr || speed == nullptr || frame_step == nullptr || tolerance == nullptr) {
    return 0;
  }
  double step = table_step(*size);
  if (*speed > 0.0) {
    // For size 100, speed 1000 and count 2: t = 100 / 1000 * 0.1 = 0.01, below the table's 0.05,
    // so the frame step is 0.01 and the tolerance 1% of the size, 1.
    const double t = *size / *speed * (count == 1 ? 10.0 : 0.1);
    if (t < step) step = t;
  }
  *frame_step = step;
  *tolerance = *size * 0.01;
  return 0;
}

}  // extern "C"
