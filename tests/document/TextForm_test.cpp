// The text form: the writer's pieces, the reader's tokens and records, the
// records nobody handles kept as text, and what bad text gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <type_traits>
#include <string>

#include "RecordObjects.h"
#include "THandleStream.h"
#include "TObjectSet.h"
#include "TTextObjectReader.h"
#include "TTextWriter.h"
#include "TaggedFormat.h"
#include "ZNException.h"

namespace {

// Makes a handle of exactly the string's bytes, with no terminator added; the caller disposes it.
Handle HandleOf(const std::string& bytes) {
  Handle handle = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  return handle;
}

// A reader over the text, ready for its tokens (the handle is the caller's).
TTextObjectReader* ReaderOver(Handle handle) {
  // The reader gets no target and no other context, so it serves only for token-level calls; its
  // stream is kind 0, the same kind ReadWith gives the text reader.
  auto* reader = new TTextObjectReader;
  reader->ITextObjectReader(NewHandleStream(0, handle), nullptr, nullptr, nullptr);
  return reader;
}

// Reads a whole document into target and answers 0 or the failure's code. The text reader gets a
// stream of kind 0 and the binary reader one of kind 1. On success FinishAndFree ends the reader,
// on failure Free does, and the handle is disposed either way.
template <class Reader>
int16_t ReadWith(const std::string& bytes, TLink* target) {
  Handle handle = HandleOf(bytes);
  auto* reader = new Reader;
  const int16_t error = ErrorOfFailure([&] {
    if constexpr (std::is_same_v<Reader, TTextObjectReader>)
      reader->ITextObjectReader(NewHandleStream(0, handle), target, nullptr, nullptr);
    else
      reader->IObjectReader(NewHandleStream(1, handle), 1, target, nullptr, nullptr);
    reader->ReadAll(nullptr);
    reader->FinishAndFree(nullptr);
  });
  if (error != 0) reader->Free();
  DisposeHandle(handle);
  return error;
}

int16_t ReadText(const std::string& text, TLink* target) { return ReadWith<TTextObjectReader>(text, target); }

struct Target {
  Target() : root(new TObjectSet) {
    root->Initialize();
    root->SetNumber(0);
  }
  ~Target() {
    while (root->GetSize() > 0) {
      TLink* object = root->LinkAt(root->GetSize());
      root->Disconnect(object);
      object->DisconnectAll();
    }
    delete root;
  }
  TLink* root;
};

// A header the reader accepts; the trailing blank separates it from the first object's number.
const std::string kHeader = "KMOX QL3X 4.0 \"\" \"Win\" \"\" \"\" \"\" \"\" ";

// Runs the given writes on a fresh writer, detaches its handle, copies the bytes out and disposes
// the handle.
std::string WriterText(const std::function<void(TTextWriter&)>& write) {
  TTextWriter writer;
  write(writer);
  Handle handle = writer.DetachHandle();
  std::string text = Bytes(handle);
  DisposeHandle(handle);
  return text;
}

}  // namespace

TEST(TTextWriter, WritesItsPiecesAsGiven) {
  // The writer's header starts with FZZX while the reads here feed KMOX; the bad-text cases show
  // the reader takes either magic.
  EXPECT_EQ(WriterText([](TTextWriter& w) { w.WriteHeader(); }), "FZZX QL3X 4.0 \"\" \"Win\" \"\" \"\" \"\" \"\" ");
  EXPECT_EQ(WriterText([](TTextWriter& w) { w.WriteReal(0.1); }), "0.1");
  // Seventeen digits: the double comes back exactly.
  EXPECT_EQ(std::stod(WriterText([](TTextWriter& w) { w.WriteReal(1.0 / 3.0); })), 1.0 / 3.0);
  // Pairs and triples in stored order.
  EXPECT_EQ(WriterText([](TTextWriter& w) { w.WritePoint(ZN_CPoint(7, 3)); }), "3, 7;");
  EXPECT_EQ(WriterText([](TTextWriter& w) { w.WriteVector(1, 2); }), "1, 2;");
  EXPECT_EQ(WriterText([](TTextWriter& w) { w.WriteTriple(1, 2, 3); }), "1, 2, 3;");
  // The pieces are not separated: -2, the boolean true written as 1, and 0.5 run together as
  // -210.5. The object starts with its number and a four-blank code on its own line, and the
  // object end and the file end each write -1.
  EXPECT_EQ(WriterText([](TTextWriter& w) {
              w.BeginObject(4);
              w.WriteShort(-2);
              w.WriteBoolean(true);
              w.WriteFloat(0.5f);
              w.EndObject();
              w.EndFile();
            }),
            "\n4 \"    \"\n-210.5\n-1\n\n\n-1");
}

// 7000 characters go past the writer's starting space, so it must grow. After DetachHandle the
// writer still has a handle of its own, and Restart empties it so the next detach holds only z.
TEST(TTextWriter, GrowsForLongTextAndKeepsItsOwnHandle) {
  const std::string line(7000, 'x');
  TTextWriter writer;
  writer.WriteString(line.c_str());
  writer.WriteChar('y');
  Handle copy = writer.DetachHandle();
  EXPECT_EQ(Bytes(copy), line + "y");
  DisposeHandle(copy);
  writer.Restart();
  writer.WriteString("z");
  copy = writer.DetachHandle();
  EXPECT_EQ(Bytes(copy), "z");
  DisposeHandle(copy);
}

TEST(TTextObjectReader, TokensCommentsAndQuotes) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a/b", {"a/b"}},
      {"a/*x*/b", {"a", "b"}},
      {"\"a\\\"b\"", {"a\"b"}},
      {"{1, 2};/* c */ 3:x", {"1", "2", "3", "x"}},
      {"\"\" \"    \"", {"", "    "}},
  };
  // In these cases, a slash not followed by a star stays inside a token and a comment splits one.
  // A backslash keeps a quote inside a string, braces, commas, semicolons and colons only
  // separate, and an empty quoted string is still a token.
  for (const Case& c : cases) {
    Handle handle = HandleOf(c.text);
    TTextObjectReader* reader = ReaderOver(handle);
    for (const std::string& token : c.tokens) EXPECT_EQ(reader->ReadToken(), token) << c.text;
    // Skipping the last separators must reach the end, so no case leaves an unread token behind.
    reader->SkipSeparators();
    EXPECT_TRUE(reader->AtEnd()) << c.text;
    reader->Free();
    DisposeHandle(handle);
  }
  // Tokens are cut at 255 characters.
  Handle handle = HandleOf(std::string(300, 'q'));
  TTextObjectReader* reader = ReaderOver(handle);
  EXPECT_EQ(reader->ReadToken(), std::string(255, 'q'));
  reader->Free();
  DisposeHandle(handle);
}

TEST(TTextObjectReader, ReadsTemplateObjectsAndKeepsUnknownRecordsAsText) {
  RegisterTestClasses();
  // A record whose code no class handles: code 5555, kind 2 and a count of 3, then its three
  // values a, "b c" and {4}; the count lets the reader step over it.
  const std::string unknown = "5555 2 3 a \"b c\" {4}\n";
  const std::string text = kHeader +
                           "\n1 \"    \"\n100, 2, 2 /* tagNote */ {7 2}\n-1\n"
                           "\n2 \"    \"\n100 2 2 8 1\n" + unknown + "-1\n"
                           "\n3 \"    \"\n" + unknown + "-1 }\n-1 } trailing";
  Target world;
  // Objects 1 and 2 are notes with code 100, kind 2 and two values: the value and the other note's
  // number. So 1 holds 7 and names 2, and 2 holds 8 and names 1. Objects 2 and 3 also carry the
  // unknown record, and the word after the last -1 is not taken as an error.
  ASSERT_EQ(ReadText(text, world.root), 0);
  ASSERT_EQ(world.root->GetSize(), 3);
  auto* one = dynamic_cast<TNoteObject*>(world.root->FindLinkedByNumber(1));
  auto* two = dynamic_cast<TNoteObject*>(world.root->FindLinkedByNumber(2));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->fValue, 7);
  EXPECT_EQ(two->fValue, 8);
  // Each note's stored number of the other becomes a pointer to it, whichever of the two was read
  // first.
  EXPECT_EQ(one->fOther, two);
  EXPECT_EQ(two->fOther, one);
  ASSERT_NE(two->GetDataHandle(), nullptr);
  // The kept text is the whole unknown record, newline included, byte for byte.
  EXPECT_EQ(Bytes(two->GetDataHandle()), unknown);
  // An object nobody makes holds its kept record as a plain link.
  TLink* three = world.root->FindLinkedByNumber(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(Bytes(three->GetDataHandle()), unknown);

  // The kept text survives a write in the binary form and a read back.
  auto* writer = new TObjectWriter;
  writer->IObjectWriter(nullptr);
  const std::string bytes = WriteWith(writer, {two});
  Target again;
  ASSERT_EQ(ReadWith<TObjectReader>(bytes, again.root), 0);
  ASSERT_EQ(again.root->GetSize(), 1);
  EXPECT_EQ(Bytes(again.root->LinkAt(1)->GetDataHandle()), unknown);
}

TEST(TTextObjectReader, ValuesOfEachKind) {
  TFormulaValue formula, constant;
  // The eight items decide how each value is read; the checks below find the first one as a frame,
  // the second as a colour, the third as a unit code, then a double, a string, two formula values
  // and a short.
  auto* holder = new TRecordObject(5, {{200, {Item{'F'}, Item{'R'}, UnitCode("xxxx"), Double(0), String(""),
                                             Item{'V'}, Item{'V'}, Short(0)}}});
  // Items 5 and 6 point at the two local formula values, so the reader fills those objects.
  holder->fRecords[0].second[5].formula = &formula;
  holder->fRecords[0].second[6].formula = &constant;
  Target world;
  world.root->Connect(holder);
  // The count is only for skipping: the object reads all its values.
  const std::string text = kHeader + "5 \"    \" 200 2 0 {2, 1, 2, 0.5} {1 2 3} \"kg  \" 2.5e3 \"a b\" "
                                     "\"height + 1\" 4.25 -7 -1 -1";
  // In order: {2, 1, 2, 0.5} is the frame, {1 2 3} the colour, the four characters kg and two
  // blanks the unit code, 2.5e3 the double 2500, "a b" the string, the quoted height + 1 a
  // formula, the bare 4.25 a constant and -7 the short. The two -1 end the object and the file.
  ASSERT_EQ(ReadText(text, world.root), 0);
  const std::vector<Item>& items = holder->fRecords[0].second;
  const Transform2D& frame = items[0].frame;
  // Scaling the frame scales its place as well, as the binary forms store it.
  EXPECT_NEAR(frame.tx, 2, 1e-12);
  EXPECT_NEAR(frame.ty, 4, 1e-12);
  EXPECT_NEAR(frame.angle, 0.5, 1e-12);
  EXPECT_NEAR(frame.scale, 2, 1e-12);
  // The matrix term follows from scale and angle: 2 times cos(0.5), about 1.755.
  EXPECT_NEAR(frame.a, 2 * std::cos(0.5), 1e-12);
  // The colour's three numbers land in red, blue, green order.
  EXPECT_EQ(items[1].colour.red, 1);
  EXPECT_EQ(items[1].colour.blue, 2);
  EXPECT_EQ(items[1].colour.green, 3);
  EXPECT_EQ(static_cast<uint32_t>(items[2].integer), StrToFourCC("kg  "));
  EXPECT_EQ(items[3].number, 2500);
  EXPECT_EQ(items[4].text, "a b");
  EXPECT_TRUE(formula.IsFormula());
  Str255 formulaText;
  formula.GetText(formulaText);
  EXPECT_EQ(std::string(formulaText.Text(), formulaText.Length()), "height + 1");
  EXPECT_FALSE(constant.IsFormula());
  EXPECT_EQ(constant.GetValue(), 4.25);
  EXPECT_EQ(items[7].integer, -7);
}

TEST(TTextObjectReader, BinaryRecordsReadRawBytesAfterTheLine) {
  RegisterTestClasses();
  // A note, then its kept records as a handle of raw bytes.
  std::string text = kHeader + "1 \"    \" 100 2 2 9 -1\n5009 1 9 /* raw */\r\n";
  // Record 5009 has kind 1: after its line end the reader takes a four-byte length, here 5 in host
  // byte order, then that many raw bytes, and only those bytes are kept.
  const int32_t length = 5;
  text.append(reinterpret_cast<const char*>(&length), 4);
  // After the raw bytes, the two -1 end the note and the file.
  text += "hello -1 -1";
  Target world;
  ASSERT_EQ(ReadText(text, world.root), 0);
  ASSERT_EQ(world.root->GetSize(), 1);
  TLink* note = world.root->LinkAt(1);
  ASSERT_NE(note->GetDataHandle(), nullptr);
  EXPECT_EQ(Bytes(note->GetDataHandle()), "hello");
}

TEST(TTextObjectReader, BadTextIsASyntaxError) {
  RegisterTestClasses();
  const std::string object = "1 \"    \" ";
  const std::string cases[] = {
      " " + kHeader + object + "100 2 2 1 -1 -1 -1",   // the header must start the text
      "FZZY QL3X",                                     // neither magic
      kHeader + object + "100 3 2 1 -1 -1 -1",         // a kind other than 1 or 2
      kHeader + "1 \"   \" 100 2 2 1 -1 -1 -1",        // a code token of three characters
      kHeader + object + "5555 2 9 a b -1",            // a skip beyond the text
      kHeader + object + "100 2 2 1 \"open",           // the text ends inside a string
      kHeader + object + "5555 1 99\nab",              // raw bytes beyond the text
      "FZZX \"\" 1 5555 2 1 a -1",                     // no counts to skip by
  };
  // Each case gets a fresh target, so objects made before a failure in one case stay out of the
  // next.
  for (const std::string& text : cases) {
    Target world;
    EXPECT_EQ(ReadText(text, world.root), kTextFormatError) << text;
  }
}
