// The export that reads a world description into a world.
#include "api/world_slots.h"
#include "base/engine_codes.h"
#include "qleng.h"

extern "C" {

// A handle that names no world has nothing to read into: out of memory, as
// for a world that new_world could not make.
QLENG_API int32_t read_world(void* handle, char* text, int32_t length) {
  return qleng::guarded_world_call(handle, qleng::release_free_lock, qleng::code_out_of_memory,
                                   [&](qleng::world& w) { w.read(text, text == nullptr ? 0 : length); });
}

}  // extern "C"
