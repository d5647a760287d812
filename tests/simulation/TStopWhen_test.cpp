/*
 * Tests TStopWhen, which keeps a numbered list of stop conditions, evaluates them frame by frame
 * through VarListItemChanged, and acts on the world it is connected to. FakeStopWorld records what
 * the conditions ask of that world. ValueCursor hands out one value per condition in order. The
 * StopWhenTest fixture connects the object to the world before each test. The tests cover resizing
 * the list, acting when a condition rises, writing and reading the record and the variable list,
 * the menu command that opens the dialog, and class registration.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ClassRegistry.h"
#include "NextWorldNumber.h"
#include "RecordBytes.h"
#include "TCommand.h"
#include "TStopWhen.h"

namespace {

class FakeStopWorld : public TLink, public TStopWorld {
public:
  // The stop frame is kept as a minimum: clearing raises it to 0x7FFF and each SetStopFrame can
  // only lower it, so the earliest requested frame wins. Tests read stopFrame to see whether a
  // condition or a record touched it.
  void ClearStopFrame() override { stopFrame = 0x7FFF; }
  void SetStopFrame(int16_t frame) override { stopFrame = std::min(stopFrame, frame); }
  void FinishPending() override { ++finished; }
  void PostCommand(int16_t command, int32_t argument) override { posted.push_back({command, argument}); }
  // Records the dialog number and the object it edits, then returns whatever dialogCommand holds,
  // so a test can make the world return null.
  TCommand* NewSelectionDialogCommand(int16_t dialog, TLink* object) override {
    dialogs.push_back({dialog, object});
    return dialogCommand;
  }

  struct Post {
    int16_t command;
    int32_t argument;
    bool operator==(const Post&) const = default;
  };
  int16_t stopFrame = 0x7FFF;
  int finished = 0;
  std::vector<Post> posted;
  std::vector<std::pair<int16_t, TLink*>> dialogs;
  TCommand* dialogCommand = nullptr;
};

// Stop conditions that belong to a document, as those of an open world do.
class DocumentStopWhen : public TStopWhen {
public:
  TObject* GetOwnerDocument() override { return &document; }
  TObject document;
};

// Hands out one value per Next call. at() throws std::out_of_range if a frame asks for more values
// than were given, so each Frame call must list one value per condition.
class ValueCursor : public DoubleCursor {
public:
  explicit ValueCursor(std::vector<double> v) : values(std::move(v)) {}
  double Current() const override { return values.at(at); }
  void Next() override { ++at; }
  std::vector<double> values;
  size_t at = 0;
};

// Counts formula reads without taking any bytes, so ReadVarList can be checked on an empty byte
// stream.
class CountingReader : public ByteReader {
public:
  using ByteReader::ByteReader;
  void ReadFormulaValue(TFormulaValue*) override { ++formulas; }
  int formulas = 0;
};

std::string TextOf(const TFormulaValue& value) {
  Str255 text;
  value.GetText(text);
  return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

std::vector<unsigned char> Shorts(std::initializer_list<int16_t> values) {
  ByteWriter w;
  // Each value goes through ByteWriter::Put, the same writer the object uses for its own shorts,
  // so the results can be compared byte for byte.
  for (int16_t v : values) w.Put(v);
  return w.bytes;
}

class StopWhenTest : public ::testing::Test {
protected:
  // Connected gives the object its world. A test that builds its own TStopWhen must connect it
  // itself, or that object acts on no world.
  void SetUp() override { stop.Connected(&world); }
  void Frame(int16_t frame, std::vector<double> values) {
    ValueCursor cursor(std::move(values));
    stop.VarListItemChanged(frame, cursor);
  }
  std::vector<unsigned char> Written() {
    ByteWriter writer;
    stop.WriteTag(tagUIStopWhen, writer);
    return writer.bytes;
  }
  FakeStopWorld world;
  TStopWhen stop;
};

TEST_F(StopWhenTest, ConditionCountFreesFromTheEndAndAppendsDefaults) {
  // New conditions get the formula "time > 1.0", action kStopRun and last result 0. Shrinking
  // frees from the end: after growing to 5 and shrinking to 2, the first two are the same objects,
  // and a count of 0 empties the list.
  stop.SetConditionCount(3);
  ASSERT_EQ(stop.CountConditions(), 3);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(TextOf(*stop.ConditionAt(i)), "time > 1.0");
    EXPECT_EQ(stop.ConditionAt(i)->fAction, kStopRun);
    EXPECT_EQ(stop.ConditionAt(i)->fLastResult, 0);
  }
  stop.SetConditionCount(5);
  TStopCondition* first = stop.ConditionAt(1);
  TStopCondition* second = stop.ConditionAt(2);
  stop.SetConditionCount(2);
  EXPECT_EQ(stop.CountConditions(), 2);
  EXPECT_EQ(stop.ConditionAt(1), first);
  EXPECT_EQ(stop.ConditionAt(2), second);
  stop.SetConditionCount(0);
  EXPECT_EQ(stop.CountConditions(), 0);
}

// Each condition acts once when its value turns positive, according to its action.
TEST_F(StopWhenTest, ConditionsActOnceWhenTheyTurnTrue) {
  stop.SetConditionCount(4);
  // Gives the four conditions actions 0 to 3 in order, so each frame below shows what one action
  // does.
  for (int32_t i = 1; i <= 4; ++i) stop.ConditionAt(i)->fAction = i - 1;
  Frame(3, {0.0, 0.0, 0.0, 0.0});  // 0 is false
  EXPECT_EQ(world.finished, 0);
  EXPECT_TRUE(world.posted.empty());
  // Condition 1, with action 0, turns positive: the pending work finishes but no stop frame is
  // set.
  Frame(4, {1.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(world.finished, 1);
  EXPECT_EQ(world.stopFrame, 0x7FFF);
  // Condition 2, with action 1, turns positive at frame 5: it finishes the pending work and lowers
  // the stop frame to 5.
  Frame(5, {1.0, 2.0, 0.0, 0.0});  // the first stays true: no second stop
  EXPECT_EQ(world.finished, 2);
  EXPECT_EQ(world.stopFrame, 5);
  // Conditions 3 and 4, with actions 2 and 3, turn positive together. Between them they post two
  // go-to-start commands and one run command, and finish nothing.
  Frame(6, {1.0, 1.0, 1.0, 1.0});
  const std::vector<FakeStopWorld::Post> expected = {{cmdGoToStart, 1}, {cmdGoToStart, 1}, {cmdRun, 0}};
  EXPECT_EQ(world.posted, expected);
  EXPECT_EQ(world.finished, 2);
  // -1 is not positive, so condition 1 goes false and acts again when it rises at frame 8. The
  // other conditions stay true and post nothing more.
  Frame(7, {-1.0, 1.0, 1.0, 1.0});  // false again, then true: acts again
  Frame(8, {1.0, 1.0, 1.0, 1.0});
  EXPECT_EQ(world.finished, 3);
}

TEST_F(StopWhenTest, WithoutAWorldOnlyTheLastResultChanges) {
  // This object is not connected, so it has no world to act on; the condition still records that
  // its value was positive.
  TStopWhen alone;
  alone.SetConditionCount(1);
  ValueCursor cursor({1.0});
  alone.VarListItemChanged(2, cursor);
  EXPECT_EQ(alone.ConditionAt(1)->fLastResult, 1);
  // Removing the link clears the world pointer.
  stop.LinkRemoved(&world);
  EXPECT_EQ(stop.GetWorld(), nullptr);
}

TEST_F(StopWhenTest, RecordHoldsResultsAndActionsAndTheFormulasGoToTheVariableList) {
  // With no conditions the record is only a zero count, and ListTags names no variable-list
  // record.
  EXPECT_EQ(Written(), Shorts({0}));
  ByteWriter lister;
  stop.ListTags(lister);
  EXPECT_EQ(lister.tags, std::vector<int16_t>({tagUIStopWhen}));  // no record 1600

  stop.SetConditionCount(2);
  stop.ConditionAt(1)->fLastResult = 1;
  stop.ConditionAt(1)->fAction = 300;  // kept as its low 8 bits
  stop.ConditionAt(2)->fAction = kRunAgain;
  // The record is the count followed by each condition's last result and action. 300 is 256 + 44,
  // so its low 8 bits give 44, and kRunAgain is written as 3.
  EXPECT_EQ(Written(), Shorts({2, 1, 44, 0, 3}));
  ByteWriter full;
  stop.ListTags(full);
  // Once conditions exist, their formulas need the variable list, so its tag is listed as well.
  EXPECT_EQ(full.tags, std::vector<int16_t>({tagUIStopWhen, tagEngVarList}));

  TStopWhen copy;
  copy.Connected(&world);
  // Set so the test can see that a successful read clears the stop frame back to 0x7FFF.
  world.stopFrame = 12;
  ByteReader reader(Written());
  EXPECT_EQ(copy.ReadTag(tagUIStopWhen, reader), kHandled);
  ASSERT_EQ(copy.CountConditions(), 2);
  EXPECT_EQ(copy.ConditionAt(1)->fLastResult, 1);
  EXPECT_EQ(copy.ConditionAt(1)->fAction, 44);
  EXPECT_EQ(copy.ConditionAt(2)->fAction, kRunAgain);
  EXPECT_EQ(world.stopFrame, 0x7FFF);

  // Reading a zero count back empties the list.
  ByteReader empty(Shorts({0}));
  copy.ReadTag(tagUIStopWhen, empty);
  EXPECT_EQ(copy.CountConditions(), 0);
}

TEST_F(StopWhenTest, DamagedRecordsFailAndLeaveTheConditions) {
  stop.SetConditionCount(2);
  stop.ConditionAt(2)->fAction = kBackToStart;
  world.stopFrame = 9;
  // Besides the commented cases, a negative count and an empty record with no count at all fail
  // the same way.
  const std::vector<std::vector<unsigned char>> damaged = {
      Shorts({30000, 1, 0, 1, 0}),  // 30000 conditions in 10 bytes
      Shorts({3, 1, 0, 1}),         // cut short
      Shorts({-2}),
      {},
  };
  // Each damaged record fails with -25002 and leaves the two conditions, the second one's action
  // and the stop frame of 9 untouched. Nothing is replaced or cleared unless the whole record is
  // accepted.
  for (const auto& bytes : damaged) {
    ByteReader reader(bytes);
    EXPECT_EQ(ErrorOfFailure([&] { stop.ReadTag(tagUIStopWhen, reader); }), -25002);
    EXPECT_EQ(stop.CountConditions(), 2);
    EXPECT_EQ(stop.ConditionAt(2)->fAction, kBackToStart);
    EXPECT_EQ(world.stopFrame, 9);
  }
}

TEST_F(StopWhenTest, VariableListShorterThanTheConditionsFailsBeforeReadingFormulas) {
  stop.SetConditionCount(3);
  // A list of 2 entries for 3 conditions fails before any formula is read. A list of 5 entries has
  // all five formulas read, including the two beyond the conditions.
  CountingReader shortList(Shorts({}));
  EXPECT_EQ(ErrorOfFailure([&] { stop.ReadVarList(2, shortList); }), -25002);
  EXPECT_EQ(shortList.formulas, 0);
  CountingReader longer(Shorts({}));
  stop.ReadVarList(5, longer);
  EXPECT_EQ(longer.formulas, 5);  // three conditions, two skipped
}

// Command 1056 opens the conditions' dialog only for a document's conditions;
// the handler list names them by their resource text.
TEST(StopWhenCommand, OpensTheDialogOfADocumentsConditions) {
  FakeStopWorld world;
  TCommand dialog;
  world.dialogCommand = &dialog;
  TStopWhen loose;
  loose.Connected(&world);
  int16_t handled = 0;
  // Without a GetOwnerDocument override that returns a document, the command is left unhandled and
  // no dialog is requested.
  EXPECT_EQ(loose.DoMenuCommand(cmdStopConditions, handled), nullptr);
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(world.dialogs.empty());

  DocumentStopWhen owned;
  owned.Connected(&world);
  // With an owner document, the world is asked for a selection dialog numbered by the command that
  // edits this object. Its command is returned and handled is set to 1.
  EXPECT_EQ(owned.DoMenuCommand(cmdStopConditions, handled), &dialog);
  EXPECT_EQ(handled, 1);
  ASSERT_EQ(world.dialogs.size(), 1u);
  EXPECT_EQ(world.dialogs[0].first, cmdStopConditions);
  EXPECT_EQ(world.dialogs[0].second, &owned);
  world.dialogCommand = nullptr;
  // When the world returns no command, the call fails with -108 instead of returning null.
  EXPECT_EQ(ErrorOfFailure([&] { owned.DoMenuCommand(cmdStopConditions, handled); }), -108);

  Str255 name;
  owned.GetIDText(name);
  EXPECT_EQ(std::string(name.Text(), static_cast<size_t>(name.Length())), "Stop conditions");
  owned.LinkRemoved(&world);
  loose.LinkRemoved(&world);
}

TEST_F(StopWhenTest, KindAndOnlyItsOwnRecordIsReadable) {
  Str255 kind;
  stop.GetKindName(kind);
  // The kind name is "Output". The variable-list tag is not accepted by HasReadableTag, even
  // though ListTags names it once conditions exist.
  EXPECT_EQ(std::string(kind.Text(), static_cast<size_t>(kind.Length())), "Output");
  EXPECT_TRUE(stop.HasReadableTag(tagUIStopWhen));
  EXPECT_FALSE(stop.HasReadableTag(tagEngVarList));
  EXPECT_EQ(stop.kClassId, 469);
  EXPECT_EQ(TStopCondition::kClassId, 468);
}

class StartupDouble : public TStopWhenStartup {
public:
  void ClearPlayOnlySwitch() override { calls.push_back("play-only cleared"); }
  void StartWindowModule() override { calls.push_back("window module started"); }
  std::vector<std::string> calls;
};

TEST(RegisterStopWhen, RegistersTheClassAndResetsTheStartupState) {
  StartupDouble startup;
  // The startup hooks are installed only for registration and removed right after BuildClassTable,
  // so the global no longer points at startup when it goes out of scope.
  SetStopWhenStartup(&startup);
  // Set to 37 so the reset to 1 done by registration can be seen.
  SetNextWorldNumber(37);
  // The class table is freed and rebuilt around RegisterStopWhen, so the new registration is in
  // the table that NewObjectByFourCC searches.
  FreeClassTable();
  RegisterStopWhen();
  BuildClassTable();
  SetStopWhenStartup(nullptr);
  EXPECT_EQ(NextWorldNumber(), 1);
  EXPECT_EQ(std::string(NextWorldNumberText().Text()), "1");
  EXPECT_EQ(startup.calls, (std::vector<std::string>{"play-only cleared", "window module started"}));
  // The "Stop" code creates an object of TStopWhen's class, which the test frees itself.
  TObject* made = NewObjectByFourCC(FourCC("Stop"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IsMemberOfClass(made, TStopWhen::kClassId));
  made->Free();
}

}  // namespace
