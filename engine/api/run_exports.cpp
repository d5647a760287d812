// The exports that run a world: run_world computes one frame per call, and
// load_hist continues a run from the last frame of a history.
#include "api/world_slots.h"
#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "base/engine_warning.h"
#include "qleng.h"

using namespace qleng;

namespace {
// The number of int32 entries run_world writes: a caller's status array must hold 13.
constexpr int32_t status_longs = 13;
}  // namespace

extern "C" {

QLENG_API int32_t run_world(void* handle, void* inputs, void* history, int32_t history_bytes,
                            void*, qleng_progress_fn progress, int32_t* status) {
  return export_boundary(int32_t{code_out_of_memory}, [&] {
    int32_t ignored[status_longs];
    // Without a status array the results go to a local buffer, so the code below never tests for
    // null; entries 1 and 2 start at -1 for no object.
    int32_t* out = status != nullptr ? status : ignored;
    for (int32_t i = 0; i < status_longs; ++i) out[i] = 0;
    out[1] = out[2] = -1;
    world* w = world_of_handle(handle);
    if (w == nullptr) return out[0] = code_out_of_memory;
    set_progress_callback(progress);
    select_world(handle);
    guarded(
        [&] {
          w->reset_run();
          w->the_model().run_status = out;
          w->run_next_frame(inputs, history, history_bytes);
          post_warning(warning_end_frame);
          // The world stays held and locked until the next call; the kept warning is read only
          // after the frame is ended.
          release_world(handle, release_hold);
          const warning_record& r = *post_warning(code_none);
          out[0] = r.code;
          out[1] = r.first_index;
          out[2] = r.second_index;
        },
        [&] {
          release_world(handle, release_hold);
          // The recorded code and object index are reported, then cleared so that the next run
          // starts with no recorded failure.
          out[0] = raise_error(raise_query);
          out[1] = raise_error(raise_object_index);
          out[2] = -1;
          raise_error(raise_clear);
        });
    // The model must not keep the status pointer past the call, since it may point at the local
    // buffer.
    if (w->model != nullptr) w->the_model().run_status = nullptr;
    set_progress_callback(nullptr);
    return out[0];
  });
}

QLENG_API int32_t load_hist(void* handle, void* history) {
  return guarded_world_call(handle, release_hold, code_out_of_memory,
                            [&](world& w) { w.load_history(history); });
}

}  // extern "C"
