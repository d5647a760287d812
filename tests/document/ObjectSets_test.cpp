// Writing and reading object sets in each form, and object templates.
#include <gtest/gtest.h>

#include "ObjectSets.h"
#include "RecordObjects.h"
#include "TObjectList.h"
#include "TObjectSet.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// A fresh world to read into: an empty object set. The destructor disconnects the last linked
// object, one at a time, until none remain, and then deletes the root. Note casts whatever object
// has that number without checking its kind.
struct Target {
  Target() : root(new TObjectSet) {
    root->Initialize();
    root->SetNumber(-300);
  }
  ~Target() {
    while (root->GetSize() > 0) root->LinkAt(root->GetSize())->DisconnectAll();
    delete root;
  }
  TNoteObject* Note(int16_t number) { return static_cast<TNoteObject*>(root->FindLinkedByNumber(number)); }
  TLink* root;
};

TNoteObject* NewNote(int16_t number, int32_t value) {
  auto* note = new TNoteObject;
  note->Initialize();
  note->SetNumber(number);
  note->fValue = value;
  return note;
}

// The handle is taken out before the writer is freed, so the caller owns it and must dispose of
// it.
Handle TakeAndFree(TObjectWriter* writer) {
  Handle handle = writer->TakeHandle();
  writer->Free();
  return handle;
}

}  // namespace

TEST(ObjectSets, TheSingleObjectAndTheListRoundTripInBothByteOrders) {
  TNoteObject* single = NewNote(1, 11);
  TNoteObject* listed = NewNote(2, 22);
  // listed refers to single, so reading back has to resolve a reference that crosses from the list
  // to the single object.
  listed->fOther = single;
  TObjectList list;
  list.IObjectList();
  list.InsertLast(listed);
  // Each kind is written and read with that same kind. Each pass makes a fresh Target, so notes
  // from the first pass cannot be found in the second.
  for (int16_t kind : {kNativeObjects, kBigEndianObjects}) {
    Handle handle = TakeAndFree(WriteObjectsWithList(&list, 1, single, kind, nullptr));
    Target world;
    TObjectReader* reader = ReadObjects(handle, kind, 1, world.root, nullptr, nullptr, nullptr);
    // The single object's records come first.
    EXPECT_EQ(reader->GetNewObjects()->LinkAt(1)->GetNumber(), 1);
    reader->FinishAndFree(nullptr);
    DisposeHandle(handle);
    ASSERT_NE(world.Note(2), nullptr);
    EXPECT_EQ(world.Note(2)->fValue, 22);
    EXPECT_EQ(world.Note(2)->fOther, world.Note(1));
  }
  // These notes belong to no world, so the test empties the list and deletes them itself.
  list.DeleteAll();
  delete single;
  delete listed;
}

TEST(ObjectSets, WithoutInterfaceTagsTheEngineDataIsWrittenWhateverTheKind) {
  TNoteObject* note = NewNote(1, 5);
  Handle engine = TakeAndFree(WriteObjectsWithList(nullptr, 0, note, kBigEndianObjects, nullptr));
  Handle native = TakeAndFree(WriteObjectsWithList(nullptr, 0, note, kNativeObjects, nullptr));
  // With no list and a count of 0, the big-endian and native kinds give identical bytes.
  EXPECT_EQ(Bytes(engine), Bytes(native));
  // Kind 3 with a count of 1 is refused with -25002.
  EXPECT_EQ(ErrorOfFailure([&] { WriteObjectsWithList(nullptr, 1, note, 3, nullptr); }), -25002);
  DisposeHandle(engine);
  DisposeHandle(native);
  delete note;
}

TEST(ObjectSets, AnEmptyHandleFailsOnTheHeaderAndLeavesNothing) {
  for (int16_t kind : {kTextObjects, kNativeObjects, kBigEndianObjects}) {
    Handle empty = NewHandle(0);
    Target world;
    // All three kinds fail with the same error on a zero-length handle, and the root gains no
    // objects.
    EXPECT_EQ(ErrorOfFailure([&] { ReadObjects(empty, kind, 1, world.root, nullptr, nullptr, nullptr); }), -39);
    EXPECT_EQ(world.root->GetSize(), 0);
    DisposeHandle(empty);
  }
}

TEST(ObjectSets, TemplatesPreferTheTextForm) {
  // Templates 900 and 902 each load a note numbered 1 with the listed value into a fresh world.
  for (auto [number, value] : {std::pair<int16_t, int32_t>{900, 7}, {902, 8}}) {
    Target world;
    LoadTemplate(number, world.root);
    ASSERT_NE(world.Note(1), nullptr) << number;
    EXPECT_EQ(world.Note(1)->fValue, value);
  }
}

TEST(ObjectSets, BadTemplatesGiveTheirErrorsAndLeaveNoObjects) {
  struct Case {
    int16_t number;
    int16_t error;
  } cases[] = {{901, kTemplateError}, {903, -39}};
  for (const Case& c : cases) {
    Target world;
    // 901 gives kTemplateError and 903 gives -39. In both cases the root stays empty.
    EXPECT_EQ(ErrorOfFailure([&] { LoadTemplate(c.number, world.root); }), c.error) << c.number;
    EXPECT_EQ(world.root->GetSize(), 0);
  }
  Target world;
  EXPECT_NE(ErrorOfFailure([&] { LoadTemplate(904, world.root); }), 0);  // in neither form
}
