// After a read the new objects, linked to the target, reach the post-read
// set (with the stream's version) and the first assembler among the target's
// links.
#include <gtest/gtest.h>

#include <cstring>

#include "RecordObjects.h"
#include "THandleStream.h"
#include "TObjectSet.h"
#include "TPostReadSet.h"
#include "TReadObjectsAssembler.h"
#include "ZNException.h"

namespace {

struct Seen {
  // The -1 fields stay -1 until EndRead runs, so a missing call cannot be mistaken for a count of
  // zero.
  int begun = 0, objects = -1, version = 0, linked = -1;
};
// The results are global because the factory makes each set without any state of the test.
Seen gSeen;
TLink* gTarget = nullptr;

class TRecordingPostReadSet : public TPostReadSet {
public:
  void BeginRead() override { ++gSeen.begun; }
  void EndRead(TObjectSet& newObjects, int16_t version) override {
    gSeen.objects = newObjects.GetSize();
    gSeen.version = version;
    // The target's links are counted at the moment the read ends.
    gSeen.linked = gTarget->GetSize();
  }
};

class TAssembler : public TLink, public TReadObjectsAssembler {
public:
  // Adds up the new objects passed in, so a second call would raise the count further.
  void AssembleReadObjects(TObjectSet& newObjects) override { assembled += newObjects.GetSize(); }
  int assembled = 0;
};

}  // namespace

TEST(ReadCompletion, NewObjectsReachThePostReadSetAndTheAssembler) {
  RegisterTestClasses();
  auto* note = new TNoteObject;
  note->Initialize();
  note->SetNumber(4);
  auto* writer = new TObjectWriter;
  writer->IObjectWriter(nullptr);
  // The note is written to bytes and then deleted, so only the read can bring a note back.
  const std::string bytes = WriteWith(writer, {note});
  delete note;

  auto* root = new TObjectSet;
  root->Initialize();
  gTarget = root;
  auto* first = new TAssembler;
  auto* second = new TAssembler;
  first->Initialize();
  second->Initialize();
  // Two assemblers are linked, and only the first one should be called.
  root->Connect(first);
  root->Connect(second);
  // Reads use this factory until it is cleared again after the read, so later tests are not
  // affected.
  SetPostReadSetFactory([](TLink*) -> TPostReadSet* { return new TRecordingPostReadSet; });
  Handle handle = NewHandle(static_cast<int32_t>(bytes.size()));
  std::memcpy(*handle, bytes.data(), bytes.size());
  auto* reader = new TObjectReader;
  EXPECT_EQ(ErrorOfFailure([&] {
              reader->IObjectReader(NewHandleStream(1, handle), 1, root, nullptr, nullptr);
              reader->ReadAll(nullptr);
              reader->FinishAndFree(nullptr);
            }),
            0);
  SetPostReadSetFactory(nullptr);
  DisposeHandle(handle);
  EXPECT_EQ(gSeen.begun, 1);
  EXPECT_EQ(gSeen.objects, 1);
  EXPECT_EQ(gSeen.version, 5);
  // Three links: the two assemblers plus the new note.
  EXPECT_EQ(gSeen.linked, 3);  // the new object is linked before the set ends
  EXPECT_EQ(first->assembled, 1);
  EXPECT_EQ(second->assembled, 0);
  // The root is emptied from its last link to its first, and each object drops its own links
  // before the root is deleted.
  while (root->GetSize() > 0) {
    TLink* object = root->LinkAt(root->GetSize());
    root->Disconnect(object);
    object->DisconnectAll();
  }
  delete root;
}
