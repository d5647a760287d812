/*
 * Writes and reads a world's recorded run as tagged records of the object format, sending each tag
 * to a writer or reader in the anonymous namespace. Writing starts from HeldFrames, which copies
 * the history header. When a ring has wrapped, it cuts the frames to frame 0 plus one per ring
 * slot and maps each written value to its byte offset in the history's block. The value record
 * writes the header fields and doubles one by one in the writer's own form. The block record
 * writes a big-endian copy followed by a trailer giving the current frame, the values per frame,
 * the frame count and the format. Reading checks the counts before sizing the history. On a memory
 * shortage or unreadable data it shows an alert and drops the recording instead of failing the
 * whole read.
 */
#include "TFrameRecording.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "ByteFields.h"
#include "ErrorAlert.h"
#include "TFourCC.h"
#include "TFrameHistory.h"
#include "TLink.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// These are byte offsets in the native 44-byte header. Bytes 0 to 7 are two longs and bytes 8 to
// 15 a double; from offset 16 on the header is longs, copied one at a time.
constexpr int32_t kFrameCountOffset = 36, kValuesOffset = 40, kRingOffset = 32;
constexpr int32_t kFirstHeaderLong = 16;
// This is the format number put in a written trailer, and FormatIndex maps it to index 1.
constexpr int32_t kWrittenFormat = 64;
// Counts must fit the positive range of 16 bits.
constexpr int32_t kMaxRecordedCount = 32767;
// The stored header and value sizes of the number formats 32, 64, 80 and 96 bits.
constexpr int32_t kStoredHeaderBytes[4] = {40, 44, 46, 48};
constexpr int32_t kStoredValueBytes[4] = {4, 8, 10, 12};

int32_t NativeLongAt(const char* bytes, int32_t offset) { return NativeAt<int32_t>(bytes + offset); }
void StoreNativeLong(char* bytes, int32_t offset, int32_t value) { StoreNative(bytes + offset, value); }
double NativeDoubleAt(const char* bytes, int64_t offset) { return NativeAt<double>(bytes + offset); }

// Copies an n-byte field in big-endian order.
void CopyBigEndian(const void* source, char* destination, int16_t n) {
  std::memcpy(destination, source, n);
  // On a big-endian host the copied bytes are already in order.
  if constexpr (std::endian::native == std::endian::little) ReverseBytes(destination, n);
}

int32_t BigEndianLongAt(const char* bytes) {
  int32_t value;
  CopyBigEndian(bytes, reinterpret_cast<char*>(&value), 4);
  return value;
}

void ShowRecordingAlert(int16_t error) {
  ErrorAlert(error, MessageNumber(kRecordingMessageList, kRecordingMessageItem));
}

bool IsRecordedCount(int64_t n) { return n >= 0 && n <= kMaxRecordedCount; }

// The frames a history holds, oldest first, as they are written: all its
// frames, or once a ring has wrapped, frame 0 (which keeps its slot) and the
// newest frames, one per ring slot. The header written says how many.
class HeldFrames {
public:
  explicit HeldFrames(const TRecordingHistory& history)
      : fValues(history.GetFrameSize()), fCount(history.FrameCount()), fCurrent(history.GetFrame()) {
    std::memcpy(fHeader, history.Header(), kRecordingHeaderBytes);
    fRing = NativeLongAt(fHeader, kRingOffset);
    // For example, with ring 10 and 25 frames, 14 frames are skipped and 11 are written, and a
    // current frame of 20 becomes 6.
    if (fRing > 0 && fCount > fRing + 1) {
      fSkipped = fCount - fRing - 1;
      fCount = fRing + 1;
      // A current frame inside the skipped run becomes 0.
      fCurrent = fCurrent > fSkipped ? fCurrent - fSkipped : 0;
      // Only this copy's frame count changes; the history's own header is not touched.
      StoreNativeLong(fHeader, kFrameCountOffset, fCount);
    }
  }
  int32_t Count() const { return fCount; }
  int16_t Current() const { return static_cast<int16_t>(fCurrent); }
  int64_t ValueCount() const { return static_cast<int64_t>(fCount) * fValues; }
  const char* Header() const { return fHeader; }
  // The byte offset, from the history's first value, of value i of the written values.
  int64_t ValueOffset(int64_t i) const {
    // Written frame 0 stays frame 0. Any later written frame k is history frame k plus the skipped
    // count, folded onto a ring slot from 1 to ring. For example, with ring 10, 14 skipped and 3
    // values, i 7 is written frame 2, history frame 16, slot 6, so the offset is 8*(6*3+1) = 152.
    const int64_t index = i / fValues, frame = index == 0 ? 0 : index + fSkipped;
    int64_t slot = frame;
    if (fRing > 0 && fRing < frame) slot = frame % fRing == 0 ? fRing : frame % fRing;
    return 8 * (slot * fValues + i % fValues);
  }

private:
  char fHeader[kRecordingHeaderBytes];
  int32_t fValues, fCount, fCurrent, fRing = 0, fSkipped = 0;
};

// The history's block, which must hold the frames written.
Handle BlockHoldingFrames(const TRecordingHistory& history, const HeldFrames& held) {
  int16_t bits = 0;
  Handle block = nullptr;
  history.GetBufferForWriting(&bits, &block);
  // The block must hold the header and one double per written value; otherwise the recording fails
  // as unreadable.
  if (block == nullptr || kRecordingHeaderBytes + 8 * held.ValueCount() > GetHandleSize(block))
    Failure(kRecordingUnreadable, 0);
  return block;
}

// Runs the body with the history's block locked and restores the lock state,
// also when a failure passes through.
template <class Body>
void WithHistoryLocked(TRecordingHistory& history, Body&& body) {
  // Only ZNException pointers are caught, and the earlier lock state is put back before the
  // failure is rethrown.
  const bool was = history.SetLocked(true);
  try {
    body();
  } catch (ZNException*) {
    history.SetLocked(was);
    throw;
  }
  history.SetLocked(was);
}

void WriteRecordingValues(TRecordingHistory& history, TObjectWriter& writer) {
  const HeldFrames held(history);
  // This call only checks the block's size; the values themselves are read through DataStart.
  BlockHoldingFrames(history, held);
  WithHistoryLocked(history, [&] {
    // The current frame goes first, already shifted for any skipped frames.
    writer.WriteLong(held.Current());
    const char* header = held.Header();
    writer.WriteLong(NativeLongAt(header, 0));
    writer.WriteLong(NativeLongAt(header, 4));
    writer.WriteDouble(NativeDoubleAt(header, 8));
    for (int32_t offset = kFirstHeaderLong; offset < kRecordingHeaderBytes; offset += 4)
      writer.WriteLong(NativeLongAt(header, offset));
    const char* data = history.DataStart();
    for (int64_t i = 0; i < held.ValueCount(); ++i) writer.WriteDouble(NativeDoubleAt(data, held.ValueOffset(i)));
  });
}

// The 8-byte value at the source, stored big-endian at the destination.
void StoreBigEndianDouble(const char* source, char* destination) {
  uint64_t word;
  std::memcpy(&word, source, 8);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  std::memcpy(destination, &word, 8);
}

// The history block in big-endian form with its trailer, written as one
// handle record straight from the history's own block, which stays as it is.
void WriteRecordingBlock(TRecordingHistory& history, TObjectWriter& writer) {
  const HeldFrames held(history);
  Handle source = BlockHoldingFrames(history, held);
  const int64_t valueBytes = 8 * held.ValueCount();
  const int64_t size = kRecordingHeaderBytes + valueBytes + kRecordingTrailerBytes;
  // This keeps 4 + size within int32; a larger record fails as out of memory.
  if (size > INT32_MAX - 4) Failure(kMemoryFull, 0);
  // Room for the length long and the whole record is reserved before any writing.
  writer.ReserveBytes(static_cast<int32_t>(4 + size));
  writer.WriteLong(static_cast<int32_t>(size));

  char header[kRecordingHeaderBytes];
  const char* in = held.Header();
  CopyBigEndian(in, header, 4);
  CopyBigEndian(in + 4, header + 4, 4);
  CopyBigEndian(in + 8, header + 8, 8);
  for (int32_t offset = kFirstHeaderLong; offset < kRecordingHeaderBytes; offset += 4)
    CopyBigEndian(in + offset, header + offset, 4);
  writer.WriteBytes(header, kRecordingHeaderBytes);

  constexpr int32_t kChunkValues = 1024;
  char chunk[8 * kChunkValues];
  const char* values = *source + kRecordingHeaderBytes;
  // Values are swapped into a stack buffer of 1024 values (8 KB) and written chunk by chunk, so
  // the history's block itself is never altered.
  for (int64_t first = 0; first < held.ValueCount(); first += kChunkValues) {
    const int64_t n = std::min<int64_t>(kChunkValues, held.ValueCount() - first);
    for (int64_t i = 0; i < n; ++i) StoreBigEndianDouble(values + held.ValueOffset(first + i), chunk + 8 * i);
    writer.WriteBytes(chunk, static_cast<int32_t>(8 * n));
  }

  char trailer[kRecordingTrailerBytes] = {};
  // Trailer bytes 0 to 7 stay zero. The four longs follow in big-endian order at offsets 8, 12, 16
  // and 20, which ReadTrailer finds 16, 12, 8 and 4 bytes from the end.
  const int32_t fields[4] = {held.Current(), history.GetFrameSize(), held.Count(), kWrittenFormat};
  for (int i = 0; i < 4; ++i) CopyBigEndian(&fields[i], trailer + 8 + 4 * i, 4);
  writer.WriteBytes(trailer, kRecordingTrailerBytes);
}

void WriteRecordedObjects(TRecordingHistory& history, TObjectWriter& writer) {
  const TFrameHistory& objects = history.RecordedObjects();
  const int32_t count = objects.CountEntries();
  // The count and every field are narrowed to 16 bits, and entries are numbered from 1.
  writer.WriteShort(static_cast<int16_t>(count));
  for (int32_t i = 1; i <= count; ++i) {
    const THistoryEntry* entry = objects.EntryAt(i);
    writer.WriteShort(static_cast<int16_t>(entry->fValue));
    // An entry with no object writes number 0.
    writer.WriteShort(entry->fObject ? entry->fObject->GetNumber() : 0);
  }
}

// The header as read: the counts and the ring fit 16 bits and the values fit
// what is left of the record.
bool IsReadableHeader(const char* header, TObjectReader& reader) {
  // Each of the three values is at most 32767, so their product is at most about 1.07 billion and
  // fits the int32 passed to CanHoldItems.
  const int64_t count = NativeLongAt(header, kFrameCountOffset);
  const int64_t values = NativeLongAt(header, kValuesOffset);
  const int64_t ring = NativeLongAt(header, kRingOffset);
  return IsRecordedCount(count) && IsRecordedCount(values) && IsRecordedCount(ring) &&
         reader.CanHoldItems(static_cast<int32_t>(count * values));
}

void ReadRecordingValues(TRecordingHistory& history, TObjectReader& reader) {
  // The current frame was written as a long; only its low 16 bits are kept.
  const auto current = static_cast<int16_t>(reader.ReadLong());
  char header[kRecordingHeaderBytes] = {};
  StoreNativeLong(header, 0, reader.ReadLong());
  StoreNativeLong(header, 4, reader.ReadLong());
  const double step = reader.ReadDouble();
  std::memcpy(header + 8, &step, 8);
  for (int32_t offset = kFirstHeaderLong; offset < kRecordingHeaderBytes; offset += 4)
    StoreNativeLong(header, offset, reader.ReadLong());
  // A values field above 0xFFFFFF is taken to be in the other byte order and is reversed. For
  // example, 3 stored big-endian reads on a little-endian host as 0x03000000, which turns back
  // into 3.
  if (static_cast<uint32_t>(NativeLongAt(header, kValuesOffset)) > 0xFFFFFF) ReverseBytes(header + kValuesOffset, 4);
  // With a bad header, the history is left untouched and only the alert is shown.
  if (!IsReadableHeader(header, reader)) {
    ShowRecordingAlert(kRecordingUnreadable);
    return;
  }
  const auto count = static_cast<int16_t>(NativeLongAt(header, kFrameCountOffset));
  const auto values = static_cast<int16_t>(NativeLongAt(header, kValuesOffset));
  // The old frame size is kept so it can be put back if the frames cannot be held.
  const int16_t noted = history.GetFrameSize();
  history.SetFrameSize(values);
  bool dropped = false;
  try {
    history.SetFrameCount(count);
  } catch (ZNException* failure) {
    // Only an out-of-memory failure is absorbed here; any other failure passes on.
    if (failure->fError != kMemoryFull) throw;
    delete failure;
    ShowRecordingAlert(kMemoryFull);
    dropped = true;
  }
  const int64_t n = static_cast<int64_t>(count) * values;
  WithHistoryLocked(history, [&] {
    // The doubles are read even when the recording is dropped, so the reader moves past the whole
    // record.
    for (int64_t i = 0; i < n; ++i) {
      const double value = reader.ReadDouble();
      if (!dropped) std::memcpy(history.DataStart() + 8 * i, &value, 8);
    }
  });
  if (dropped) {
    history.SetFrameSize(noted);
    return;
  }
  // The header is installed only after every value is stored, and the current frame is set last.
  std::memcpy(history.Header(), header, kRecordingHeaderBytes);
  history.SetFrame(current);
}

int16_t FormatIndex(int32_t bits) {
  switch (bits) {
    // Both 4 and 32 map to index 0.
    case 4:
    case 32: return 0;
    case 64: return 1;
    case 80: return 2;
    case 96: return 3;
    default: return -1;
  }
}

struct RecordingTrailer {
  int32_t current = 0, values = 0, count = 0;
  int16_t format = -1;
};

// The trailer of a block whose header, values and trailer fill it exactly;
// format -1 when the block is not such a recording.
RecordingTrailer ReadTrailer(Handle block) {
  RecordingTrailer trailer;
  const int64_t size = GetHandleSize(block);
  // A block shorter than the trailer answers format -1.
  if (size < kRecordingTrailerBytes) return trailer;
  const char* end = *block + size;
  trailer.current = BigEndianLongAt(end - 16);
  trailer.values = BigEndianLongAt(end - 12);
  trailer.count = BigEndianLongAt(end - 8);
  // The format long is narrowed to 16 bits before the lookup.
  const int16_t format = FormatIndex(static_cast<int16_t>(BigEndianLongAt(end - 4)));
  if (format < 0 || !IsRecordedCount(trailer.count) || !IsRecordedCount(trailer.values)) return trailer;
  const int64_t n = static_cast<int64_t>(trailer.count) * trailer.values;
  // For example, in the 64-bit format with 10 frames of 3 values, 44 + 30*8 + 24 = 308 must equal
  // the handle's size exactly.
  if (kStoredHeaderBytes[format] + n * kStoredValueBytes[format] + kRecordingTrailerBytes == size)
    trailer.format = format;
  return trailer;
}

void InstallRecordingBlock(TRecordingWorld& world, TRecordingHistory& history, Handle& block) {
  const RecordingTrailer trailer = ReadTrailer(block);
  if (trailer.format < 0) {
    ShowRecordingAlert(kRecordingUnreadable);
    return;
  }
  history.SetFrameCount(static_cast<int16_t>(trailer.count));
  history.SetFrameSize(static_cast<int16_t>(trailer.values));
  history.SetFrame(static_cast<int16_t>(trailer.current));
  // Cutting 24 bytes off the end leaves only the header and values for InstallBuffer.
  SetHandleSizeOrFail(block, GetHandleSize(block) - kRecordingTrailerBytes);
  history.InstallBuffer(trailer.format, &block);
  world.GoToHistoryFrameWhenReady();
}

void ReadRecordingBlock(TRecordingWorld& world, TObjectReader& reader) {
  TRecordingHistory& history = world.PreparedHistory();
  // The history is reset before reading, so a dropped recording leaves it as Reset made it.
  history.Reset();
  Handle block = nullptr;
  try {
    block = NewHandle(0);
    FailNIL(block);
    reader.ReadHandle(block);
    // In an older-layout document the block record is still read in full, then dropped with an
    // alert.
    if (world.IsOlderLayout())
      ShowRecordingAlert(kRecordingOlderLayout);
    else
      InstallRecordingBlock(world, history, block);
  } catch (ZNException* failure) {
    // InstallBuffer clears block when it takes the block over, so a taken block does not reach
    // either dispose call.
    DisposeIfHandle(block);
    if (failure->fError != kMemoryFull) throw;
    delete failure;
    ShowRecordingAlert(kMemoryFull);
    return;
  }
  DisposeIfHandle(block);
}

void ReadRecordedObjects(TRecordingHistory& history, TObjectReader& reader) {
  TFrameHistory& objects = history.RecordedObjects();
  const int32_t count = reader.ReadCount();
  for (int32_t i = 0; i < count; ++i) {
    // A blank entry is appended, cleared and then filled. Its object pointer is patched later
    // through the reader's fixup for the number.
    objects.AddEntry(nullptr, 0, 0);
    THistoryEntry* entry = objects.EntryAt(objects.CountEntries());
    entry->Clear();
    entry->fValue = reader.ReadShort();
    entry->fNumber = static_cast<int16_t>(reader.ReadShort());
    // Number 0 means no object, and it gets no fixup.
    if (entry->fNumber != 0) reader.AddPointerFixup(entry->fNumber, &entry->fObject);
  }
}

}  // namespace

bool WriteRecordingTag(int16_t tag, TRecordingHistory& history, TObjectWriter& writer) {
  switch (tag) {
    // Each recording tag answers true once handled, and the two empty tags write nothing.
    case kRecordingValuesTag: WriteRecordingValues(history, writer); return true;
    case kRecordingBlockTag:
    case kRecordingBlockTagB: WriteRecordingBlock(history, writer); return true;
    case kRecordedObjectsTag: WriteRecordedObjects(history, writer); return true;
    case kRecordingEmptyTagA:
    case kRecordingEmptyTagB: return true;
    default: return false;
  }
}

bool ReadRecordingTag(int16_t tag, TRecordingWorld& world, TObjectReader& reader) {
  switch (tag) {
    case kRecordingValuesTag: ReadRecordingValues(world.PreparedHistory(), reader); return true;
    case kRecordingBlockTag:
    case kRecordingBlockTagB: ReadRecordingBlock(world, reader); return true;
    case kRecordedObjectsTag: ReadRecordedObjects(world.PreparedHistory(), reader); return true;
    case kRecordingEmptyTagA:
    case kRecordingEmptyTagB: return true;
    default: return false;
  }
}

void InvertColor(const RGBColor& source, RGBColor& destination) {
  // Each 16-bit component is complemented; for example, red 0x1234 becomes 0xEDCB.
  destination.red = static_cast<uint16_t>(~source.red);
  destination.green = static_cast<uint16_t>(~source.green);
  destination.blue = static_cast<uint16_t>(~source.blue);
}
