// Reads arbitrary bytes as a world description and runs it for a few frames.
#include <cstddef>
#include <cstdint>

#include "run_world_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* world = [] {
    init_engine();
    return new_world();
  }();
  run_world_fuzz::run_input(world, data, size);
  return 0;
}
