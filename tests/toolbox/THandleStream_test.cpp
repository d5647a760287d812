/*
 * Checks streams over a memory handle. Writes grow the handle by half again or to the next
 * 2048-byte block. TruncateAtPosition cuts it back to the data, and Reserve grows it once ahead of
 * a write. Reads past the data fail with -39 and keep the position. An even variant rounds steps
 * up and pads with zeros, and a limited variant stops at 64000 bytes. StreamOver owns a handle and
 * its stream, and deletes the stream before disposing the handle it works on.
 */
#include "THandleStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZNException.h"

namespace {

struct StreamOver {
  // A nonzero even makes an even stream, as the TEvenHandleStream test checks.
  explicit StreamOver(int32_t size, int16_t even = 0) : handle(NewHandle(size)), stream(NewHandleStream(even, handle)) {}
  ~StreamOver() {
    delete stream;
    DisposeHandle(handle);
  }
  Handle handle;
  THandleStream* stream;
};

const char kBytes[] = "0123456789abcdef";

}  // namespace

// Ten bytes in an empty handle grow it to one 2048-byte block. The length reports the handle's
// size until TruncateAtPosition cuts it to the 10 written bytes.
TEST(THandleStream, GrowsInBlocksAndTruncatesToTheData) {
  StreamOver s(0);
  s.stream->Write(10, kBytes);
  EXPECT_EQ(GetHandleSize(s.handle), 2048);
  EXPECT_EQ(s.stream->GetLength(), 2048);
  EXPECT_EQ(s.stream->GetPosition(), 10);
  s.stream->TruncateAtPosition();
  EXPECT_EQ(GetHandleSize(s.handle), 10);
  EXPECT_EQ(s.stream->GetLength(), 10);
  EXPECT_EQ(std::memcmp(*s.handle, kBytes, 10), 0);
}

TEST(THandleStream, GrowthTakesHalfAgainOrTheNextBlock) {
  struct Case {
    int32_t end;
    int32_t size;
  } cases[] = {{4097, 6144}, {10000, 10240}, {4096, 6144}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    StreamOver s(4096);
    const char byte = 'x';
    s.stream->WriteAt(c.end - 1, 1, &byte);
    EXPECT_EQ(GetHandleSize(s.handle), c.size);
    EXPECT_EQ(s.stream->GetPosition(), c.end);
  }
}

TEST(THandleStream, ReservingGrowsOnceToTheBlocksAWriteNeeds) {
  StreamOver s(0);
  s.stream->Write(10, kBytes);
  s.stream->Reserve(100000);
  // 10 written plus 100000 reserved is 100010, rounded up to 49 blocks of 2048 = 100352.
  EXPECT_EQ(GetHandleSize(s.handle), 100352);  // past 100010, in 2048-byte blocks
  EXPECT_EQ(s.stream->GetPosition(), 10);
  const std::vector<char> record(100000, 'r');
  s.stream->Write(100000, record.data());
  EXPECT_EQ(GetHandleSize(s.handle), 100352);
  s.stream->Reserve(10);  // room enough: nothing changes
  EXPECT_EQ(GetHandleSize(s.handle), 100352);
  EXPECT_EQ(std::memcmp(*s.handle, kBytes, 10), 0);
  // A negative or overflowing reservation fails with -108.
  EXPECT_EQ(ErrorOfFailure([&] { s.stream->Reserve(-1); }), -108);
  EXPECT_EQ(ErrorOfFailure([&] { s.stream->Reserve(INT32_MAX); }), -108);
}

// Writing behind the position leaves it at 8. A zero-length write far ahead neither moves it from
// 5000 nor grows the handle past 2048.
TEST(THandleStream, WritesBehindThePositionOrOfNothingLeaveItAlone) {
  StreamOver s(0);
  s.stream->Write(8, kBytes);
  s.stream->WriteAt(2, 2, "zz");
  EXPECT_EQ(s.stream->GetPosition(), 8);
  s.stream->SetPosition(5000);
  s.stream->WriteAt(9000, 0, kBytes);
  EXPECT_EQ(s.stream->GetPosition(), 5000);
  EXPECT_EQ(s.stream->GetLength(), 2048);
  EXPECT_EQ(std::memcmp(*s.handle, "01zz4567", 8), 0);
}

// From 6 in 8 bytes, reading 4 would end at 10 and fails, and the position stays 6. ReadAt(7, 2)
// ending at 9 and a negative count fail as well. Reading 2 gives "67" and ends at the end.
TEST(THandleStream, ReadingPastTheDataFailsAndKeepsThePosition) {
  StreamOver s(8);
  std::memcpy(*s.handle, kBytes, 8);
  char buffer[8] = {};
  s.stream->SetPosition(6);
  EXPECT_EQ(ErrorOfFailure([&] { s.stream->Read(4, buffer); }), -39);
  EXPECT_EQ(s.stream->GetPosition(), 6);
  EXPECT_EQ(ErrorOfFailure([&] { s.stream->ReadAt(7, 2, buffer); }), -39);
  EXPECT_EQ(ErrorOfFailure([&] { s.stream->Read(-1, buffer); }), -39);
  s.stream->Read(2, buffer);
  EXPECT_EQ(std::memcmp(buffer, "67", 2), 0);
  EXPECT_TRUE(s.stream->AtEnd());
}

// Odd steps round up to even: Skip(3) goes to 4 and SetPosition(5) to 6. Writing "abc" and "d"
// puts a zero pad after each, so position 6 holds "abc\0d\0".
TEST(TEvenHandleStream, OddStepsRoundUpAndPadsAreZero) {
  StreamOver s(0, 1);
  EXPECT_TRUE(IsMemberOfClass(s.stream, TEvenHandleStream::kClassId));
  s.stream->Skip(3);
  EXPECT_EQ(s.stream->GetPosition(), 4);
  s.stream->SetPosition(5);
  EXPECT_EQ(s.stream->GetPosition(), 6);
  // The heap bytes behind a fresh block must not reach the data.
  std::memset(*s.handle, 0x55, static_cast<size_t>(GetHandleSize(s.handle)));
  s.stream->SetPosition(0);
  s.stream->Write(3, "abc");
  s.stream->Write(1, "d");
  EXPECT_EQ(s.stream->GetPosition(), 6);
  s.stream->TruncateAtPosition();
  EXPECT_EQ(std::memcmp(*s.handle, "abc\0d\0", 6), 0);
  char buffer[3];
  s.stream->SetPosition(0);
  s.stream->Read(3, buffer);
  EXPECT_EQ(s.stream->GetPosition(), 4);
}

// The handle holds 70000 bytes, but reads stop at 64000. All 64000 can be read, yet the next byte,
// a read straddling 64000, AtEnd from 64001 and a search from 63990 fail with -39. The search
// leaves position at 64000.
TEST(TLimitedHandleStream, StopsAt64000Bytes) {
  Handle handle = NewHandle(70000);
  THandleStream* stream = NewLimitedHandleStream(handle);
  EXPECT_EQ(stream->GetClassId(), THandleStream::kClassId);
  std::vector<char> buffer(64000);
  stream->Read(64000, buffer.data());
  EXPECT_FALSE(stream->AtEnd());
  char byte;
  EXPECT_EQ(ErrorOfFailure([&] { stream->Read(1, &byte); }), -39);
  EXPECT_EQ(ErrorOfFailure([&] { stream->ReadAt(63999, 2, &byte); }), -39);
  stream->SetPosition(64001);
  EXPECT_EQ(ErrorOfFailure([&] { stream->AtEnd(); }), -39);
  stream->SetPosition(63990);
  int32_t position = 0;
  EXPECT_EQ(ErrorOfFailure([&] { stream->SearchWithCallback([](const unsigned char*, void*) -> int16_t { return 0; }, position, nullptr); }),
            -39);
  EXPECT_EQ(position, 64000);
  delete stream;
  DisposeHandle(handle);
}

// The callback copies the 2-byte window it is given and answers 0. On the one-byte handle the byte
// after 'q' reads as zero, and the search stops at 1.
TEST(THandleStream, SearchSeesTheLastByteWithAZero) {
  StreamOver s(1);
  **s.handle = 'q';
  unsigned char seen[2] = {1, 1};
  int32_t position = -5;
  s.stream->SearchWithCallback(
      [](const unsigned char* window, void* user) -> int16_t {
        std::memcpy(user, window, 2);
        return 0;
      },
      position, seen);
  EXPECT_EQ(seen[0], 'q');
  EXPECT_EQ(seen[1], 0);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(s.stream->GetPosition(), 1);
}

// The checksum is repeatable, and changing byte 299 changes it. A start of 300, the data's length,
// throws a ZNException pointer with fError 0, which the catcher must delete.
TEST(TStream, SampledChecksumCoversTheDataAndRefusesAStartBeyondIt) {
  StreamOver s(300);
  for (int i = 0; i < 300; ++i) (*s.handle)[i] = static_cast<char>(i);
  const int32_t sum = s.stream->SampledChecksum(0);
  EXPECT_EQ(sum, s.stream->SampledChecksum(0));
  (*s.handle)[299] = 7;  // the last byte is sampled (i = 1)
  EXPECT_NE(sum, s.stream->SampledChecksum(0));
  bool raised = false;
  try {
    s.stream->SampledChecksum(300);
  } catch (ZNException* failure) {
    raised = failure->fError == 0;
    delete failure;
  }
  EXPECT_TRUE(raised);
}
