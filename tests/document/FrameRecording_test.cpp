// The world's recorded run written and read through the big-endian object
// format: value by value and as one block, the recorded objects, the number
// formats a block may carry, and blocks whose sizes do not add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "BlockHistory.h"
#include "RecordObjects.h"
#include "TBigEndianObjectReader.h"
#include "TBigEndianObjectWriter.h"
#include "TFourCC.h"
#include "TFrameRecording.h"
#include "THandleStream.h"
#include "ZNException.h"
#include "platform/message_box.h"

namespace {

// A world object that writes and reads its recording under the listed tags.
class RecordingWorldObject : public TLink, public TRecordingWorld {
public:
  // Initialize runs before SetNumber. The tag list decides both which recording records this
  // object lists when written and which it accepts when read.
  RecordingWorldObject(int16_t number, std::vector<int16_t> tags) : fTags(std::move(tags)) {
    Initialize();
    SetNumber(number);
  }
  // Each listed tag is announced for this object ahead of the link's own tags, so the writer later
  // asks WriteTag for each of them.
  void ListTags(TObjectWriter& writer) override {
    for (int16_t tag : fTags) writer.AddTag(this, tag);
    TLink::ListTags(writer);
  }
  // When fRawBlock is set, the block tag writes that handle byte for byte in place of the history,
  // which lets a test put a hand-built or malformed block into a stream. Other tags go to
  // WriteRecordingTag, and tags it does not write fall through to TLink.
  void WriteTag(int16_t tag, TObjectWriter& writer) override {
    if (fRawBlock && tag == kRecordingBlockTag)
      writer.WriteHandle(fRawBlock);
    else if (!WriteRecordingTag(tag, fHistory, writer))
      TLink::WriteTag(tag, writer);
  }
  // A tag counts as readable when it is in this object's list or TLink reads it. A copy built with
  // a different list therefore passes over recording records it does not name.
  bool HasReadableTag(int16_t tag) const override {
    return std::find(fTags.begin(), fTags.end(), tag) != fTags.end() || TLink::HasReadableTag(tag);
  }
  // ReadRecordingTag gets the whole object, so it can reach PreparedHistory, IsOlderLayout and
  // GoToHistoryFrameWhenReady. It answers true when it took the tag, and kHandled is returned in
  // that case.
  int32_t ReadTag(int16_t tag, TObjectReader& reader) override {
    return ReadRecordingTag(tag, *this, reader) ? kHandled : TLink::ReadTag(tag, reader);
  }
  TRecordingHistory& PreparedHistory() override { return fHistory; }
  bool IsOlderLayout() const override { return fOlder; }
  // Counts the requests, so a test can tell whether reading asked to go to the recorded frame.
  void GoToHistoryFrameWhenReady() override { ++fGoToFrame; }

  std::vector<int16_t> fTags;
  BlockHistory fHistory;
  // A test sets this so that IsOlderLayout answers true for the copy being read.
  bool fOlder = false;
  int fGoToFrame = 0;
  Handle fRawBlock = nullptr;  // written as the block record in place of the history, when set
};

// Hands a freshly initialised big-endian writer to WriteWith with this one object, and answers the
// bytes written.
std::string WriteWorld(RecordingWorldObject& world) {
  auto* writer = new TBigEndianObjectWriter;
  writer->IObjectWriter(nullptr);
  return WriteWith(writer, {&world});
}

// Reads the bytes into the world; answers the failure, 0 when read.
int16_t ReadWorld(const std::string& bytes, RecordingWorldObject& world) {
  // The bytes are copied into a new handle that backs the stream given to the reader, with number
  // format 1 and the world as target.
  Handle handle = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  auto* reader = new TBigEndianObjectReader;
  reader->IObjectReader(NewHandleStream(1, handle), 1, &world, nullptr, nullptr);
  const int16_t error = ErrorOfFailure([&] {
    reader->ReadAll(nullptr);
    // References between objects are resolved only after ReadAll has read every object.
    reader->ResolveReferences();
  });
  // Runs after ErrorOfFailure has returned, so the reader is freed and the handle disposed on both
  // a failed read and a good one.
  reader->Free();
  DisposeHandle(handle);
  return error;
}

class FrameRecording : public ::testing::Test {
protected:
  void SetUp() override {
    // Every message box is answered OK and counted. Tests then assert that a dropped block raised
    // exactly one alert and a good read none; TearDown removes the responder so the count ends
    // with the test.
    platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest&) {
      ++alerts;
      return platform::IDOK;
    });
  }
  void TearDown() override { platform::SetMessageBoxResponder(nullptr); }

  // The bytes of a block record of the payload size with a trailer of the
  // counts and the number format.
  static std::string BlockRecord(int32_t payloadBytes, int32_t frames, int32_t values, int32_t format) {
    // The handle holds the payload plus kRecordingTrailerBytes, all zeroed. Four big-endian longs
    // go in from 8 bytes past the payload: 0, values, frames, format. The first 8 trailer bytes
    // stay zero.
    RecordingWorldObject source(1, {kRecordingBlockTag});
    source.fRawBlock = NewHandle(payloadBytes + kRecordingTrailerBytes);
    std::memset(*source.fRawBlock, 0, GetHandleSize(source.fRawBlock));
    char* trailer = *source.fRawBlock + payloadBytes + 8;
    for (int32_t field : {0, values, frames, format}) {
      // Shifts of 24, 16, 8 and 0 take the field's bytes from the most significant down, so a
      // field of 3 is written as 00 00 00 03 whatever the host order.
      for (int i = 0; i < 4; ++i) *trailer++ = static_cast<char>(field >> (24 - 8 * i));
    }
    // The raw handle goes out through WriteTag under the block tag; it is disposed once the bytes
    // exist.
    std::string bytes = WriteWorld(source);
    DisposeHandle(source.fRawBlock);
    return bytes;
  }

  int alerts = 0;
};

}  // namespace

TEST_F(FrameRecording, BothFormsKeepEveryDoubleTheHeaderAndTheCurrentFrame) {
  for (int16_t tag : {kRecordingValuesTag, kRecordingBlockTag, kRecordingBlockTagB}) {
    RecordingWorldObject source(1, {tag});
    source.fHistory.Record(50, 7, 33);
    // Copies the block's bytes before writing, so the next check can show that writing neither
    // reorders nor resizes the history's memory.
    const std::vector<char> memoryBefore(*source.fHistory.fBlock, *source.fHistory.fBlock + GetHandleSize(source.fHistory.fBlock));
    const std::string bytes = WriteWorld(source);
    // Writing leaves the history's block as it was, in order and size.
    EXPECT_EQ(std::vector<char>(*source.fHistory.fBlock, *source.fHistory.fBlock + GetHandleSize(source.fHistory.fBlock)), memoryBefore);
    // Writing must leave the history unlocked.
    EXPECT_FALSE(source.fHistory.fLocked);

    RecordingWorldObject copy(1, {tag});
    ASSERT_EQ(ReadWorld(bytes, copy), 0) << tag;
    EXPECT_EQ(copy.fHistory.Values(), source.fHistory.Values()) << tag;
    EXPECT_EQ(std::memcmp(copy.fHistory.Header(), source.fHistory.Header(), kRecordingHeaderBytes), 0) << tag;
    EXPECT_EQ(copy.fHistory.GetFrame(), 33) << tag;
    EXPECT_EQ(copy.fHistory.GetFrameSize(), 7) << tag;
    // Only the two block forms ask to go to the recorded frame after reading; the values form does
    // not.
    EXPECT_EQ(copy.fGoToFrame, tag == kRecordingValuesTag ? 0 : 1) << tag;
    EXPECT_EQ(alerts, 0);
  }
}

TEST_F(FrameRecording, AWrappedRingWritesFrameZeroAndItsNewestFramesInOrder) {
  for (int16_t tag : {kRecordingValuesTag, kRecordingBlockTag}) {
    // A ring of 5 that has stored 8 frames holds frame 0 in slot 0 and
    // frames 3 to 7 in slots 3, 4, 5, 1 and 2; the current frame is 7.
    RecordingWorldObject source(1, {tag});
    source.fHistory.Record(6, 2, 7);
    // The header long at offset 32 holds the ring size of 5 and kHeaderCountAt the 8 stored
    // frames, as the comment above describes.
    source.fHistory.StoreLong(32, 5);
    source.fHistory.StoreLong(kHeaderCountAt, 8);
    // 12 doubles are 6 slots of 2 values, captured before writing so the expected order can be
    // built from them.
    const std::vector<double> slots = std::vector<double>(
        reinterpret_cast<const double*>(source.fHistory.DataStart()),
        reinterpret_cast<const double*>(source.fHistory.DataStart()) + 12);
    RecordingWorldObject copy(1, {tag});
    ASSERT_EQ(ReadWorld(WriteWorld(source), copy), 0) << tag;
    EXPECT_EQ(alerts, 0);
    // Six frames come back (frame 0 plus the five newest), and the newest frame 7, written sixth,
    // becomes current frame 5.
    EXPECT_EQ(copy.fHistory.FrameCount(), 6) << tag;
    EXPECT_EQ(copy.fHistory.LongAt(32), 5) << tag;
    EXPECT_EQ(copy.fHistory.GetFrame(), 5) << tag;
    std::vector<double> expected;
    // Slot s holds its two values at indices 2s and 2s+1. For example, slot 5 gives indices 10 and
    // 11, and it is the third newest frame.
    for (int slot : {0, 3, 4, 5, 1, 2}) expected.insert(expected.end(), {slots[2 * slot], slots[2 * slot + 1]});
    EXPECT_EQ(copy.fHistory.Values(), expected) << tag;
  }
}

TEST_F(FrameRecording, ARingLargerThanItsFramesReadsBack) {
  RecordingWorldObject source(1, {kRecordingValuesTag});
  source.fHistory.Record(4, 3, 2);
  // A ring of 20 holding 4 frames never wrapped, so the values come back in stored order.
  source.fHistory.StoreLong(32, 20);
  RecordingWorldObject copy(1, {kRecordingValuesTag});
  ASSERT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(alerts, 0);
  EXPECT_EQ(copy.fHistory.Values(), source.fHistory.Values());
}

TEST_F(FrameRecording, BlockTrailerHasZeroedSpareBytesAndTheCounts) {
  RecordingWorldObject source(1, {kRecordingBlockTag});
  source.fHistory.Record(3, 2, 1);
  const std::string bytes = WriteWorld(source);
  // After 8 zero bytes come four big-endian longs: 1, 2, 3 and 0x40. The last is the number format
  // 64, the same value BlockRecord uses for a good block.
  const std::string trailer = std::string(8, '\0') + std::string("\0\0\0\1\0\0\0\2\0\0\0\3\0\0\0\x40", 16);
  EXPECT_NE(bytes.find(trailer), std::string::npos);
}

TEST_F(FrameRecording, AnEmptyRecordingWritesTheHeaderOnly) {
  RecordingWorldObject source(1, {kRecordingValuesTag});
  RecordingWorldObject copy(1, {kRecordingValuesTag});
  ASSERT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(copy.fHistory.FrameCount(), 0);
  EXPECT_EQ(alerts, 0);
}

TEST_F(FrameRecording, NumberFormat32IsAdoptedAsFloatsAnd48Dropped) {
  RecordingWorldObject floats(1, {kRecordingBlockTag});
  // Format 32 with 4 frames of 3 values takes 40 + 4 × 12 = 88 payload bytes. It is installed as
  // format 0 with no alert.
  ASSERT_EQ(ReadWorld(BlockRecord(40 + 4 * 12, 4, 3, 32), floats), 0);
  EXPECT_EQ(floats.fHistory.fInstalledFormat, 0);
  EXPECT_EQ(floats.fHistory.fInstalledBytes, 40 + 4 * 12);
  EXPECT_EQ(alerts, 0);

  RecordingWorldObject unknown(1, {kRecordingBlockTag});
  // Format 48 is refused, leaving the format at -1 with one alert, and reading does not ask to go
  // to a frame.
  ASSERT_EQ(ReadWorld(BlockRecord(44 + 8 * 12, 4, 3, 48), unknown), 0);
  EXPECT_EQ(unknown.fHistory.fInstalledFormat, -1);
  EXPECT_EQ(unknown.fGoToFrame, 0);
  EXPECT_EQ(alerts, 1);
}

TEST_F(FrameRecording, BlocksThatDoNotAddUpAreDroppedAndTheDocumentReadsOn) {
  struct Case {
    const char* what;
    int32_t payload, frames, values;
  };
  // A good block of format 64 takes 44 + 8 × frames × values bytes. The first two cases miss or
  // exceed that by one value. The third sizes 300 × 300 = 90000 values as 90000 & 0xFFFF = 24464,
  // which only a 16-bit count would accept. The last has a negative frame count.
  const Case cases[] = {
      {"one value short", 44 + 8 * 11, 4, 3},
      {"one value over", 44 + 8 * 13, 4, 3},
      {"300 x 300 taken as 16 bits", 44 + 8 * ((300 * 300) & 0xFFFF), 300, 300},
      {"negative count", 44, -1, 0},
  };
  for (const Case& c : cases) {
    alerts = 0;
    // The extra tag 600 gives the copy another record to accept. The read still answers 0, so a
    // dropped block does not fail the document.
    RecordingWorldObject copy(1, {kRecordingBlockTag, 600});
    ASSERT_EQ(ReadWorld(BlockRecord(c.payload, c.frames, c.values, 64), copy), 0) << c.what;
    EXPECT_EQ(copy.fHistory.fInstalledFormat, -1) << c.what;
    EXPECT_EQ(alerts, 1) << c.what;
  }
  // A handle shorter than a trailer.
  RecordingWorldObject source(1, {kRecordingBlockTag});
  // 10 bytes is too short to hold a trailer, so the reader cannot find its counts.
  source.fRawBlock = NewHandle(10);
  std::memset(*source.fRawBlock, 0, 10);
  const std::string bytes = WriteWorld(source);
  DisposeHandle(source.fRawBlock);
  alerts = 0;
  RecordingWorldObject copy(1, {kRecordingBlockTag});
  ASSERT_EQ(ReadWorld(bytes, copy), 0);
  EXPECT_EQ(copy.fHistory.fInstalledFormat, -1);
  EXPECT_EQ(alerts, 1);
}

TEST_F(FrameRecording, ValuesPerFrameInTheOtherByteOrderIsTakenAsIs) {
  RecordingWorldObject source(1, {kRecordingValuesTag});
  source.fHistory.Record(2, 6, 0);
  const int32_t swapped = 0x06000000;
  // Overwrites the header's values-per-frame field with the raw int 0x06000000 in host memory.
  // Reading still yields a frame size of 6 and the same values.
  std::memcpy(*source.fHistory.fBlock + kHeaderValuesAt, &swapped, 4);
  RecordingWorldObject copy(1, {kRecordingValuesTag});
  ASSERT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(copy.fHistory.GetFrameSize(), 6);
  EXPECT_EQ(copy.fHistory.Values(), source.fHistory.Values());
}

TEST_F(FrameRecording, CountsBeyondTheRecordAreDropped) {
  // The header claims 30000 frames of 3 values; a frame size of 0 writes none.
  RecordingWorldObject source(1, {kRecordingValuesTag});
  source.fHistory.Record(0, 3, 0);
  source.fHistory.StoreLong(kHeaderCountAt, 30000);
  // With a frame size of 0, no values are written while the header still claims 30000 frames.
  source.fHistory.fFrameSize = 0;
  RecordingWorldObject copy(1, {kRecordingValuesTag});
  EXPECT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(copy.fHistory.FrameCount(), 0);
  EXPECT_EQ(alerts, 1);
}

TEST_F(FrameRecording, OutOfMemoryDropsTheValuesAndKeepsTheFrameSize) {
  RecordingWorldObject source(1, {kRecordingValuesTag});
  source.fHistory.Record(20, 2, 5);
  RecordingWorldObject copy(1, {kRecordingValuesTag});
  // The copy's preset frame size of 9 must survive a read that cannot install the values.
  copy.fHistory.fFrameSize = 9;
  // With a limit of 10 against the 20 frames written, the values are dropped, the frame becomes -1
  // and one alert is raised.
  copy.fHistory.fFrameLimit = 10;
  EXPECT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(copy.fHistory.GetFrameSize(), 9);
  EXPECT_EQ(copy.fHistory.GetFrame(), -1);
  EXPECT_EQ(alerts, 1);
}

TEST_F(FrameRecording, OlderLayoutDropsTheBlock) {
  RecordingWorldObject source(1, {kRecordingBlockTag});
  source.fHistory.Record(2, 2, 0);
  RecordingWorldObject copy(1, {kRecordingBlockTag});
  // Reading into an older layout drops the block with one alert but still answers 0.
  copy.fOlder = true;
  EXPECT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  EXPECT_EQ(copy.fHistory.fInstalledFormat, -1);
  EXPECT_EQ(alerts, 1);
}

TEST_F(FrameRecording, RecordedObjectsKeepTheirValuesAndObjects) {
  RecordingWorldObject source(4, {kRecordedObjectsTag, kRecordingEmptyTagA, kRecordingEmptyTagB});
  // The first entry refers to the source itself (number 4, value 6); the second refers to no
  // object, with number 9 and value 2.
  source.fHistory.fObjects.AddEntry(&source, 4, 6);
  source.fHistory.fObjects.AddEntry(nullptr, 9, 2);
  RecordingWorldObject copy(4, {kRecordedObjectsTag, kRecordingEmptyTagA, kRecordingEmptyTagB});
  ASSERT_EQ(ReadWorld(WriteWorld(source), copy), 0);
  TFrameHistory& objects = copy.fHistory.fObjects;
  ASSERT_EQ(objects.CountEntries(), 2);
  EXPECT_EQ(objects.EntryAt(1)->fValue, 6);
  // Entries count from 1. The object reference resolves to the copy because it carries the same
  // number, 4.
  EXPECT_EQ(objects.EntryAt(1)->fObject, &copy);
  EXPECT_EQ(objects.EntryAt(2)->fValue, 2);
  EXPECT_EQ(objects.EntryAt(2)->fNumber, 0);  // written as no object
  EXPECT_EQ(objects.EntryAt(2)->fObject, nullptr);
}

TEST(InvertColor, InvertsEveryBitAlsoInPlace) {
  RGBColor colour{0, 0x1234, 0xFFFF};
  RGBColor inverted;
  // Each channel is complemented, so 0x1234 becomes 0xEDCB, 0 becomes 0xFFFF and 0xFFFF becomes 0.
  InvertColor(colour, inverted);
  EXPECT_EQ(inverted, (RGBColor{0xFFFF, 0xEDCB, 0}));
  // Passing the same colour as source and result must still give the complement, which restores
  // the original.
  InvertColor(inverted, inverted);
  EXPECT_EQ(inverted, colour);
}
