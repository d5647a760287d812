// Undo snapshots read back into the world's own objects: numbers kept, a
// deleted object made again, a delete mark honoured, the target kept.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordObjects.h"
#include "THandleStream.h"
#include "TObjectSet.h"
#include "TSnapshotReader.h"
#include "TaggedFormat.h"
#include "ZNException.h"

namespace {

// The note is connected to nothing; the caller owns it and either connects it to a world or
// deletes it.
TNoteObject* Note(int16_t number, int32_t value) {
  auto* note = new TNoteObject;
  note->Initialize();
  note->SetNumber(number);
  note->fValue = value;
  return note;
}

// Hands a newly made writer, set up with no context, to WriteWith, which gives back the bytes for
// the objects in the order listed.
std::string Snapshot(const std::vector<TLink*>& objects) {
  auto* writer = new TObjectWriter;
  writer->IObjectWriter(nullptr);
  return WriteWith(writer, objects);
}

struct World {
  World() : root(new TObjectSet) {
    root->Initialize();
    root->SetNumber(0);
  }
  ~World() {
    // Takes objects from the last one back; each leaves the root and drops its own links, such as
    // a note's fOther, before the root is deleted.
    while (root->GetSize() > 0) {
      TLink* object = root->LinkAt(root->GetSize());
      root->Disconnect(object);
      object->DisconnectAll();
    }
    delete root;
  }
  TLink* root;
};

// Reads the snapshot twice with one reader, as undo and redo do; answers
// whether a read failed.
bool ReadSnapshot(const std::string& bytes, TLink* target, int times = 1) {
  Handle handle = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  TStream* stream = NewHandleStream(1, handle);
  auto* reader = new TSnapshotReader;
  bool failed = false;
  try {
    reader->ISnapshotReader(stream, target);
    // With times 2 the one reader reads and resolves again, and the expected values must still
    // hold after that second pass.
    for (int i = 0; i < times; ++i) {
      reader->ReadAll(nullptr);
      reader->ResolveReferences(nullptr);
    }
    reader->Free();
  } catch (ZNException* failure) {
    delete failure;
    reader->Free();
    failed = true;
  }
  delete stream;
  DisposeHandle(handle);
  return failed;
}

}  // namespace

TEST(TSnapshotReader, RecordsGoToTheObjectsOfTheirNumbers) {
  RegisterTestClasses();
  World world;
  TNoteObject* one = Note(1, 11);
  TNoteObject* two = Note(2, 22);
  world.root->Connect(one);
  world.root->Connect(two);

  TNoteObject* oldOne = Note(1, 5);
  TNoteObject* deleted = Note(3, 7);
  oldOne->fOther = deleted;
  deleted->fOther = oldOne;
  // Object 3 comes first and names object 1; links are resolved only after ReadAll, so the
  // reference still reaches the live object 1.
  const std::string bytes = Snapshot({deleted, oldOne});
  // Only the bytes remain: the live object 1 must take 5, object 2 keep 22, and object 3 be made
  // anew.
  delete oldOne;
  delete deleted;

  ASSERT_FALSE(ReadSnapshot(bytes, world.root, 2));
  EXPECT_EQ(one->fValue, 5);
  EXPECT_EQ(two->fValue, 22);
  ASSERT_EQ(world.root->GetSize(), 3);
  auto* three = dynamic_cast<TNoteObject*>(world.root->FindLinkedByNumber(3));
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->fValue, 7);
  EXPECT_EQ(three->fOther, one);
  EXPECT_EQ(one->fOther, three);
}

TEST(TSnapshotReader, DeleteMarkRemovesItsObjectButNeverTheTarget) {
  RegisterTestClasses();
  World world;
  world.root->Connect(Note(1, 11));
  world.root->Connect(Note(2, 22));
  // Object 2 is deleted; a record after its mark makes a fresh object.
  TRecordObject marked(2, {{tagDeleteMark, {}}, {TNoteObject::tagNote, {Short(9), Short(-1)}}});
  ASSERT_FALSE(ReadSnapshot(Snapshot({&marked}), world.root));
  ASSERT_EQ(world.root->GetSize(), 2);
  auto* fresh = dynamic_cast<TNoteObject*>(world.root->FindLinkedByNumber(2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->fValue, 9);

  // A record holding only a mark removes object 1 and makes nothing in its place.
  TRecordObject onlyMark(1, {{tagDeleteMark, {}}});
  ASSERT_FALSE(ReadSnapshot(Snapshot({&onlyMark}), world.root));
  EXPECT_EQ(world.root->FindLinkedByNumber(1), nullptr);

  // The mark names the root itself: the read fails and the root keeps its one remaining object,
  // number 2.
  TRecordObject targetMark(0, {{tagDeleteMark, {}}});
  EXPECT_TRUE(ReadSnapshot(Snapshot({&targetMark}), world.root));
  EXPECT_EQ(world.root->GetSize(), 1);
}
