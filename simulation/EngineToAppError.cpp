/*
 * Converts an engine result to a program error number through a few range checks.
 */
#include "EngineToAppError.h"

#include <limits>

int16_t EngineToAppError(int32_t code) {
  constexpr int32_t kEngineMemoryFull = 1202;
  constexpr int32_t kEngineCodeOffset = 29999;
  if (code == 0) return 0;
  if (code == kEngineMemoryFull) return -108;
  // Computed in 64 bits so no code overflows; code 1 gives -29998.
  const int64_t error = static_cast<int64_t>(code) - kEngineCodeOffset;
  if (error >= 0 || error < std::numeric_limits<int16_t>::min()) return -kEngineCodeOffset;
  return static_cast<int16_t>(error);
}
