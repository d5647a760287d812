/*
 * Writes the engine's world data through the object writer with full mode and interface records
 * off, and refuses 16-bit values the engine cannot read.
 */
#include "TEngineDataWriter.h"

#include "ZNException.h"

namespace {
constexpr int32_t kLargestEngineShort = 32767;
constexpr int16_t kEngineShortOutOfRange = -25213;
}  // namespace

void TEngineDataWriter::IEngineDataWriter(TStream* stream) {
  IObjectWriter(stream);
  SetFullMode(0);
  SetInterfaceTags(0);
}

void TEngineDataWriter::WriteShort(int32_t value) {
  // The range is symmetric, so -32768 fails too.
  if (value > kLargestEngineShort || value < -kLargestEngineShort) Failure(kEngineShortOutOfRange, 0);
  TObjectWriter::WriteShort(value);
}
