// The reader's rules: who gets a record, what is skipped, how new objects
// are numbered and linked, and what bad bytes give.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordObjects.h"
#include "TBigEndianObjectReader.h"
#include "TBigEndianObjectWriter.h"
#include "TEngineDataWriter.h"
#include "THandleStream.h"
#include "TObjectSet.h"
#include "ZNException.h"

namespace {

TObjectWriter* NativeWriter() {
  auto* writer = new TObjectWriter;
  writer->IObjectWriter(nullptr);
  return writer;
}

// Reads the bytes into the target and completes the read; answers the error.
template <class Reader = TObjectReader>
int16_t ReadInto(const std::string& bytes, TLink* target) {
  Handle handle = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  auto* reader = new Reader;
  const int16_t error = ErrorOfFailure([&] {
    reader->IObjectReader(NewHandleStream(1, handle), 1, target, nullptr, nullptr);
    reader->ReadAll(nullptr);
    reader->FinishAndFree(nullptr);
  });
  if (error != 0) reader->Free();
  DisposeHandle(handle);
  return error;
}

// A world-like target that frees the objects linked to it.
struct Target {
  // Number 0 is the root's own; objects read into it receive later numbers.
  Target() : root(new TObjectSet) { root->Initialize(); root->SetNumber(0); }
  ~Target() {
    // Links are taken from the last down; each is disconnected from the root and from everything
    // else before the root is deleted.
    while (root->GetSize() > 0) {
      TLink* object = root->LinkAt(root->GetSize());
      root->Disconnect(object);
      object->DisconnectAll();
    }
    delete root;
  }
  TLink* root;
};

TNoteObject* Note(int16_t number, int32_t value) {
  auto* note = new TNoteObject;
  note->Initialize();
  note->SetNumber(number);
  note->fValue = value;
  return note;
}

}  // namespace

TEST(TObjectReader, NewObjectsAreRenumberedAfterTheirReferencesAreResolved) {
  TNoteObject* one = Note(1, 11);
  TNoteObject* two = Note(2, 22);
  // The two notes refer to each other, so reading must carry both references across.
  one->fOther = two;
  two->fOther = one;
  const std::string bytes = WriteWith(NativeWriter(), {one, two});
  delete one;
  delete two;

  // Objects of the target that read no such record keep their numbers.
  Target world;
  auto* first = new TRecordObject(1, {});
  auto* second = new TRecordObject(2, {});
  world.root->Connect(first);
  world.root->Connect(second);
  // The notes were written as 1 and 2, which clash with first and second. References are resolved
  // against the stream's numbers first, and only then do the new notes become 3 and 4.
  ASSERT_EQ(ReadInto(bytes, world.root), 0);
  ASSERT_EQ(world.root->GetSize(), 4);
  auto* a = static_cast<TNoteObject*>(world.root->FindLinkedByNumber(3));
  auto* b = static_cast<TNoteObject*>(world.root->FindLinkedByNumber(4));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->fValue, 11);
  EXPECT_EQ(b->fValue, 22);
  EXPECT_EQ(a->fOther, b);
  EXPECT_EQ(b->fOther, a);
}

TEST(TObjectReader, UnknownRecordsAreSkippedAndShortReadsGoOnAtTheRecordEnd) {
  TRecordObject written(5, {{2000, {Short(1), Long(2), Double(3)}}, {2001, {String("odd")}}, {2002, {Short(9)}}});
  const std::string bytes = WriteWith(NativeWriter(), {&written});
  // 2000 is read only in part, 2001 by nobody; 2002 must still come out right.
  TRecordObject reader(5, {{2000, {Short(0)}}, {2002, {Short(0)}}});
  Target world;
  world.root->Connect(&reader);
  EXPECT_EQ(ReadInto(bytes, world.root), 0);
  EXPECT_EQ((*reader.Find(2000))[0].integer, 1);
  EXPECT_EQ((*reader.Find(2002))[0].integer, 9);
  world.root->Disconnect(&reader);
}

TEST(TObjectReader, ARecordReadPastItsLengthIsAFormatError) {
  TRecordObject written(5, {{2000, {Short(1)}}, {2002, {Short(9)}}});
  const std::string bytes = WriteWith(NativeWriter(), {&written});
  // Asks 2000 for a Short and a Long while it holds only a Short, so the read runs past the
  // record.
  TRecordObject reader(5, {{2000, {Short(0), Long(0)}}});
  Target world;
  world.root->Connect(&reader);
  EXPECT_EQ(ReadInto(bytes, world.root), -25002);
  world.root->Disconnect(&reader);
}

TEST(TObjectReader, KeptRecordsComeBackAndAreWrittenAgain) {
  TNoteObject* note = Note(4, 1);
  Handle kept = NewHandle(3);
  std::memcpy(*kept, "abc", 3);
  note->SetDataHandle(kept);
  DisposeHandle(kept);
  const std::string bytes = WriteWith(NativeWriter(), {note});
  delete note;
  Target world;
  ASSERT_EQ(ReadInto(bytes, world.root), 0);
  ASSERT_EQ(world.root->GetSize(), 1);
  TLink* back = world.root->LinkAt(1);
  ASSERT_NE(back->GetDataHandle(), nullptr);
  // The kept bytes come back on the read object, and writing it again gives the same stream.
  EXPECT_EQ(Bytes(back->GetDataHandle()), "abc");
  EXPECT_EQ(WriteWith(NativeWriter(), {back}), bytes);
}

TEST(TObjectReader, ReadingStopsAtTheEndMarker) {
  TNoteObject* note = Note(1, 5);
  std::string bytes = WriteWith(NativeWriter(), {note});
  delete note;
  // Bytes appended after the end marker must not be read as another object.
  bytes += std::string("\x07\x00\x00\x00garbage", 11);
  Target world;
  EXPECT_EQ(ReadInto(bytes, world.root), 0);
  EXPECT_EQ(world.root->GetSize(), 1);
}

TEST(TObjectReader, EveryCutOfAStreamFailsCleanly) {
  TNoteObject* one = Note(1, 11);
  TNoteObject* two = Note(2, 22);
  one->fOther = two;
  TRecordObject extra(3, {{2001, {String("text"), Double(1.5)}}});
  const std::string native = WriteWith(NativeWriter(), {one, two, &extra});
  auto* bigEndianWriter = new TBigEndianObjectWriter;
  bigEndianWriter->IObjectWriter(nullptr);
  const std::string bigEndian = WriteWith(bigEndianWriter, {one, two, &extra});
  delete one;
  delete two;
  // Each prefix of each form is read into a fresh Target. Only 0, -25002 or -39 are allowed, and
  // the Target is torn down after each cut.
  for (size_t cut = 0; cut < native.size(); ++cut) {
    Target world;
    const int16_t error = ReadInto(native.substr(0, cut), world.root);
    EXPECT_TRUE(error == 0 || error == -25002 || error == -39) << cut << ": " << error;
  }
  for (size_t cut = 0; cut < bigEndian.size(); ++cut) {
    Target world;
    const int16_t error = ReadInto<TBigEndianObjectReader>(bigEndian.substr(0, cut), world.root);
    EXPECT_TRUE(error == 0 || error == -25002 || error == -39) << cut << ": " << error;
  }
}

TEST(TObjectReader, LengthsAndCountsBeyondTheDataAreRefused) {
  const std::string head = std::string("FzzX") + std::string("\x01\x00" "3\x00", 4);
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"record length beyond the data", std::string("\x01\x00\x64\x00\xFF\xFF\x00\x00", 8)},
      {"negative record length", std::string("\x01\x00\x64\x00\xFF\xFF\xFF\xFF", 8)},
      {"string longer than the data", std::string("\x01\x00\xD1\x07\x04\x00\x00\x00\xFF\x7F\x00\x00", 12)},
      {"dependents count beyond the record", std::string("\x01\x00\x64\x00\x04\x00\x00\x00\x01\x00\x01\x00\x95\x13\x02\x00\x00\x00\x10\x27", 20)},
  };
  // Each body is one object whose declared length or count reaches past the data. The reader must
  // answer -25002 or -39 rather than read beyond the bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target world;
    const int16_t error = ReadInto(head + c.body, world.root);
    EXPECT_TRUE(error == -25002 || error == -39) << error;
  }
}
