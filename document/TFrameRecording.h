// The world's recorded run in the tagged object format: the frames value by
// value (19997) or as one big-endian block with a trailer (19998, 19999), the
// list of recorded objects (5402), and the empty records 20 and 21. The
// world's history and the world itself are reached through the two narrow
// interfaces below, which the world implements.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "RGBColor.h"

class TFrameHistory;
class TObjectReader;
class TObjectWriter;

inline constexpr int16_t kRecordingValuesTag = 19997;
inline constexpr int16_t kRecordingBlockTag = 19998;
inline constexpr int16_t kRecordingBlockTagB = 19999;
inline constexpr int16_t kRecordedObjectsTag = 5402;
inline constexpr int16_t kRecordingEmptyTagA = 20;
inline constexpr int16_t kRecordingEmptyTagB = 21;
// The bytes of the history header, and of the block record's trailer.
inline constexpr int32_t kRecordingHeaderBytes = 44;
inline constexpr int32_t kRecordingTrailerBytes = 24;
// The alerts of a recording that is dropped while the document reads on.
inline constexpr int16_t kRecordingUnreadable = -25001;
inline constexpr int16_t kRecordingOlderLayout = -25115;
inline constexpr int16_t kRecordingMessageList = 32609;
inline constexpr int16_t kRecordingMessageItem = 2;  // "open the tape recording"

// The frame history as the recording records use it: a block of a 44-byte
// header (native order) and frames of doubles.
class TRecordingHistory {
public:
  virtual ~TRecordingHistory() = default;
  virtual int16_t GetFrame() const = 0;
  virtual void SetFrame(int16_t frame) = 0;
  virtual int16_t FrameCount() const = 0;
  // Fails with -108 when the block cannot hold the frames.
  virtual void SetFrameCount(int16_t n) = 0;
  virtual int16_t GetFrameSize() const = 0;
  virtual void SetFrameSize(int16_t n) = 0;
  virtual char* Header() const = 0;
  virtual char* DataStart() const = 0;
  // Answers the previous lock state.
  virtual bool SetLocked(bool on) = 0;
  virtual void Reset() = 0;
  virtual void GetBufferForWriting(int16_t* bitsPerValue, Handle* block) const = 0;
  // Takes over a big-endian block of number format index 0 (32-bit), 1
  // (64-bit), 2 (80-bit) or 3 (96-bit) and clears the caller's reference.
  virtual void InstallBuffer(int16_t format, Handle* block) = 0;
  // The list of recorded objects.
  virtual TFrameHistory& RecordedObjects() = 0;
};

// What reading the recording needs of the world.
class TRecordingWorld {
public:
  virtual ~TRecordingWorld() = default;
  // The world's history, installed and registered.
  virtual TRecordingHistory& PreparedHistory() = 0;
  // Whether the document being read is of the older layout.
  virtual bool IsOlderLayout() const = 0;
  // Goes to the history's current frame once the document is ready.
  virtual void GoToHistoryFrameWhenReady() = 0;
};

// Answers false for a tag that is not a recording tag.
bool WriteRecordingTag(int16_t tag, TRecordingHistory& history, TObjectWriter& writer);
bool ReadRecordingTag(int16_t tag, TRecordingWorld& world, TObjectReader& reader);

// Every bit of each component inverted; source and destination may be one record.
void InvertColor(const RGBColor& source, RGBColor& destination);
