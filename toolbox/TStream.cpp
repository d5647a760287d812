/*
 * Gives every TStream its checksum, error check and search, built only on the virtual length,
 * position and ReadAt members.
 */
#include "TStream.h"

#include <cstring>

#include "ZNException.h"

namespace {
constexpr int kChecksumSamples = 111;
constexpr uint32_t kChecksumSeed = 0x5A4E5354;  // "TSNZ"
}  // namespace

int32_t TStream::SampledChecksum(int32_t start) {
  const int32_t last = GetLength() - 1;
  // An empty stream has last -1, so any start fails.
  if (start < 0 || start > last) Failure(0, 0);
  uint32_t sum = kChecksumSeed;
  for (int i = 1; i <= kChecksumSamples; ++i) {
    // Samples fall at start plus the span divided by i; with start 0 and last 100 they read at
    // 100, 50, 33, 25 and so on toward the start.
    const int32_t at = start + (last - start) / i;
    // Near the end fewer than four bytes are read, and the rest of the sample stays zero.
    const int32_t count = last - at + 1 < 4 ? last - at + 1 : 4;
    unsigned char sample[4] = {0, 0, 0, 0};
    ReadAt(at, count, sample);
    uint32_t word;
    std::memcpy(&word, sample, 4);
    sum += word;
  }
  return static_cast<int32_t>(sum);
}

void TStream::FailIfError(int16_t code) {
  if (code != 0) Failure(0, 0);
}

void TStream::SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) {
  const int32_t length = GetLength();
  unsigned char window[2];
  position = GetPosition();
  while (position + 1 < length) {
    ReadAt(position, 2, window);
    if (test(window, user) != 0) break;
    ++position;
  }
  // The last byte is tested alone with a zero second byte; when the test refuses it, the position
  // ends at the length.
  if (position + 1 == length) {
    ReadAt(position, 1, window);
    window[1] = 0;
    if (test(window, user) == 0) ++position;
  }
  SetPosition(position);
}
