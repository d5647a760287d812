// A frame history double in one block: the native header, then frame count
// x frame size doubles. Installing a 64-bit block turns it back to native
// order; other formats are only noted.
#pragma once

#include <cstring>
#include <vector>

#include "DocumentDoubles.h"
#include "TObjectReader.h"
#include "TObjectSet.h"
#include "TObjectWriter.h"
#include "TFourCC.h"
#include "TFrameRecording.h"
#include "ZNException.h"

// The frame count lives in the header word at byte 36, and the number of values per frame at byte
// 40.
inline constexpr int32_t kHeaderCountAt = 36, kHeaderValuesAt = 40;

class BlockHistory : public TRecordingHistory {
public:
  // The block starts as a bare header, and Reset zeroes it and marks no current frame with -1.
  BlockHistory() : fBlock(NewHandle(kRecordingHeaderBytes)) { Reset(); }
  ~BlockHistory() override { DisposeHandle(fBlock); }

  int16_t GetFrame() const override { return fFrame; }
  void SetFrame(int16_t frame) override { fFrame = frame; }
  int16_t FrameCount() const override { return static_cast<int16_t>(LongAt(kHeaderCountAt)); }
  void SetFrameCount(int16_t n) override {
    // More frames than fFrameLimit fail with kMemoryFull before anything is resized.
    if (n > fFrameLimit) Failure(kMemoryFull, 0);
    // Each value is an 8-byte double, so 3 frames of 2 values need 48 bytes after the header. The
    // count is stored only after the resize succeeds.
    SetHandleSizeOrFail(fBlock, kRecordingHeaderBytes + 8 * n * fFrameSize);
    StoreLong(kHeaderCountAt, n);
  }
  int16_t GetFrameSize() const override { return fFrameSize; }
  void SetFrameSize(int16_t n) override { fFrameSize = n; }
  char* Header() const override { return *fBlock; }
  char* DataStart() const override { return *fBlock + kRecordingHeaderBytes; }
  // The earlier lock state is returned so that the caller can restore it.
  bool SetLocked(bool on) override {
    const bool was = fLocked;
    fLocked = on;
    return was;
  }
  // Reset keeps fFrameSize, so a later SetFrameCount still sizes by it.
  void Reset() override {
    SetHandleSize(fBlock, kRecordingHeaderBytes);
    std::memset(*fBlock, 0, kRecordingHeaderBytes);
    fFrame = -1;
  }
  // The history always offers its own block as 64-bit data and keeps ownership of it.
  void GetBufferForWriting(int16_t* bits, Handle* block) const override {
    *bits = 64;
    *block = fBlock;
  }
  // The format and byte size are kept for the tests to check. Format 1 takes over the incoming
  // block and swaps its bytes. Any other format frees the incoming block. Either way the caller's
  // handle is set to null, so the caller does not free it again.
  void InstallBuffer(int16_t format, Handle* block) override {
    fInstalledFormat = format;
    fInstalledBytes = GetHandleSize(*block);
    if (format == 1) {
      DisposeHandle(fBlock);
      fBlock = *block;
      // These offsets are the 4-byte header words, and each one is swapped on its own.
      for (int32_t offset : {0, 4, 16, 20, 24, 28, 32, 36, 40}) ReverseBytes(*fBlock + offset, 4);
      // The frame step double at 8 is swapped first. The loop then jumps 36 bytes to 44 and swaps
      // every 8-byte double up to the end of the block.
      for (int32_t offset = 8; offset < fInstalledBytes; offset += offset == 8 ? 36 : 8) ReverseBytes(*fBlock + offset, 8);
    } else {
      DisposeHandle(*block);
    }
    *block = nullptr;
  }
  TFrameHistory& RecordedObjects() override { return fObjects; }

  // memcpy lets the header words be read and written at any offset without regard to alignment.
  void StoreLong(int32_t offset, int32_t value) { std::memcpy(*fBlock + offset, &value, 4); }
  int32_t LongAt(int32_t offset) const {
    int32_t value;
    std::memcpy(&value, *fBlock + offset, 4);
    return value;
  }
  std::vector<double> Values() const {
    // FrameCount() times fFrameSize doubles are copied out from the start of the data.
    std::vector<double> values(static_cast<size_t>(FrameCount()) * fFrameSize);
    std::memcpy(values.data(), DataStart(), values.size() * 8);
    return values;
  }
  // A recording of the frames of the values, with the frame step and the current frame.
  void Record(int16_t frames, int16_t values, int16_t current) {
    // The frame size must be set before SetFrameCount, because the resize is computed from it.
    fFrameSize = values;
    SetFrameCount(frames);
    const double step = 0.01;
    StoreLong(4, 2);
    std::memcpy(*fBlock + 8, &step, 8);
    StoreLong(kHeaderValuesAt, values);
    for (int32_t i = 0; i < frames * values; ++i) {
      // Every value differs from the others, so a swapped or shifted double shows up in a
      // comparison.
      const double value = 1.0 / 3.0 + i * 1e-7;
      std::memcpy(DataStart() + 8 * i, &value, 8);
    }
    fFrame = current;
  }

  Handle fBlock;
  int16_t fFrame = -1, fFrameSize = 0, fFrameLimit = 32767;
  bool fLocked = false;
  int16_t fInstalledFormat = -1;
  int32_t fInstalledBytes = 0;
  FrameNumbersHistory fObjects;
};


// A world root that writes its recording as the block record and reads every
// recording record.
class RecordingRoot : public TObjectSet, public TRecordingWorld {
public:
  void ListTags(TObjectWriter& writer) override {
    // The block record is listed ahead of the set's own tags.
    writer.AddTag(this, kRecordingBlockTag);
    TObjectSet::ListTags(writer);
  }
  void WriteTag(int16_t tag, TObjectWriter& writer) override {
    // When WriteRecordingTag declines the tag, the set writes it instead.
    if (!WriteRecordingTag(tag, fHistory, writer)) TObjectSet::WriteTag(tag, writer);
  }
  bool HasReadableTag(int16_t tag) const override {
    return tag == kRecordingValuesTag || tag == kRecordingBlockTag || tag == kRecordingBlockTagB ||
           tag == kRecordedObjectsTag || TObjectSet::HasReadableTag(tag);
  }
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override {
    // A recording tag that is read answers kHandled. Any other tag goes to the set.
    return ReadRecordingTag(tag, *this, reader) ? kHandled : TObjectSet::ReadTag(tag, reader);
  }
  TRecordingHistory& PreparedHistory() override { return fHistory; }
  bool IsOlderLayout() const override { return false; }
  void GoToHistoryFrameWhenReady() override {}

  BlockHistory fHistory;
};
