/*
 * Tests the engine's frame history, a block of a header and 8-byte values per frame: its frame
 * count, growth, ring of slots, value cursor, copy and reset, and how InstallBuffer and the
 * converters turn recorded big-endian buffers of 32-, 64-, 80- or 96-bit values into that form.
 * HistoryTest writes 100 × slot + index into each value with memcpy, so a frame's first value
 * names its slot. Recorded builds buffers field by field with the Put helpers, and HandleOf wraps
 * them in a handle that InstallBuffer must take over and set to null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "HistoryConverters.h"
#include "TEngineFrameHistory.h"
#include "ZNException.h"

namespace {

// A history whose header claims n frames of the frame size, each value
// 100 * slot + index.
class HistoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    history = new TEngineFrameHistory;
    history->Initialize();
  }
  void TearDown() override { delete history; }

  // Size and count are set first, then values go straight into the data area at byte 8 × (slot × n
  // + i): value 1 of slot 2 with 4 per frame holds 201 at byte 72.
  void Record(int16_t frames, int16_t valuesPerFrame) {
    history->SetFrameSize(valuesPerFrame);
    history->SetFrameCount(frames);
    for (int16_t slot = 0; slot < frames; ++slot)
      for (int16_t i = 0; i < valuesPerFrame; ++i) {
        const double v = 100.0 * slot + i;
        std::memcpy(history->DataStart() + 8 * (slot * valuesPerFrame + i), &v, 8);
      }
    StoreLong(40, valuesPerFrame);
  }
  // Writes a native long into the header; offset 32 is the ring field and 40 the values per frame,
  // as in Recorded's layout.
  void StoreLong(int offset, int32_t value) { std::memcpy(history->Header() + offset, &value, 4); }
  // With Record's values this is 100 × slot, which shows the slot a frame maps to.
  double FirstValueOf(int16_t frame) const {
    double v;
    std::memcpy(&v, history->FramePointer(frame), 8);
    return v;
  }

  TEngineFrameHistory* history = nullptr;
};

TEST_F(HistoryTest, NewHistoryIsEmptyWithAKind2Header) {
  EXPECT_EQ(history->Capacity(), kInitialHistoryBytes);
  EXPECT_TRUE(history->HeaderKindIs2());
  EXPECT_EQ(history->FrameCount(), 0);
  EXPECT_EQ(history->GetFrame(), -1);
  EXPECT_EQ(history->GrowthStep(), 24576);
  EXPECT_EQ(ErrorOfFailure([&] { history->FramePointer(0); }), kFrameOutOfRange);
}

TEST_F(HistoryTest, GrowthStepFollowsTheFrameSize) {
  const struct {
    int16_t n;
    int32_t step;
  } cases[] = {{0, 24576}, {30, 24576}, {31, 24800}, {125, 100000}, {126, 100000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    history->SetFrameSize(c.n);
    EXPECT_EQ(history->GrowthStep(), c.step);
  }
  history->SetFrameSize(8);
  history->Grow();
  EXPECT_EQ(history->Capacity(), kInitialHistoryBytes + 24576);
}

TEST_F(HistoryTest, DroppingFramesNeverGrowsTheBlock) {
  Record(100, 8);
  EXPECT_EQ(history->Capacity(), 58968);  // small histories keep one size
  history->SetSize(70000);
  // Lowering the count with a larger block leaves the capacity as it was.
  history->SetFrameCount(3);
  EXPECT_EQ(history->Capacity(), 58968);
  EXPECT_EQ(history->FrameCount(), 3);

  // A smaller block does lower it, to the block's 1000 bytes.
  history->SetSize(1000);
  history->SetFrameCount(2);  // 58968 would be larger than the block
  EXPECT_EQ(history->Capacity(), 1000);
}

TEST_F(HistoryTest, CurrentFrameFollowsTruncation) {
  Record(20, 8);
  history->SetFrame(15);
  // The current frame is kept below the count: frame 15 with 10 frames becomes 9; WorldChanged
  // then keeps frames 0 to the current frame 4, and EndAtCurrentFrame at 2 keeps 3.
  history->SetFrameCount(10);
  EXPECT_EQ(history->GetFrame(), 9);
  history->SetFrame(4);
  history->WorldChanged();
  EXPECT_EQ(history->FrameCount(), 5);
  history->SetFrame(2);
  history->EndAtCurrentFrame();
  EXPECT_EQ(history->FrameCount(), 3);
  // A negative count is taken as 0, and with no frames the current frame is -1.
  history->SetFrameCount(-4);
  EXPECT_EQ(history->FrameCount(), 0);
  EXPECT_EQ(history->GetFrame(), -1);
}

TEST_F(HistoryTest, DropLastFrameKeepsTheOnlyFrame) {
  Record(1, 8);
  history->DropLastFrame();
  EXPECT_EQ(history->FrameCount(), 1);
  Record(4, 8);
  history->DropLastFrame();
  EXPECT_EQ(history->FrameCount(), 3);
}

TEST_F(HistoryTest, RingKeepsFrameZeroAndCyclesTheOthers) {
  Record(8, 2);
  // Ring 5 of 8 frames: frames cycle through slots 1 to 5 as 1 + (frame − 1) mod 5, so frame 6
  // lands in slot 1; FirstFrame is 8 − 5 + 1 = 4, so only frames 4 to 7 can be read.
  StoreLong(32, 5);
  EXPECT_TRUE(history->HasRing());
  EXPECT_EQ(history->FirstFrame(), 4);
  const struct {
    int16_t frame;
    int slot;
  } cases[] = {{4, 4}, {5, 5}, {6, 1}, {7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(FirstValueOf(c.frame), 100.0 * c.slot);
  }
  for (int16_t outside : {int16_t{0}, int16_t{3}, int16_t{8}, int16_t{-1}})
    EXPECT_EQ(ErrorOfFailure([&] { history->FramePointer(outside); }), kFrameOutOfRange) << outside;
  history->SetRing(false);
  EXPECT_FALSE(history->HasRing());
  EXPECT_EQ(FirstValueOf(6), 600.0);
  // Turned on again, the ring takes 7 slots after slot 0, so FirstFrame is 8 − 7 + 1 = 2.
  history->SetRing(true);
  EXPECT_EQ(history->FirstFrame(), 2);  // capacity 7 of 8 frames
}

TEST_F(HistoryTest, AddingEntriesKeepsTheRecordingAndItsBlock) {
  Record(3, 4);
  Handle block = history->Buffer();
  // Entries are added without moving or resizing the block, so frames and their values stay.
  history->AddEntry(nullptr, 1, 2);
  history->AddEntry(nullptr, 2, 2);
  EXPECT_EQ(history->CountEntries(), 2);
  EXPECT_EQ(history->Buffer(), block);
  EXPECT_EQ(history->FrameCount(), 3);
  EXPECT_EQ(FirstValueOf(2), 200.0);
}

TEST_F(HistoryTest, CursorWalksTheValues) {
  Record(3, 4);
  // SeekFrame sets the index to frame × N, 1 × 4 = 4; NextValue returns the value there then moves
  // on (4, 5), Skip(2) reaches 8, frame 2's first value, PreviousValue returns 200 and moves back
  // to 7, and SkipBack(3) returns to 4.
  history->SeekFrame(1);
  EXPECT_EQ(history->ValueIndex(), 4);
  EXPECT_EQ(history->NextValue(), 100.0);
  EXPECT_EQ(history->NextValue(), 101.0);
  history->Skip(2);
  EXPECT_EQ(history->CurrentValue(), 200.0);
  EXPECT_EQ(history->PreviousValue(), 200.0);
  history->SkipBack(3);
  EXPECT_EQ(history->CurrentValue(), 100.0);
  EXPECT_EQ(history->ValueIndex(), 4);
  history->Skip(10000);  // past the block's end
  // With the index past the block a read fails instead of reading outside it.
  EXPECT_EQ(ErrorOfFailure([&] { (void)history->CurrentValue(); }), kFrameOutOfRange);
}

TEST_F(HistoryTest, CloneCopiesTheBlockAndFrameFields) {
  Record(5, 3);
  history->SetFrame(2);
  TFrameHistory* copy = history->Clone();
  auto* clone = static_cast<TEngineFrameHistory*>(copy);
  EXPECT_EQ(clone->GetFrame(), 2);
  EXPECT_EQ(clone->GetFrameSize(), 3);
  EXPECT_EQ(clone->FrameCount(), 5);
  EXPECT_EQ(clone->Capacity(), history->Capacity());
  // The copy has its own block with the same bytes, so changing one leaves the other alone.
  EXPECT_NE(clone->Buffer(), history->Buffer());
  EXPECT_EQ(std::memcmp(clone->Header(), history->Header(), history->Capacity()), 0);
  delete copy;
}

TEST_F(HistoryTest, ResetEmptiesAndKeepsALockedBlockLocked) {
  Record(50, 40);
  StoreLong(32, 10);
  history->SetLocked(true);
  history->Reset();
  EXPECT_EQ(history->FrameCount(), 0);
  EXPECT_FALSE(history->HasRing());
  EXPECT_EQ(history->Capacity(), kInitialHistoryBytes);
  EXPECT_EQ(history->GetFrameSize(), 0);
  // The test takes the true returned by SetLocked(false) as the block still being locked after
  // Reset.
  EXPECT_TRUE(history->SetLocked(false));
}

// Big-endian bytes of the values, for hand-made buffers.
void PutBig(std::vector<unsigned char>& out, uint64_t bits, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}
void PutLong(std::vector<unsigned char>& out, int32_t v) { PutBig(out, static_cast<uint32_t>(v), 4); }
void PutDouble(std::vector<unsigned char>& out, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutBig(out, bits, 8);
}
void PutFloat(std::vector<unsigned char>& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutBig(out, bits, 4);
}
// An extended value: sign and exponent word, (pad,) mantissa with its integer bit.
void PutExtended(std::vector<unsigned char>& out, double v, bool padded) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(v), &exponent);  // [0.5, 1)
  // Scaling by 2^64 puts the fraction's leading 1 in bit 63, the integer bit, and since v = 1.x ×
  // 2^(exponent − 1) the word stores exponent − 1 + 16383: 1.5 = 0.75 × 2^1 gives 16383 and
  // mantissa 0xC000000000000000.
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
  const uint32_t word = v == 0.0 ? 0 : static_cast<uint32_t>(exponent - 1 + 16383);
  PutBig(out, (v < 0 ? 0x8000u : 0u) | word, 2);
  if (padded) PutBig(out, 0, 2);
  PutBig(out, v == 0.0 ? 0 : mantissa, 8);
}

// A recorded buffer: header (kind 2, step 0.01, ring, count, N) and values.
std::vector<unsigned char> Recorded(int16_t format, int32_t kind, int32_t ring, int32_t count, int32_t n,
                                    const std::vector<double>& values) {
  // Field order: long 0, kind, step in the format's width, four zero longs, ring, count, N, then
  // the values; format 0 uses floats, 1 doubles, 2 80-bit and 3 padded 96-bit values, so the
  // header is 40, 44, 46 or 48 bytes, checked against kHeaderBytes in the first converter test.
  std::vector<unsigned char> out;
  PutLong(out, 0);
  PutLong(out, kind);
  const auto put = [&](double v) {
    switch (format) {
      case 0: PutFloat(out, static_cast<float>(v)); break;
      case 1: PutDouble(out, v); break;
      default: PutExtended(out, v, format == 3); break;
    }
  };
  put(0.01);
  for (int32_t v : {0, 0, 0, 0, ring, count, n}) PutLong(out, v);
  for (double v : values) put(v);
  return out;
}

Handle HandleOf(const std::vector<unsigned char>& bytes) {
  // Copies the bytes into a new handle that the caller passes on to InstallBuffer.
  Handle h = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

TEST(HistoryConverters, EachWidthGivesNativeHeaderAndValues) {
  const std::vector<double> values = {1.5, -2.25, 1e10, 0.0, -3.0e-5};
  for (int16_t format = 0; format < 4; ++format) {
    SCOPED_TRACE(format);
    std::vector<unsigned char> block = Recorded(format, 2, 0, 1, 5, values);
    // Only the format's own header bytes go to the front of a buffer sized for the native form, 44
    // bytes plus 8 per value; ConvertHeader rewrites them there in place, and the values go from
    // the separate data copy to byte 44 onward.
    const size_t header = static_cast<size_t>(kHeaderBytes[format]);
    ASSERT_EQ(block.size(), header + values.size() * kValueBytes[format]);
    std::vector<unsigned char> native(44 + 8 * values.size());
    std::memcpy(native.data(), block.data(), header);
    std::vector<unsigned char> data(block.begin() + static_cast<long>(header), block.end());
    const void* from = data.data();
    void* to = native.data() + 44;
    switch (format) {
      case 0: ConvertHeader32(native.data()), ConvertValues32(from, to, 5); break;
      case 1: ConvertHeader64(native.data()), ConvertValues64(from, to, 5); break;
      case 2: ConvertHeader80(native.data()), ConvertValues80(from, to, 5); break;
      default: ConvertHeader96(native.data()), ConvertValues96(from, to, 5); break;
    }
    int32_t longs[11];
    std::memcpy(longs, native.data(), 44);
    double step;
    std::memcpy(&step, native.data() + 8, 8);
    // In the native header the longs at index 1, 9 and 10 are kind, count and N, and the step is
    // the double at byte 8.
    EXPECT_EQ(longs[1], 2);
    EXPECT_EQ(longs[9], 1);
    EXPECT_EQ(longs[10], 5);
    // Floats keep only about 7 digits, so format 0 is compared with a relative margin; the other
    // formats must be exact.
    EXPECT_NEAR(step, 0.01, format == 0 ? 1e-9 : 0.0);
    for (size_t i = 0; i < values.size(); ++i) {
      double v;
      std::memcpy(&v, native.data() + 44 + 8 * i, 8);
      EXPECT_NEAR(v, values[i], format == 0 ? std::fabs(values[i]) * 1e-7 : 0.0) << i;
    }
  }
}

TEST(HistoryConverters, ExtendedInfinityNaNAndRounding) {
  std::vector<unsigned char> b;
  PutBig(b, 0x7FFF, 2), PutBig(b, 0x8000000000000000ull, 8);  // +infinity
  PutBig(b, 0xFFFF, 2), PutBig(b, 0xC000000000000000ull, 8);  // NaN
  // The low 11 of the 64 mantissa bits do not fit a double; 0x400 among them is exactly half a
  // unit of the last kept bit, and the extra 1 puts the value above half, so it rounds up.
  PutBig(b, 0x3FFF, 2), PutBig(b, 0x8000000000000401ull, 8);  // 1 + 2^-53 + 2^-63: rounds up
  double out[3];
  ConvertValues80(b.data(), out, 3);
  EXPECT_TRUE(std::isinf(out[0]) && out[0] > 0);
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_EQ(out[2], 1.0 + std::ldexp(1.0, -52));
}

class InstallTest : public HistoryTest {
protected:
  void Install(int16_t format, const std::vector<unsigned char>& bytes) {
    Handle block = HandleOf(bytes);
    // The install must take the handle over and null the caller's variable.
    history->InstallBuffer(format, &block);
    EXPECT_EQ(block, nullptr);
  }
};

TEST_F(InstallTest, ABufferOfEachFormatBecomesTheHistory) {
  const std::vector<double> values = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  for (int16_t format = 0; format < 4; ++format) {
    SCOPED_TRACE(format);
    Install(format, Recorded(format, 2, 0, 3, 2, values));
    // Every format ends up native: 44 header bytes plus 8 per value for 3 frames of 2; frame 2
    // starts at values[4], 5.0, and frame 1's second value is 4.0.
    EXPECT_EQ(history->Capacity(), 44 + 8 * 6);
    EXPECT_EQ(history->FrameCount(), 3);
    EXPECT_EQ(history->GetFrameSize(), 2);
    EXPECT_EQ(FirstValueOf(2), 5.0);
    history->SeekFrame(1);
    history->Next();
    EXPECT_EQ(history->CurrentValue(), 4.0);
  }
}

TEST_F(InstallTest, PartialTrailingValuesAreDropped) {
  std::vector<unsigned char> bytes = Recorded(2, 2, 0, 1, 2, {7.0, 8.0});
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7});  // not a whole 80-bit value
  Install(2, bytes);
  // Seven trailing bytes are less than one 10-byte value, so only the two whole values are kept.
  EXPECT_EQ(history->Capacity(), 44 + 16);
  EXPECT_EQ(FirstValueOf(0), 7.0);
}

TEST_F(InstallTest, UnreadableBuffersLeaveAnEmptyHistory) {
  const std::vector<double> four = {1, 2, 3, 4};
  const struct {
    const char* why;
    int16_t format;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"kind 1", 1, Recorded(1, 1, 0, 2, 2, four)},
      {"format 4", 4, Recorded(1, 2, 0, 2, 2, four)},
      {"format -1", -1, Recorded(1, 2, 0, 2, 2, four)},
      {"shorter than a header", 1, std::vector<unsigned char>(20, 0)},
      {"frames beyond the block", 1, Recorded(1, 2, 0, 3, 2, four)},
      {"values beyond the block", 0, Recorded(0, 2, 0, 1, 5, four)},
      {"ring above the count", 1, Recorded(1, 2, 3, 2, 2, four)},
      {"negative count", 1, Recorded(1, 2, 0, -1, 2, four)},
      {"negative N", 3, Recorded(3, 2, 0, 1, -2, four)},
      {"count beyond 16 bits", 1, Recorded(1, 2, 0, 70000, 0, four)},
      {"huge N", 1, Recorded(1, 2, 0, 2, 0x40000000, four)},
  };
  // Counts are checked against the values present: 3 frames of 2 need 6 values where 4 are given,
  // and each case starts from a filled history, so a rejected buffer is seen to empty it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Record(4, 2);
    Install(c.format, c.bytes);
    EXPECT_EQ(history->FrameCount(), 0);
    EXPECT_TRUE(history->HeaderKindIs2());
  }
}

TEST_F(InstallTest, ARingBufferNeedsOnlyItsSlots) {
  // 9 frames through a ring of 2: frame 0 and two slots hold 3 frames of 1 value.
  Install(1, Recorded(1, 2, 2, 9, 1, {10.0, 11.0, 12.0}));
  EXPECT_EQ(history->FrameCount(), 9);
  // FirstFrame is 9 − 2 + 1 = 8, as with the ring of 5 above.
  EXPECT_EQ(history->FirstFrame(), 8);
  EXPECT_EQ(FirstValueOf(8), 12.0);  // 8 mod 2 = 0: slot 2
}

TEST_F(HistoryTest, WritingGivesTheBlockAs64BitValues) {
  int16_t bits = 0;
  Handle block = nullptr;
  // The block is handed out without a copy, its values reported as 64 bits.
  history->GetBufferForWriting(&bits, &block);
  EXPECT_EQ(bits, 64);
  EXPECT_EQ(block, history->Buffer());
}

TEST(FrameHistoryFactory, TheModelMakesEngineHistories) {
  InstallEngineFrameHistory();
  TFrameHistory* made = NewFrameHistory();
  EXPECT_NE(dynamic_cast<TEngineFrameHistory*>(made), nullptr);
  delete made;
}

}  // namespace
