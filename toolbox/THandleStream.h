// Streams over a growable memory handle (the handle is neither owned nor
// freed by the stream): the plain stream, the even stream that keeps every
// offset even (an odd write is followed by a zero pad byte, an odd read
// passes one byte over), and the limited stream that refuses to go past
// 64000 bytes.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TStream.h"

class THandleStream : public TStream {
  ZN_CLASS_ID(TStream, 382)

public:
  int16_t AtEnd() override { return fPosition >= fLength; }
  int32_t GetLength() override { return fLength; }
  // Cuts the handle back to the position (-108 when it cannot).
  void TruncateAtPosition() override;
  // -39 when the bytes are not there; nothing is copied then.
  void Read(int32_t count, void* buffer) override;
  void ReadAt(int32_t position, int32_t count, void* buffer) override;
  void SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) override;
  void Write(int32_t count, const void* buffer) override { WriteAt(fPosition, count, buffer); }
  // Grows the handle in 2048-byte blocks, by at least half its size.
  void WriteAt(int32_t position, int32_t count, const void* buffer) override;
  void Reserve(int32_t count) override { MakeRoom(fPosition, count, false); }
  int32_t GetPosition() override { return fPosition; }
  void SetPosition(int32_t position) override { fPosition = position; }

  virtual void AttachHandle(Handle handle);
  virtual void Skip(int32_t n) { fPosition += n; }

  Handle GetHandle() const { return fHandle; }

protected:
  // Fails with -39 unless count bytes from position lie within the data.
  void CheckRange(int32_t position, int32_t count, int64_t limit);
  // Grows the handle to hold count bytes from position: by at least half its
  // size when growing by steps, else to the blocks needed.
  void MakeRoom(int32_t position, int32_t count, bool stepwise);
  // The search over the bytes up to the end (or the limit).
  void SearchUpTo(int32_t limit, StreamSearchTest test, int32_t& position, void* user);

  Handle fHandle = nullptr;
  int32_t fPosition = 0;
  int32_t fLength = 0;
  int32_t fUnused = 0;
  int16_t fBlockShift = 11;
};

class TEvenHandleStream : public THandleStream {
  ZN_CLASS_ID(THandleStream, 383)

public:
  void SetPosition(int32_t position) override { fPosition = position + (position & 1); }
  void Skip(int32_t n) override { fPosition += n + (n & 1); }
  // The pad byte after an odd write that moves the position is written as 0.
  void WriteAt(int32_t position, int32_t count, const void* buffer) override;
};

// Answers the class tests as a plain handle stream.
class TLimitedHandleStream : public THandleStream {
public:
  static constexpr int32_t kCeiling = 64000;

  int16_t AtEnd() override;
  void Read(int32_t count, void* buffer) override;
  void ReadAt(int32_t position, int32_t count, void* buffer) override;
  void SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) override;
  void Skip(int32_t n) override;
};

// An even stream when evenOffsets is non-zero, else a plain one, attached to the handle.
THandleStream* NewHandleStream(int16_t evenOffsets, Handle handle);
THandleStream* NewLimitedHandleStream(Handle handle);
