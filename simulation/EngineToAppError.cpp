#include "EngineToAppError.h"

int16_t EngineToAppError(int32_t code) {
  constexpr int16_t kEngineMemoryFull = 1202;
  const auto n = static_cast<int16_t>(code & 0xFFFF);
  if (n == 0) return 0;
  if (n == kEngineMemoryFull) return -108;
  return static_cast<int16_t>(n - 29999);
}
