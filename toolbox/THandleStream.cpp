/*
 * Streams here read and write a memory handle. Reads copy bytes after range checks that fail with
 * -39. Writes grow the handle through MakeRoom, copy the bytes, and move the position past the
 * data. Every position move goes through Skip, which the even and limited subclasses override, so
 * the base Read and WriteAt follow their rules. fLength is the handle size, so after growth it
 * includes the reserved bytes beyond the written data.
 */
#include "THandleStream.h"

#include <cstring>
#include <new>

#include "ZNException.h"

namespace {
constexpr int16_t kEndOfFile = -39;
}

void THandleStream::CheckRange(int32_t position, int32_t count, int64_t limit) {
  // The sum is taken in 64 bits so that a large position plus count cannot wrap. For example,
  // position 10 and count 5 against limit 12 fails.
  if (count < 0 || position < 0 || static_cast<int64_t>(position) + count > limit) Failure(kEndOfFile, 0);
}

void THandleStream::TruncateAtPosition() {
  SetHandleSizeOrFail(fHandle, fPosition);
  // fLength is kept equal to the handle size, so AtEnd then holds.
  fLength = fPosition;
}

void THandleStream::Read(int32_t count, void* buffer) {
  CheckRange(fPosition, count, fLength);
  if (count > 0) std::memcpy(buffer, *fHandle + fPosition, static_cast<size_t>(count));
  // Skip lets subclasses adjust the move; the even stream rounds an odd count up.
  Skip(count);
}

void THandleStream::ReadAt(int32_t position, int32_t count, void* buffer) {
  CheckRange(position, count, fLength);
  if (count > 0) std::memcpy(buffer, *fHandle + position, static_cast<size_t>(count));
}

// The test sees the byte at the position and the next byte, or 0 past the data. The search stops
// at the first non-zero answer, or at the smaller of fLength and limit, and leaves both position
// and fPosition there.
void THandleStream::SearchUpTo(int32_t limit, StreamSearchTest test, int32_t& position, void* user) {
  position = fPosition;
  while (position < fLength && position < limit) {
    const unsigned char window[2] = {static_cast<unsigned char>((*fHandle)[position]),
                                     position + 1 < fLength ? static_cast<unsigned char>((*fHandle)[position + 1])
                                                            : static_cast<unsigned char>(0)};
    if (test(window, user) != 0) break;
    ++position;
  }
  fPosition = position;
}

void THandleStream::SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) {
  SearchUpTo(fLength, test, position, user);
}

void THandleStream::MakeRoom(int32_t position, int32_t count, bool stepwise) {
  // One block of headroom below INT32_MAX keeps the rounding below from overflowing.
  if (count < 0 || position < 0 || static_cast<int64_t>(position) + count > INT32_MAX - (1 << fBlockShift))
    Failure(-108, 0);
  const int32_t end = position + count;
  // The end rounds up to the next block boundary and always stays strictly above end: end 100
  // gives 2048, end 2048 gives 4096.
  const int32_t need = ((end >> fBlockShift) + 1) << fBlockShift;
  if (fLength >= need) return;
  // Growing by steps takes 1.5 × length when that exceeds need. With length 8192 and need 10240
  // the size is 12288; with length 4096 and need 6144 it is 6144.
  int64_t size = stepwise ? static_cast<int64_t>(fLength) + fLength / 2 : need;
  if (size <= need || size > INT32_MAX) size = need;
  SetHandleSizeOrFail(fHandle, static_cast<int32_t>(size));
  fLength = static_cast<int32_t>(size);
}

void THandleStream::WriteAt(int32_t position, int32_t count, const void* buffer) {
  if (count == 0) return;
  MakeRoom(position, count, true);
  const int32_t end = position + count;
  std::memcpy(*fHandle + position, buffer, static_cast<size_t>(count));
  // The position moves only when the write ends past it.
  const int32_t advance = end - fPosition;
  Skip(advance > 0 ? advance : 0);
}

void THandleStream::AttachHandle(Handle handle) {
  fHandle = nullptr;
  ReleaseTarget();
  // A shift of 11 gives 2048-byte blocks. A null handle gives length 0.
  fBlockShift = 11;
  fPosition = 0;
  fHandle = handle;
  fLength = handle != nullptr ? GetHandleSize(handle) : 0;
}

void TEvenHandleStream::WriteAt(int32_t position, int32_t count, const void* buffer) {
  // For example, writing 3 bytes at 0 skips to 4 and zeroes byte 3.
  const int32_t before = fPosition;
  THandleStream::WriteAt(position, count, buffer);
  const int32_t end = position + count;
  // The block rounding always leaves room for the byte after the data.
  if ((end & 1) != 0 && fPosition > before) (*fHandle)[end] = 0;
}

int16_t TLimitedHandleStream::AtEnd() {
  // A position past the ceiling fails before the end test.
  if (fPosition > kCeiling) Failure(kEndOfFile, 0);
  return THandleStream::AtEnd();
}

void TLimitedHandleStream::Read(int32_t count, void* buffer) {
  // The ceiling is checked first, then the data length in the base class.
  CheckRange(fPosition, count, kCeiling);
  THandleStream::Read(count, buffer);
}

void TLimitedHandleStream::ReadAt(int32_t position, int32_t count, void* buffer) {
  CheckRange(position, count, kCeiling);
  THandleStream::ReadAt(position, count, buffer);
}

void TLimitedHandleStream::SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) {
  SearchUpTo(kCeiling, test, position, user);
  // If nothing matches below 64000, the search stops at 64000 and fails here.
  if (position > kCeiling - 1) Failure(kEndOfFile, 0);
}

void TLimitedHandleStream::Skip(int32_t n) {
  // Read and WriteAt move the position through Skip, so this check covers them too.
  if (static_cast<int64_t>(fPosition) + n > kCeiling) Failure(kEndOfFile, 0);
  THandleStream::Skip(n);
}

THandleStream* NewHandleStream(int16_t evenOffsets, Handle handle) {
  // Non-throwing new lets an allocation failure reach FailNIL.
  THandleStream* stream = evenOffsets != 0 ? new (std::nothrow) TEvenHandleStream : new (std::nothrow) THandleStream;
  FailNIL(stream);
  stream->AttachHandle(handle);
  return stream;
}

THandleStream* NewLimitedHandleStream(Handle handle) {
  THandleStream* stream = new (std::nothrow) TLimitedHandleStream;
  FailNIL(stream);
  stream->AttachHandle(handle);
  return stream;
}
