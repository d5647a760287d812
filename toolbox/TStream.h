// A positioned sequence of bytes that writers and readers use without knowing
// whether the bytes live in a file or in a memory handle. Positions, lengths
// and counts are signed 32-bit byte counts. Failures are raised, never answered.
#pragma once

#include <cstdint>

#include "TObject.h"

// The test of SearchWithCallback: a two-byte window at the position and the
// caller's value; non-zero stops the search there.
using StreamSearchTest = int16_t (*)(const unsigned char* window, void* user);

class TStream : public TObject {
  ZN_CLASS_ID(TObject, 377)

public:
  virtual int16_t AtEnd() = 0;
  // A checksum of 111 four-byte samples between the start and the last byte.
  virtual int32_t SampledChecksum(int32_t start);
  virtual int32_t GetLength() { return 0; }
  virtual void TruncateAtPosition() {}
  // A non-zero code raises a silent failure.
  virtual void FailIfError(int16_t code);
  virtual void ReleaseTarget() {}
  virtual void Read(int32_t, void*) {}
  virtual void ReadAt(int32_t, int32_t, void*) {}
  // Moves position (and the stream) to where the test accepted, or to the end.
  // The search advances the variable itself, so a test given the same
  // variable as its user value may move the search on.
  virtual void SearchWithCallback(StreamSearchTest test, int32_t& position, void* user);
  virtual void Write(int32_t, const void*) {}
  virtual void WriteAt(int32_t, int32_t, const void*) {}
  // Makes room for that many bytes written from the position on, so that a
  // long write grows the stream once (-108 when it cannot); streams that need
  // no room ignore it.
  virtual void Reserve(int32_t) {}
  virtual int32_t GetPosition() { return 0; }
  virtual void SetPosition(int32_t) {}
};
