// Undo by snapshots: what the change list keeps, and commands that change,
// create, delete and fail, undone and redone against the world's bytes.
#include <gtest/gtest.h>

#include "RecordObjects.h"
#include "TModelRoot.h"
#include "TSnapshotCommand.h"
#include "TSnapshotWorld.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {

// A world double: a model root with the command-phase record and a count of refreshes.
class TestWorld : public TModelRoot, public TSnapshotWorld {
public:
  TestWorld() {
    Initialize();
    SetNumber(-300);
  }
  ~TestWorld() override {
    while (GetSize() > 0) LinkAt(GetSize())->DisconnectAll();
  }
  // The command writes its phase into fPhase[0]. fPhase[1] starts at 7 so tests can see that it is
  // left alone.
  int16_t* CommandPhase() override { return fPhase; }
  // Records the phase at each refresh, so tests can check which phase was set while views were
  // refreshed. Any code other than 0 fails the test.
  void RefreshViews(int16_t code) override {
    ++fRefreshes;
    fLastPhaseSeen = fPhase[0];
    EXPECT_EQ(code, 0);
  }
  TNoteObject* Add(int16_t number, int32_t value) {
    auto* note = new TNoteObject;
    note->Initialize();
    note->SetNumber(number);
    note->fValue = value;
    Connect(note);
    return note;
  }
  TNoteObject* Note(int16_t number) { return static_cast<TNoteObject*>(FindLinkedByNumber(number)); }
  // The world's objects in the native form, in link order.
  std::string Bytes() {
    // A plain object writer over every linked object. Two states compare equal only when their
    // objects, values and order match.
    auto* writer = new TObjectWriter;
    writer->IObjectWriter(nullptr);
    std::vector<TLink*> objects;
    EachLinkDo([&](TLink* o) { objects.push_back(o); });
    return WriteWith(writer, objects);
  }

  int16_t fPhase[2] = {0, 7};
  int fRefreshes = 0;
  int16_t fLastPhaseSeen = -1;
};

// Sets the value of one note; may fail after the change has begun.
class SetValueCommand : public TSnapshotCommand {
public:
  // wanted is passed as the last argument of ISnapshotCommand. The test without snapshots passes
  // 0.
  SetValueCommand(TestWorld& world, int16_t number, int32_t value, bool fail = false, int16_t wanted = 1)
      : fNumber(number), fValue(value), fFail(fail) {
    ISnapshotCommand(1, nullptr, &world, wanted);
  }
  // The note's record is noted before the snapshot is taken, so undo restores that record.
  void BeforeSnapshot() override { NoteTagChanged(Note(), TNoteObject::tagNote); }
  void DoChange() override {
    ++fPhaseDoing;
    Note()->fValue = fValue;
    // The failure comes after the value has changed, to check that the world is put back.
    if (fFail) Failure(-25002, 0);
  }
  TNoteObject* Note() { return static_cast<TestWorld*>(fTarget)->Note(fNumber); }
  int16_t fNumber;
  int32_t fValue;
  bool fFail;
  int fPhaseDoing = 0;
};

// Creates a note that refers to an existing one.
class CreateCommand : public TSnapshotCommand {
public:
  CreateCommand(TestWorld& world, int16_t number, int16_t other) : fNumber(number), fOther(other) {
    ISnapshotCommand(2, nullptr, &world, 1);
  }
  void DoChange() override {
    auto& world = *static_cast<TestWorld*>(fTarget);
    TNoteObject* note = world.Add(fNumber, 99);
    note->fOther = world.Note(fOther);
    // The flags are the reverse of the ones DeleteCommand uses for the object it removes.
    GetUndoWriter()->NoteObject(note, true);
    GetRedoWriter()->NoteObject(note, false);
  }
  int16_t fNumber, fOther;
};

class DeleteCommand : public TSnapshotCommand {
public:
  DeleteCommand(TestWorld& world, int16_t number) : fNumber(number) { ISnapshotCommand(3, nullptr, &world, 1); }
  void BeforeSnapshot() override {
    // Noted before the change, while the note is still linked and can be found by number.
    GetUndoWriter()->NoteObject(Note(), false);
    GetRedoWriter()->NoteObject(Note(), true);
  }
  // Unlinks the note. Undo has to read it back from the snapshot.
  void DoChange() override { Note()->DisconnectAll(); }
  TNoteObject* Note() { return static_cast<TestWorld*>(fTarget)->Note(fNumber); }
  int16_t fNumber;
};

// A change made without a world to snapshot (the target is null).
class TargetlessCommand : public TSnapshotCommand {
public:
  TargetlessCommand() { ISnapshotCommand(4, nullptr, nullptr, 1); }
  void DoChange() override { ++fChanges; }
  int fChanges = 0;
};

// Answers each change-list entry's value in order: a tag, or kWholeEntry for a whole object.
std::vector<int16_t> Values(const TSnapshotWriter& writer) {
  std::vector<int16_t> values;
  for (const auto& e : writer.Entries()) values.push_back(e.value);
  return values;
}

}  // namespace

TEST(TSnapshotWriter, ChangeListKeepsEntriesOfAnObjectTogetherAndWholeObjectsWin) {
  TNoteObject a, b;
  auto* writer = new TSnapshotWriter;
  writer->ISnapshotWriter();
  writer->NoteTag(&a, 100);
  writer->NoteTag(&b, 100);
  writer->NoteTag(&a, 200);
  writer->NoteTag(&a, 100);  // already there
  // a's tag 200 sits next to a's 100, ahead of b's 100. This is also why entry 1 belongs to a.
  EXPECT_EQ(Values(*writer), (std::vector<int16_t>{100, 200, 100}));
  EXPECT_EQ(writer->Entries()[1].object, &a);
  writer->NoteObject(&a, false);  // the tags of a become one whole entry, in their place
  writer->NoteTag(&a, 300);
  writer->NoteObject(&a, true);  // a whole entry stays as it is
  // Tag 300, noted after a's whole entry, adds no entry. Only a's whole entry and b's tag remain.
  EXPECT_EQ(Values(*writer), (std::vector<int16_t>{TSnapshotWriter::kWholeEntry, 100}));
  writer->ForgetObject(&a);
  EXPECT_EQ(Values(*writer), (std::vector<int16_t>{100}));
  writer->Free();
}

TEST(TSnapshotCommand, UndoAndRedoOfAChangeRestoreTheRecordAndSetThePhase) {
  TestWorld world;
  world.Add(1, 10);
  const std::string before = world.Bytes();
  auto* command = new SetValueCommand(world, 1, 20);
  command->DoIt();
  EXPECT_EQ(world.Note(1)->fValue, 20);
  const std::string after = world.Bytes();
  EXPECT_EQ(world.fPhase[0], 0);  // restored after each step
  EXPECT_EQ(world.fPhase[1], 7);
  // Undo refreshes the views with kUndoing in the phase slot and brings back the bytes from before
  // the change.
  command->UndoIt();
  EXPECT_EQ(world.fLastPhaseSeen, TSnapshotWorld::kUndoing);
  EXPECT_EQ(world.Bytes(), before);
  command->RedoIt();
  EXPECT_EQ(world.fLastPhaseSeen, TSnapshotWorld::kRedoing);
  EXPECT_EQ(world.Bytes(), after);
  EXPECT_EQ(world.fPhase[1], 7);
  delete command;
}

TEST(TSnapshotCommand, UndoOfACreationDeletesAndRedoRecreatesWithItsNumber) {
  TestWorld world;
  world.Add(1, 10);
  const std::string before = world.Bytes();
  auto* command = new CreateCommand(world, 5, 1);
  command->DoIt();
  const std::string after = world.Bytes();
  ASSERT_NE(world.Note(5), nullptr);
  // Ten cycles check that each redo recreates note 5 with its number, value and reference, and
  // each undo restores the exact bytes.
  for (int cycle = 0; cycle < 10; ++cycle) {
    command->UndoIt();
    EXPECT_EQ(world.Note(5), nullptr);
    EXPECT_EQ(world.Bytes(), before);
    command->RedoIt();
    ASSERT_NE(world.Note(5), nullptr);
    EXPECT_EQ(world.Note(5)->fValue, 99);
    EXPECT_EQ(world.Note(5)->fOther, world.Note(1));
    EXPECT_EQ(world.Bytes(), after);
  }
  delete command;
}

TEST(TSnapshotCommand, UndoOfADeletionRecreatesTheObjectWithItsReferences) {
  TestWorld world;
  world.Add(1, 10);
  world.Add(2, 20)->fOther = world.Note(1);
  const std::string before = world.Bytes();
  auto* command = new DeleteCommand(world, 2);
  command->DoIt();
  EXPECT_EQ(world.Note(2), nullptr);
  command->UndoIt();
  ASSERT_NE(world.Note(2), nullptr);
  // The recreated note's reference resolves to the existing note 1.
  EXPECT_EQ(world.Note(2)->fOther, world.Note(1));
  EXPECT_EQ(world.Bytes(), before);
  command->RedoIt();
  EXPECT_EQ(world.Note(2), nullptr);
  delete command;
}

TEST(TSnapshotCommand, AChangeThatFailsHalfWayLeavesTheWorldAsBeforeAndTheFailureGoesOn) {
  TestWorld world;
  world.Add(1, 10);
  const std::string before = world.Bytes();
  auto* command = new SetValueCommand(world, 1, 20, true);
  int16_t error = 0;
  // The failure raised in DoChange comes out of DoIt as a ZNException pointer, which the catcher
  // deletes.
  try {
    command->DoIt();
  } catch (ZNException* failure) {
    error = failure->fError;
    delete failure;
  }
  EXPECT_EQ(error, -25002);
  // The world is back to its earlier bytes, and the phase is reset to 0.
  EXPECT_EQ(world.Bytes(), before);
  EXPECT_EQ(world.fPhase[0], 0);
  delete command;
}

TEST(TSnapshotCommand, WithoutSnapshotsTheChangeHappensAndUndoDoesNothing) {
  TestWorld world;
  world.Add(1, 10);
  // With wanted 0, DoIt makes the change but keeps no undo handle, so UndoIt leaves the value at
  // 20.
  auto* command = new SetValueCommand(world, 1, 20, false, 0);
  command->DoIt();
  command->UndoIt();
  EXPECT_EQ(world.Note(1)->fValue, 20);
  EXPECT_EQ(command->GetUndoHandle(), nullptr);
  delete command;
}

TEST(TSnapshotCommand, WithoutATargetUndoAndRedoHaveNothingToReadBack) {
  auto* command = new TargetlessCommand;
  command->DoIt();
  command->UndoIt();
  command->RedoIt();
  // DoChange ran once, in DoIt. Undo and redo did not run it again.
  EXPECT_EQ(command->fChanges, 1);
  delete command;
}
