// Byte-exact streams of the tagged object format, made by hand from its
// layouts, and what the readers make of them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "RecordObjects.h"
#include "TBigEndianObjectReader.h"
#include "TBigEndianObjectWriter.h"
#include "TEngineDataWriter.h"
#include "THandleStream.h"
#include "TObjectSet.h"
#include "ZNException.h"

namespace {

// Each int is narrowed to char, so values up to 0xFF can be written as plain numbers in the
// expected byte strings.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

template <class Writer>
Writer* NewWriter() {
  auto* writer = new Writer;
  writer->IObjectWriter(nullptr);
  return writer;
}

TEngineDataWriter* NewEngineWriter() {
  auto* writer = new TEngineDataWriter;
  writer->IEngineDataWriter(nullptr);
  return writer;
}

// The start the big-endian writer gives every stream. Tests replace its "IE64" to present other
// number formats to the reader.
const std::string kBigEndianHeader = std::string("FzzX") + B({0, 4}) + "QL3X" + B({0, 11}) + "Version 2.5" + B({0}) +
                                     B({0, 4}) + "IE64" + B({0, 9}) + "MSWindows" + B({0}) + B({0, 0, 0, 0, 0, 0, 0, 0});

// Reads the bytes with a reader of the form into the target (or none).
template <class Reader>
struct Read {
  // The handle stays alive for the reader's whole life because the stream reads from it. The
  // number format defaults to 1, and the older-format test passes 0.
  Read(const std::string& bytes, TLink* target, int16_t numberFormat = 1) : handle(NewHandle(static_cast<int32_t>(bytes.size()))) {
    std::memcpy(*handle, bytes.data(), bytes.size());
    reader = new Reader;
    reader->IObjectReader(NewHandleStream(1, handle), numberFormat, target, nullptr, nullptr);
  }
  ~Read() {
    // reader can be null if construction stopped early; the handle is disposed in either case.
    if (reader) reader->Free();
    DisposeHandle(handle);
  }
  // ReadAll then ResolveReferences; the answer is the error code, or 0 when both complete.
  int16_t All() {
    return ErrorOfFailure([&] {
      reader->ReadAll(nullptr);
      reader->ResolveReferences();
    });
  }
  Handle handle;
  Reader* reader;
};

}  // namespace

TEST(TEngineDataWriter, OneObjectOneRecordAndNoInterfaceRecords) {
  TRecordObject object(3, {{1500, {Short(7)}}, {5001, {Short(1), Short(2)}}});
  const std::string bytes = WriteWith(NewEngineWriter(), {&object});
  // The whole engine stream holds record 1500 alone; the 5001 record the object also lists is not
  // written.
  EXPECT_EQ(bytes, std::string("FzzX") + B({1, 0, '3', 0, 3, 0, 0xDC, 0x05, 2, 0, 0, 0, 7, 0, 0xFF, 0xFF}));
}

// 32767 and -32767 are accepted. 32768, 40000 and -32768 all fail with -25213, so -32768 is
// refused even though it fits in 16 bits.
TEST(TEngineDataWriter, ShortsStayWithinTheEnginesRange) {
  for (int32_t value : {32767, -32767}) {
    TRecordObject object(1, {{1500, {Short(value)}}});
    EXPECT_EQ(ErrorOfFailure([&] { WriteWith(NewEngineWriter(), {&object}); }), 0) << value;
  }
  for (int32_t value : {40000, 32768, -32768}) {
    TRecordObject object(1, {{1500, {Short(value)}}});
    EXPECT_EQ(ErrorOfFailure([&] { WriteWith(NewEngineWriter(), {&object}); }), -25213) << value;
  }
}

TEST(TBigEndianObjectWriter, EmptyStreamIsTheHeaderAndTheEndMarker) {
  // With no objects, only the header and one four-byte run of 0xFF are written.
  EXPECT_EQ(WriteWith(NewWriter<TBigEndianObjectWriter>(), {}), kBigEndianHeader + B({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(TBigEndianObjectWriter, ObjectHeadRecordsAndOddStrings) {
  TRecordObject object(2, {{600, {String("abc"), UnitCode("unoC"), Short(3)}}});
  // The record length 14 counts the two-byte string length 3, "abc" and its zero byte (6), the
  // four-character code (4) and the short, written here in four bytes (4).
  const std::string expected = kBigEndianHeader + B({0, 0, 0, 2}) + "LINK" + "    " + B({0, 0, 0x02, 0x58}) +
                               B({0, 0, 0, 14}) + B({0, 3}) + "abc" + B({0}) + "unoC" + B({0, 0, 0, 3}) +
                               B({0xFF, 0xFF, 0xFF, 0xFF}) + B({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(WriteWith(NewWriter<TBigEndianObjectWriter>(), {&object}), expected);

  // The copy starts with placeholder values; all three must be overwritten by reading.
  TRecordObject copy(2, {{600, {String(""), UnitCode("xxxx"), Short(0)}}});
  Read<TBigEndianObjectReader> read(expected, &copy);
  EXPECT_EQ(read.All(), 0);
  EXPECT_EQ((*copy.Find(600))[0].text, "abc");
  EXPECT_EQ((*copy.Find(600))[1].integer, static_cast<int32_t>(FourCC("unoC")));
  EXPECT_EQ((*copy.Find(600))[2].integer, 3);
}

// Frame 700 is pose (3, 4, 0.5) scaled by 2, and each form's length field follows its tag. Tag 700
// is 0x02BC: low byte first in the engine and native forms (four bytes wide in native), high byte
// first in big-endian.
TEST(ObjectFormat, FramesTake50Or52BytesNativeAnd24BigEndian) {
  Transform2D frame = TransformFromPose(Pose2D{3, 4, 0.5});
  frame.ScaleBy(2);
  Item item{'F'};
  item.frame = frame;
  struct Case {
    const char* name;
    TObjectWriter* writer;
    std::string tag;  // the tag as the form stores it
    size_t size;
  } cases[] = {{"engine", NewEngineWriter(), B({0xBC, 2}), 50},
               {"native", NewWriter<TObjectWriter>(), B({0xBC, 2, 0, 0}), 52},
               {"big-endian", NewWriter<TBigEndianObjectWriter>(), B({0, 0, 2, 0xBC}), 24}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordObject object(1, {{700, {item}}});
    const std::string bytes = WriteWith(c.writer, {&object});
    const size_t tagAt = bytes.find(c.tag);
    ASSERT_NE(tagAt, std::string::npos);
    int32_t length;
    std::memcpy(&length, bytes.data() + tagAt + c.tag.size(), 4);
    // Only the big-endian tag starts with 0; its length is reversed before the compare.
    if (c.tag[0] == 0) ReverseBytes(&length, 4);
    EXPECT_EQ(static_cast<size_t>(length), c.size);
  }
  // The big-endian form comes back as the pose of the unscaled frame.
  TRecordObject object(1, {{700, {item}}});
  const std::string bytes = WriteWith(NewWriter<TBigEndianObjectWriter>(), {&object});
  TRecordObject copy(1, {{700, {Item{'F'}}}});
  Read<TBigEndianObjectReader> read(bytes, &copy);
  ASSERT_EQ(read.All(), 0);
  const Transform2D& back = (*copy.Find(700))[0].frame;
  // The translation comes back halved, as the pose of the unscaled frame, while the angle 0.5 is
  // kept.
  EXPECT_DOUBLE_EQ(back.tx, frame.tx / 2);
  EXPECT_DOUBLE_EQ(back.ty, frame.ty / 2);
  EXPECT_DOUBLE_EQ(back.angle, 0.5);
}

TEST(ObjectFormat, NativeFramesRoundTrip) {
  Item item{'F'};
  item.frame = TransformFromPose(Pose2D{1, 2, 0.25});
  TRecordObject object(1, {{700, {item}}});
  const std::string bytes = WriteWith(NewWriter<TObjectWriter>(), {&object});
  TRecordObject copy(1, {{700, {Item{'F'}}}});
  Read<TObjectReader> read(bytes, &copy);
  ASSERT_EQ(read.All(), 0);
  const Transform2D& back = (*copy.Find(700))[0].frame;
  // The first six doubles must match byte for byte, together with hasScale.
  EXPECT_EQ(std::memcmp(&back, &item.frame, 6 * sizeof(double)), 0);
  EXPECT_EQ(back.hasScale, item.frame.hasScale);
}

TEST(ObjectFormat, ExpressionRecordAndPlainFormulaText) {
  TRecordEvaluator evaluator;
  // The evaluator is installed only while parsed takes its expression. plain, set after it is
  // cleared, keeps only its formula text.
  SetFormulaEvaluator(&evaluator);
  TFormulaValue parsed, plain;
  auto* expression = new TRecordExpression;
  expression->fRecord = TExpressionRecord{"`x#", 2.0, 1.0, 0x01000000u, {{0.5, 0x01000000u}}};
  parsed.SetFormulaText(Str255::FromCString("x"));
  parsed.InstallExpression(expression);
  SetFormulaEvaluator(nullptr);
  plain.SetFormulaText(Str255::FromCString("t*2"));
  Item a{'V'}, b{'V'};
  a.formula = &parsed;
  b.formula = &plain;
  TRecordObject object(1, {{800, {a, b}}});
  const std::string bytes = WriteWith(NewEngineWriter(), {&object});
  // Doubles are written in host byte order in the engine stream, so the expected record is built
  // from the doubles' own bytes.
  auto le = [](double d) { return std::string(reinterpret_cast<const char*>(&d), 8); };
  const std::string record = B({0, 0, 3, 0}) + "`x#" + B({0}) + B({3, 0}) + le(2.0) + le(1.0) + B({0, 0, 0, 1}) +
                             le(0.5) + B({0, 0, 0, 1}) + B({0, 0, 3, 0}) + "t*2" + B({0});
  EXPECT_EQ(bytes, std::string("FzzX") + B({1, 0, '3', 0, 1, 0, 0x20, 3}) + B({static_cast<int>(record.size()), 0, 0, 0}) +
                       record + B({0xFF, 0xFF}));

  // The evaluator must be present again while reading for the expression record to be rebuilt.
  SetFormulaEvaluator(&evaluator);
  TFormulaValue parsedBack, plainBack;
  Item c{'V'}, d{'V'};
  c.formula = &parsedBack;
  d.formula = &plainBack;
  TRecordObject copy(1, {{800, {c, d}}});
  Read<TObjectReader> read(bytes, &copy);
  EXPECT_EQ(read.All(), 0);
  SetFormulaEvaluator(nullptr);
  ASSERT_TRUE(parsedBack.HasExpression());
  TExpressionRecord back;
  parsedBack.GetExpression()->GetRecord(back);
  EXPECT_EQ(back.text, "`x#");
  EXPECT_EQ(back.factor, 2.0);
  EXPECT_EQ(back.dimension, 0x01000000u);
  ASSERT_EQ(back.terms.size(), 1u);
  EXPECT_EQ(back.terms[0].factor, 0.5);
  Str255 text;
  parsedBack.GetText(text);
  EXPECT_STREQ(text.Text(), "x");
  plainBack.GetText(text);
  EXPECT_STREQ(text.Text(), "t*2");
}

TEST(ObjectFormat, StringsKeepAll255CharactersAndTheMacintoshCharacters) {
  const std::string full(255, 'w');
  const std::string special = "\xB0\xA1\xC5\x81\xF8\xBF\xD8\xAF\xB4\xD5";
  TRecordObject object(1, {{900, {String(full), String(special), Short(5)}}});
  const std::string bytes = WriteWith(NewEngineWriter(), {&object});
  // The ten special bytes are written, after a length of 10, as a different ten-byte sequence.
  // Reading turns them back into the original string.
  EXPECT_NE(bytes.find(B({10, 0}) + "\xA1\xB0\x81\xC5\xBF\xF8\xAF\xD8\xD5\xB4"), std::string::npos);
  TRecordObject copy(1, {{900, {String(""), String(""), Short(0)}}});
  Read<TObjectReader> read(bytes, &copy);
  ASSERT_EQ(read.All(), 0);
  EXPECT_EQ((*copy.Find(900))[0].text, full);
  EXPECT_EQ((*copy.Find(900))[1].text, special);
  EXPECT_EQ((*copy.Find(900))[2].integer, 5);
}

TEST(ObjectFormat, OlderFormatWritesSinglesOldUnitCodesAndNoLengths) {
  // The flag is cleared again right after writing, so later tests write the current format.
  SetSaveFormatFlag(1);
  TRecordObject object(1, {{1000, {UnitCode("unoC"), Double(0.1)}}});
  const std::string bytes = WriteWith(NewWriter<TBigEndianObjectWriter>(), {&object});
  SetSaveFormatFlag(0);
  float single = 0.1f;
  std::string singleBytes(reinterpret_cast<const char*>(&single), 4);
  // The double is stored as a single-precision float; reversing its host bytes gives the
  // big-endian form expected in the stream.
  std::reverse(singleBytes.begin(), singleBytes.end());
  EXPECT_EQ(bytes, std::string("FzzX") + B({0, 4}) + "KN25" + B({0, 1, 0x03, 0xE8, 0x9F, 0x96, 0xA5, 0x43}) + singleBytes +
                       B({0xFF, 0xFF}));
  TRecordObject copy(1, {{1000, {UnitCode("xxxx"), Double(0)}}});
  // Number format 0 is passed for the older stream. The reader then reports version 1 and the
  // value comes back at float precision.
  Read<TBigEndianObjectReader> read(bytes, &copy, 0);
  ASSERT_EQ(read.All(), 0);
  EXPECT_EQ(read.reader->GetVersion(), 1);
  EXPECT_EQ((*copy.Find(1000))[0].integer, static_cast<int32_t>(FourCC("unoC")));
  EXPECT_EQ((*copy.Find(1000))[1].number, static_cast<double>(0.1f));
}

TEST(ObjectFormat, ExtendedNumbersOf80And96Bits) {
  // 1.5: sign and exponent 3F FF, mantissa C0 00 ... 00 (and two unused bytes in the 96-bit form).
  struct Case {
    const char* format;
    std::string number;
  } cases[] = {{"IE80", B({0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0})},
               {"IE96", B({0x3F, 0xFF, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::string header = kBigEndianHeader;
    header.replace(header.find("IE64"), 4, c.format);
    // One object numbered 1 with a blank class, carrying tag 1200 (0x04B0) whose length is the
    // number's 10 or 12 bytes.
    const std::string bytes = header + B({0, 0, 0, 1}) + "    " + B({0, 0, 0x04, 0xB0}) +
                              B({0, 0, 0, static_cast<int>(c.number.size())}) + c.number + B({0xFF, 0xFF, 0xFF, 0xFF}) +
                              B({0xFF, 0xFF, 0xFF, 0xFF});
    TRecordObject copy(1, {{1200, {Double(0)}}});
    Read<TBigEndianObjectReader> read(bytes, &copy);
    ASSERT_EQ(read.All(), 0);
    EXPECT_EQ((*copy.Find(1200))[0].number, 1.5);
  }
}

TEST(ObjectFormat, HeaderRulesAndUntypedStreams) {
  std::string header = kBigEndianHeader;
  // An unknown number format in the header makes the read fail with -25002.
  header.replace(header.find("IE64"), 4, "IE99");
  TRecordObject target(0, {});
  EXPECT_EQ(Read<TBigEndianObjectReader>(header + B({0xFF, 0xFF, 0xFF, 0xFF}), &target).All(), -25002);
  EXPECT_EQ(Read<TObjectReader>("FzzY" + B({0, 0}), &target).All(), -25002);
  // An empty file type: no lengths, no header strings; an unhandled record cannot be passed over.
  EXPECT_EQ(Read<TObjectReader>("FzzX" + B({0, 0, 1, 0, 0x58, 2, 0xFF, 0xFF}), &target).All(), -25002);
}
