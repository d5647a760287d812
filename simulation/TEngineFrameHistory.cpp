/*
 * Keeps the engine's frames in one handle, laid out as the header describes. Initialize must run
 * first: it makes the block and zeroes the header. SetFrameSize then fixes the frame width and
 * growth step that SetFrameCount, Grow and FramePointer rely on. Frames are found through
 * FramePointer, which maps ring frames to slots and checks the result against the block size.
 * Recorded buffers enter through InstallBuffer, which converts them to native doubles and keeps
 * them only when HeaderFits accepts the converted header. The value cursor is stored as a byte
 * offset into the block.
 */
#include "TEngineFrameHistory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "HistoryConverters.h"
#include "ZNException.h"

namespace {

// A size below this becomes the small-history size.
constexpr int32_t kSmallHistoryLimit = 58925, kSmallHistoryBytes = 58968;
// SetFrameCount sizes the block for at least this many frames, even when fewer are asked for.
constexpr int32_t kMinimumFrames = 10;
// Frames of up to 30 values grow by 24576 bytes and frames over 125 values grow by 100000 bytes.
// Frames in between grow by 800 bytes per value, so 50 values grow by 40000 bytes.
constexpr int32_t kSmallGrowthStep = 24576, kLargeGrowthStep = 100000, kGrowthFramesPerValue = 800;
constexpr int16_t kSmallFrame = 30, kLargeFrame = 125;
// Stored in header long 1. ConvertedBlock rejects a recorded block whose kind is below this value.
constexpr int32_t kHistoryKind = 2;
// Upper bound that HeaderFits places on the frame count and on the values per frame; it is the
// largest int16_t.
constexpr int16_t kMaxFrames = 32767;

// Reads recorded blocks before conversion, most significant byte first; the bytes 00 00 00 02 give
// 2.
int32_t BigEndianLongAt(Handle block, int32_t offset) {
  const auto* b = reinterpret_cast<const unsigned char*>(*block + offset);
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                              static_cast<uint32_t>(b[2]) << 8 | b[3]);
}

// memcpy reads the header long without assuming the address is aligned.
int32_t NativeLongAt(Handle block, int32_t offset) {
  int32_t value;
  std::memcpy(&value, *block + offset, 4);
  return value;
}

// Success is judged by the size the handle has afterwards.
bool Resize(Handle block, int32_t bytes) {
  SetHandleSize(block, bytes);
  return GetHandleSize(block) == bytes;
}

}  // namespace

TEngineFrameHistory::~TEngineFrameHistory() {
  if (fBuffer) {
    HUnlock(fBuffer);
    DisposeHandle(fBuffer);
  }
}

int32_t TEngineFrameHistory::HeaderLong(int index) const { return NativeLongAt(fBuffer, 4 * index); }

void TEngineFrameHistory::StoreHeaderLong(int index, int32_t value) { std::memcpy(*fBuffer + 4 * index, &value, 4); }

void TEngineFrameHistory::StoreFrameCount(int16_t n) {
  StoreHeaderLong(kCountLong, n);
  // The current frame never points past the new last frame. With n 0 it becomes -1, and with n 5 a
  // current frame of 8 becomes 4. The block itself is not resized here.
  fCurrentFrame = std::min<int16_t>(fCurrentFrame, static_cast<int16_t>(n - 1));
}

void TEngineFrameHistory::Initialize() {
  const int16_t error = ErrorOfFailure([&] {
    TFrameHistory::Initialize();
    fBuffer = NewHandle(kInitialHistoryBytes);
  });
  // Failure does not return, so the lines below run only after both steps succeeded.
  if (error != 0) {
    Free();
    Failure(error, 0);
  }
  fCapacity = kInitialHistoryBytes;
  // Zeroing the header makes ring, count and N start at 0.
  std::memset(*fBuffer, 0, kHistoryHeaderBytes);
  StoreHeaderLong(kKindLong, kHistoryKind);
}

char* TEngineFrameHistory::FramePointer(int16_t frame) const {
  if (frame < FirstFrame() || frame > LastFrame()) Failure(kFrameOutOfRange, 0);
  const int32_t ring = RingCapacity();
  int32_t slot = frame;
  // Frames up to the ring capacity keep their own slot. With capacity 5, frame 7 goes to slot 2
  // and frame 10 to slot 5, because a remainder of 0 means the last slot; frame 0 always stays in
  // slot 0.
  if (ring > 0 && ring < frame) {
    slot = frame % ring;
    if (slot == 0) slot = ring;
  }
  // The offset is computed in 64 bits so the bound check below cannot overflow.
  const int64_t offset = kHistoryHeaderBytes + static_cast<int64_t>(slot) * fBytesPerFrame;
  if (offset + fBytesPerFrame > GetHandleSize(fBuffer)) Failure(kFrameOutOfRange, 0);
  return *fBuffer + offset;
}

int16_t TEngineFrameHistory::FirstFrame() const {
  const int32_t ring = RingCapacity(), count = FrameCount();
  // With ring capacity 5 and 12 frames, only frames 8 to 11 can still be read. Without a ring, or
  // while the count is at most the capacity, the first frame is 0.
  return static_cast<int16_t>(ring > 0 && ring < count ? count - ring + 1 : 0);
}

void TEngineFrameHistory::SetFrameCount(int16_t n) {
  if (n < 0) n = 0;
  const int16_t count = FrameCount();
  if (n == count) return;
  // With 80-byte frames, 100 frames need 8000 bytes and get the small size of 58968 bytes. 1000
  // frames need 80000 bytes, plus 44 for the header.
  int32_t bytes = std::max<int32_t>(n, kMinimumFrames) * fBytesPerFrame;
  bytes = bytes < kSmallHistoryLimit ? kSmallHistoryBytes : bytes + kHistoryHeaderBytes;
  // When shrinking, the size is capped at the current capacity so the block never grows.
  if (n < count) bytes = std::min(bytes, fCapacity);
  SetSize(bytes);
  StoreFrameCount(n);
}

void TEngineFrameHistory::Reset() {
  (void)ErrorOfFailure([&] {
    SetFrameSize(0);
    SetSize(kInitialHistoryBytes);
  });
  StoreHeaderLong(kRingLong, 0);
  StoreHeaderLong(kCountLong, 0);
  fCurrentFrame = -1;
}

void TEngineFrameHistory::SetFrameSize(int16_t n) {
  fValuesPerFrame = n;
  fBytesPerFrame = 8 * n;
  // Only the in-memory fields change here; header long 10 is left as it was.
  if (n <= kSmallFrame)
    fGrowthStep = kSmallGrowthStep;
  else if (n > kLargeFrame)
    fGrowthStep = kLargeGrowthStep;
  else
    fGrowthStep = kGrowthFramesPerValue * n;
}

void TEngineFrameHistory::DropLastFrame() {
  // The count never drops below one frame.
  if (FrameCount() >= 2) SetFrameCount(static_cast<int16_t>(FrameCount() - 1));
}

void TEngineFrameHistory::SetSize(int32_t bytes) {
  bytes = std::max(bytes, kHistoryHeaderBytes);
  if (bytes == fCapacity) return;
  // A growth fails with -108 before any attempt when memory is already low; shrinking is always
  // attempted.
  if (bytes > fCapacity && MemSpaceIsLow()) Failure(-108, 0);
  // The handle is unlocked so it can move while resizing, and its previous lock state is restored
  // afterwards.
  const bool wasLocked = SetLocked(false);
  const bool resized = Resize(fBuffer, bytes);
  SetLocked(wasLocked);
  // When the resize fails, fCapacity keeps the old size.
  if (!resized) Failure(-108, 0);
  fCapacity = bytes;
}

// Returns the previous state. Unlocking always calls HUnlock, while locking skips a handle that is
// already locked.
bool TEngineFrameHistory::SetLocked(bool on) {
  const bool was = HIsLocked(fBuffer);
  if (on && !was) HLock(fBuffer);
  if (!on) HUnlock(fBuffer);
  return was;
}

void TEngineFrameHistory::SetPurgeable(bool on) {
  // Making the block purgeable only unlocks it.
  if (on) {
    SetLocked(false);
    return;
  }
  SetLocked(true);
  // A null master pointer means the block was purged. Zeroing fCapacity keeps Reset's SetSize from
  // treating the initial size as already present.
  if (*fBuffer == nullptr) {
    fCapacity = 0;
    Reset();
  }
}

void TEngineFrameHistory::GetBufferForWriting(int16_t* bitsPerValue, Handle* block) const {
  *bitsPerValue = 64;
  *block = fBuffer;
}

// Installing a recorded buffer.

Handle TEngineFrameHistory::ConvertedBlock(int16_t format, Handle block) {
  // Formats outside 0 to 3 are refused. The kind is read big-endian at offset 4, before any
  // conversion.
  if (format < 0 || format > 3) return nullptr;
  const int32_t size = GetHandleSize(block);
  const int32_t header = kHeaderBytes[format];
  if (size < header || BigEndianLongAt(block, 4) < kHistoryKind) return nullptr;
  const int32_t values = (size - header) / kValueBytes[format];
  const int32_t nativeBytes = kHistoryHeaderBytes + 8 * values;
  switch (format) {
    case 0:
      // 32-bit values double in width, so the block is enlarged before they are widened into
      // place.
      if (!Resize(block, nativeBytes)) return nullptr;
      ConvertValues32(*block + header, *block + kHistoryHeaderBytes, values);
      ConvertHeader32(*block);
      break;
    case 1:
      // 64-bit values keep their width and are converted in place.
      ConvertValues64(*block + header, *block + header, values);
      ConvertHeader64(*block);
      break;
    case 2:
      ConvertHeader80(*block);
      ConvertValues80(*block + header, *block + kHistoryHeaderBytes, values);
      break;
    default:
      ConvertHeader96(*block);
      ConvertValues96(*block + header, *block + kHistoryHeaderBytes, values);
      break;
  }
  // Trims 80-bit and 96-bit blocks down to their native size; for the other formats the size is
  // already right.
  return Resize(block, nativeBytes) ? block : nullptr;
}

bool TEngineFrameHistory::HeaderFits(Handle block) {
  // The header is read into 64-bit values so that slots * 8 * n cannot overflow.
  const int64_t ring = NativeLongAt(block, 4 * kRingLong);
  const int64_t count = NativeLongAt(block, 4 * kCountLong);
  const int64_t n = NativeLongAt(block, 4 * kValuesLong);
  if (count < 0 || count > kMaxFrames || n < 0 || n > kMaxFrames || ring < 0 || ring > count) return false;
  // A ring keeps frame 0 and its capacity of later frames.
  const int64_t slots = ring > 0 ? std::min(count, ring + 1) : count;
  // With ring 5, 12 frames and 10 values, 6 slots need 44 + 480 bytes; without a ring, all 12
  // frames need slots.
  return kHistoryHeaderBytes + slots * 8 * n <= GetHandleSize(block);
}

void TEngineFrameHistory::InstallBuffer(int16_t format, Handle* block) {
  // The caller loses its reference in every case; a rejected block is disposed and the current
  // history is emptied.
  Handle taken = *block;
  *block = nullptr;
  Handle converted = taken ? ConvertedBlock(format, taken) : nullptr;
  if (!converted || !HeaderFits(converted)) {
    DisposeHandle(taken);
    SetFrameCount(0);
    return;
  }
  HUnlock(fBuffer);
  DisposeHandle(fBuffer);
  fBuffer = converted;
  fCapacity = GetHandleSize(converted);
  // The frame width comes from the installed header, the current frame is clamped to it, and the
  // cursor goes back to the first value.
  SetFrameSize(static_cast<int16_t>(HeaderLong(kValuesLong)));
  fCurrentFrame = std::min<int16_t>(fCurrentFrame, LastFrame());
  fCursorOffset = kHistoryHeaderBytes;
  fValueIndex = 0;
}

TFrameHistory* TEngineFrameHistory::Clone() {
  auto* copy = new (std::nothrow) TEngineFrameHistory;
  FailNIL(copy);
  // Initialize runs before the fields are copied, so the copy has its own block. The whole block
  // is copied, header included, so the ring and count carry over. The cursor starts at the first
  // value.
  copy->Initialize();
  copy->fBytesPerFrame = fBytesPerFrame;
  copy->fGrowthStep = fGrowthStep;
  copy->fCurrentFrame = fCurrentFrame;
  copy->fValuesPerFrame = fValuesPerFrame;
  const int32_t bytes = GetHandleSize(fBuffer);
  if (!Resize(copy->fBuffer, bytes)) {
    delete copy;
    Failure(-108, 0);
  }
  std::memcpy(*copy->fBuffer, *fBuffer, static_cast<size_t>(bytes));
  copy->fCapacity = bytes;
  return copy;
}

// The value cursor.

void TEngineFrameHistory::SeekFrame(int16_t frame) {
  // Stored as an offset, so the cursor stays valid after the block moves. The value index ignores
  // the ring: frame 3 with 10 values gives index 30.
  fCursorOffset = static_cast<int32_t>(FramePointer(frame) - *fBuffer);
  fValueIndex = static_cast<int32_t>(fValuesPerFrame) * frame;
}

double TEngineFrameHistory::CurrentValue() const {
  if (fCursorOffset < kHistoryHeaderBytes || fCursorOffset + 8 > GetHandleSize(fBuffer))
    Failure(kFrameOutOfRange, 0);
  double value;
  std::memcpy(&value, *fBuffer + fCursorOffset, 8);
  return value;
}

// Bounds are checked only when CurrentValue reads.
void TEngineFrameHistory::Skip(int16_t n) {
  fCursorOffset += 8 * n;
  fValueIndex += n;
}

// Reads first, then moves the cursor one value forward; PreviousValue moves it back instead.
double TEngineFrameHistory::NextValue() {
  const double value = CurrentValue();
  Next();
  return value;
}

double TEngineFrameHistory::PreviousValue() {
  const double value = CurrentValue();
  Back();
  return value;
}

void InstallEngineFrameHistory() {
  // Allocation failure yields null from the factory rather than throwing.
  SetFrameHistoryFactory([]() -> TFrameHistory* { return new (std::nothrow) TEngineFrameHistory; });
}
