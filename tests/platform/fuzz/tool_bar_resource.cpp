// Fuzz target: a TOOLBAR resource from any bytes gives its picture size and
// commands, or nothing, without a crash; what it gives fits the bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tool_bar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SIZE picture{};
  std::vector<platform::UINT> commands;
  if (!platform::ParseToolBarResource(data, size, &picture, &commands)) {
    if (!commands.empty()) __builtin_trap();
    return 0;
  }
  if (8 + 2 * commands.size() != size || picture.cx < 1 || picture.cy < 1 || picture.cx > 255 || picture.cy > 255)
    __builtin_trap();
  for (platform::UINT id : commands)
    if (id > 0xFFFF) __builtin_trap();
  return 0;
}
