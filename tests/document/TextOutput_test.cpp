// The tri-state summary, the import box, and the text output family.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RecordObjects.h"
#include "TDataSink.h"
#include "THandleSink.h"
#include "TImportBounds.h"
#include "TTriState.h"
#include "ZNException.h"

namespace {

// A unit context that shows lengths in centimetres and numbers with %g.
class CentimetreUnits : public TFormulaContext {
public:
  // Any nonzero dimension is shown a hundred times larger and divided back on the way in;
  // dimension 0 passes unchanged.
  void ToDisplayUnits(double& value, FormulaDimension dimension) const override {
    if (dimension != 0) value *= 100;
  }
  void ToInternalUnits(double& value, FormulaDimension dimension) const override {
    if (dimension != 0) value /= 100;
  }
  // Formats in display units with %g, so a length of 0.5 becomes 50.
  void FormatValue(double value, FormulaDimension dimension, int16_t, Str255& text) const override {
    ToDisplayUnits(value, dimension);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    text = Str255::FromCString(buffer);
  }
};

// Nonzero, so CentimetreUnits scales values of this dimension.
constexpr FormulaDimension kLength = 0x01000000;

// Makes and sets up a writer with the given unit context, starting size, target and stream; the
// two middle arguments are fixed at 1.
TBufferedTextWriter* Writer(TFormulaContext* units, int32_t size, int16_t stream, int16_t target = -1) {
  auto* writer = new TBufferedTextWriter;
  writer->IBufferedTextWriter(units, size, target, 1, 1, stream);
  return writer;
}

std::string Detach(TTextFormatter* writer) {
  Handle handle = writer->DetachHandle();
  std::string text = Bytes(handle);
  DisposeHandle(handle);
  return text;
}

// Gives the sink a handle that holds the text; Init is called again after TakeHandle.
THandleSink* Sink(const std::string& text) {
  auto* sink = new THandleSink;
  sink->Init(0, 0, 0);
  Handle handle = NewHandle(static_cast<int32_t>(text.size()));
  std::memcpy(*handle, text.data(), text.size());
  sink->TakeHandle(handle, 1);
  sink->Init(0, 0, 1);
  return sink;
}

template <class F>
int16_t ErrorOf(F&& body) {
  return ErrorOfFailure(body);
}

}  // namespace

TEST(TTriState, SummarisesFlagsAsOffOnOrMixed) {
  struct Case {
    std::vector<int16_t> flags;
    int32_t state;
  } cases[] = {{{}, TTriState::kNotSet}, {{1, 1}, TTriState::kOn}, {{0}, TTriState::kOff}, {{1, 0, 1}, TTriState::kMixed}};
  for (const Case& c : cases) {
    TTriState summary;
    for (int16_t flag : c.flags) summary.AddBool(flag);
    EXPECT_EQ(summary.GetState(), c.state);
    EXPECT_EQ(summary.IsOn(), c.state == TTriState::kOn);
  }
  TTriState on, notSet, mixed;
  on.SetBool(1);
  // Combining with an unset summary leaves on as it is and answers false; an unset summary
  // combined with a mixed one answers true.
  EXPECT_FALSE(on.Combine(notSet));
  EXPECT_EQ(on.GetState(), TTriState::kOn);
  mixed.AddBool(0);
  mixed.AddBool(1);
  EXPECT_TRUE(notSet.Combine(mixed));
}

TEST(TImportBounds, GrowsFromTheFirstPoint) {
  TImportBounds box;
  box.Clear();
  EXPECT_EQ(box.set, 0);
  // The first point sets all four edges to itself; later points only widen the box.
  box.Include(4.0, 7.0);
  EXPECT_EQ(box.set, 1);
  EXPECT_EQ(box.left, 4.0);
  EXPECT_EQ(box.right, 4.0);
  EXPECT_EQ(box.top, 7.0);
  EXPECT_EQ(box.bottom, 7.0);
  box.Clear();
  // top takes the largest v, 3, and bottom the smallest, -5.
  for (auto [h, v] : {std::pair{0.0, 0.0}, {10.0, -5.0}, {-2.0, 3.0}}) box.Include(h, v);
  EXPECT_EQ(box.left, -2.0);
  EXPECT_EQ(box.right, 10.0);
  EXPECT_EQ(box.bottom, -5.0);
  EXPECT_EQ(box.top, 3.0);
}

TEST(TBufferedTextWriter, WithoutAStreamTheHandleGrowsByTheLargerOfThePieceAndSixteen) {
  CentimetreUnits units;
  TBufferedTextWriter* writer = Writer(&units, 1, 0);
  SetHandleSize(writer->GetHandle(), 0);
  // From an empty handle, 3 bytes grow it by the larger of 3 and 16, to 16; then 20 bytes no
  // longer fit in the 13 free bytes, so it becomes 3 + 20 = 23.
  writer->WriteBytes("abc", 3);
  EXPECT_EQ(GetHandleSize(writer->GetHandle()), 16);
  writer->WriteBytes("0123456789abcdefghij", 20);
  EXPECT_EQ(GetHandleSize(writer->GetHandle()), 23);
  EXPECT_EQ(Detach(writer), "abc0123456789abcdefghij");
  writer->Free();
}

TEST(TBufferedTextWriter, WritesQuotedTextPointsAndLinesInTheUsersUnits) {
  CentimetreUnits units;
  // Both stream settings must give the same text.
  for (int16_t stream : {0, 1}) {
    TBufferedTextWriter* writer = Writer(&units, 0, stream);
    // 1 quotes the text and 0 writes it bare. The point (0.5, 2), as a length, comes out as 50 and
    // 200 with a tab between, and each line ends with a carriage return and a line feed.
    writer->WriteQuoted(Str255::FromCString("Home"), 1);
    writer->WriteQuoted(Str255::FromCString("Home"), 0);
    writer->WriteTabs(1);
    writer->WritePoint(Vector2D(0.5, 2), kLength);
    writer->WriteLineEnd();
    writer->WriteShort(-12);
    writer->WriteLine(Str255::FromCString("x"));
    EXPECT_EQ(Detach(writer), "\"Home\"Home\t50\t200\r\n-12x\r\n");
    writer->Free();
  }
  TBufferedTextWriter* writer = Writer(&units, 0, 0);
  // With the flag at 0 the length is written as stored, 0.5; with 1 the unit factor becomes the
  // context's 100.
  writer->SetDimension(kLength, 0);
  writer->WriteDouble(0.5, kLength);
  EXPECT_EQ(Detach(writer), "0.5");
  writer->SetDimension(kLength, 1);
  EXPECT_EQ(writer->GetUnitFactor(), 100.0);
  writer->Free();
}

TEST(TBufferedTextWriter, AWriterNeedsAUnitContext) {
  auto* writer = new TBufferedTextWriter;
  // Without a unit context the set-up fails with -108.
  EXPECT_EQ(ErrorOf([&] { writer->IBufferedTextWriter(nullptr, 0, -1, 0, 1, 0); }), -108);
}

TEST(TBufferedTextWriter, FlushWithoutATargetKeepsTheText) {
  CentimetreUnits units;
  TBufferedTextWriter* writer = Writer(&units, 0, 0);
  writer->WritePString(Str255::FromCString("kept"));
  // The target is -1 here: Flush still answers 0, counts the 4 bytes and leaves them to detach.
  EXPECT_EQ(writer->Flush(), 0);
  EXPECT_EQ(writer->GetBytesWritten(), 4);
  EXPECT_EQ(Detach(writer), "kept");
  writer->Free();
}

TEST(THandleSink, ReadsTokensOverCommentsAndNumbers) {
  // Leading blanks and the comment are skipped, and the comma ends the first token.
  THandleSink* sink = Sink("  /* note */12.5, 3");
  Str255 token;
  sink->ReadToken(token);
  EXPECT_STREQ(token.Text(), "12.5");
  sink->ReadToken(token);
  EXPECT_STREQ(token.Text(), "3");
  EXPECT_TRUE(sink->SkipSpaceAtEnd());
  sink->Free();

  sink = Sink("0\tabc");
  EXPECT_EQ(sink->ReadDouble(), 0.0);
  // abc is not a number, so ReadDouble fails with the sink's own kNotANumber.
  EXPECT_EQ(ErrorOf([&] { sink->ReadDouble(); }), THandleSink::kNotANumber);
  sink->Free();

  sink = Sink("1.5 -2\r\nskipped\t4");
  const Vector2D point = sink->ReadPoint();
  EXPECT_EQ(point.x, 1.5);
  EXPECT_EQ(point.y, -2.0);
  sink->SkipSpaceAtEnd();  // ends after the line end
  // Steps over the word skipped up to the tab, leaving 4 to read.
  sink->SkipField();
  EXPECT_EQ(sink->ReadDouble(), 4.0);
  EXPECT_EQ(ErrorOf([&] { sink->ReadDouble(); }), -39);  // past the text
  sink->Free();
}
