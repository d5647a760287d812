// Entry points of the interface whose implementations are not in this build
// yet. Each answers the engine's "not available" code, or the failure answer
// of its own convention where its result is a count, a handle or a pointer;
// none reports success. An implementation replaces its entry here.
#include "engine_codes.h"
#include "qleng.h"

using qleng::code_not_available;

extern "C" {

QLENG_API int32_t run_world(void*, void*, void*, int32_t, void*, qleng_progress_fn,
                            int32_t* status) {
  if (status != nullptr) {
    for (int i = 0; i < 13; ++i) status[i] = 0;
    status[0] = code_not_available;
    status[1] = -1;
    status[2] = -1;
  }
  return code_not_available;
}

QLENG_API int32_t load_hist(void*, void*) { return code_not_available; }

}  // extern "C"
