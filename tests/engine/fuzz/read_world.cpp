// Reads arbitrary bytes as a world description, text or binary (a first byte
// "F" selects the binary form), into one world that is cleared after each input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qleng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* world = [] {
    init_engine();
    return new_world();
  }();
  std::vector<char> text(data, data + size);
  read_world(world, text.data(), static_cast<int32_t>(text.size()));
  clear_world(world);
  return 0;
}
