// Reads arbitrary bytes as a world description and links what was read.
#include <cstddef>
#include <cstdint>

#include "link_world_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* world = [] {
    init_engine();
    return new_world();
  }();
  link_world_fuzz::run_input(world, data, size);
  return 0;
}
