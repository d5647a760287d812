/*
 * Checks how a thing and the draw world write and read their tagged records through an item log.
 * ListTagsFor names the records an object would write, and WriteTag emits one record's items.
 * ItemLogReader reads a record back into an object, and ResolveReferences runs afterwards so that
 * numbered references find objects already in the world. The helpers build LogItems by kind letter
 * and flatten them into kind-and-value strings, so a read-then-write round trip can be compared
 * item by item. Further tests cover malformed counts, missing references, the delete mark honoured
 * only in snapshots, and the dialog shown when a save drops records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fonts.h"
#include "ModelDoubles.h"
#include "TDrawWorld.h"
#include "TRefFrameRecord.h"
#include "TThing.h"
#include "platform/message_box.h"

namespace {

// A thing that keeps its next object in drawing order, as bodies do.
class ChainedThing : public TThing {
public:
  TDrawLink* GetNextInChain() const override { return fNext; }
  // The pointer kept is whatever ConnectIfNew returns for the old and new objects. The base method
  // then still runs with the same flag.
  void SetNextInChain(TDrawLink* object, int16_t flag) override {
    fNext = static_cast<TDrawLink*>(ConnectIfNew(fNext, object));
    TThing::SetNextInChain(object, flag);
  }
  static ChainedThing* Make(int16_t number) {
    auto* t = new ChainedThing;
    t->Initialize();
    t->SetNumber(number);
    return t;
  }

private:
  // Null until a chain record or a caller sets it; GetNextInChain returns it unchanged.
  TDrawLink* fNext = nullptr;
};

// A thing with one engine variable.
class VariableThing : public ChainedThing {
public:
  // One variable that writes the constant 2.5 makes record 1600 come out as S1, S1, D2.500000 in
  // the listing test.
  int32_t CountVarList() override { return 1; }
  void WriteVarList(TObjectWriter& writer) override { writer.WriteFormulaConstant(2.5); }
};

// Tag items carry kind T with the tag in both the tag and integer fields. The other helpers use
// tag 0 and fill only their own field.
LogItem Tag(int16_t tag) { return LogItem{tag, 'T', tag}; }
LogItem Short(int32_t v) { return LogItem{0, 'S', v}; }
LogItem Double(double v) {
  LogItem i{0, 'D'};
  i.number = v;
  return i;
}
LogItem Text(const std::string& s) {
  LogItem i{0, 'P'};
  i.text = s;
  return i;
}
LogItem Colour(uint16_t r, uint16_t g, uint16_t b) {
  LogItem i{0, 'R'};
  i.colour = RGBColor{r, g, b};
  return i;
}
LogItem Style(uint8_t face, int16_t size) {
  LogItem i{0, 'Y'};
  i.style.tsFace = face;
  i.style.tsSize = size;
  return i;
}

// The (kind, value) pairs of items, for comparing records.
std::vector<std::string> Items(const std::vector<LogItem>& items) {
  std::vector<std::string> out;
  for (const LogItem& i : items) {
    // Each string is the kind letter followed by its value. std::to_string prints doubles with six
    // decimals, so 2.5 becomes D2.500000. Kinds without a case, such as T, give the letter alone.
    std::string v(1, i.kind);
    switch (i.kind) {
      case 'S': v += std::to_string(i.integer); break;
      case 'D': v += std::to_string(i.number); break;
      case 'P': v += i.text; break;
      case 'R': v += std::to_string(i.colour.red) + "," + std::to_string(i.colour.green) + "," + std::to_string(i.colour.blue); break;
      case 'Y': v += std::to_string(i.style.tsFace) + "," + std::to_string(i.style.tsSize); break;
      default: break;
    }
    out.push_back(v);
  }
  return out;
}

std::vector<LogItem> WithoutTag(std::vector<LogItem> record) {
  // Drops the leading tag item so that a record can be compared with WriteTag output, which starts
  // at the first value. The record must not be empty.
  record.erase(record.begin());
  return record;
}

class Records : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world = new TDrawWorld;
    world->Initialize();
  }
  void TearDown() override {
    // Linked objects are detached before the world is deleted, and the base teardown runs last, in
    // reverse of SetUp.
    world->DetachAllLinked();
    delete world;
    ModelTest::TearDown();
  }
  // Each added thing is made, numbered and connected to the world, so reference records can find
  // it by its number.
  ChainedThing* Add(int16_t number) {
    ChainedThing* t = ChainedThing::Make(number);
    world->Connect(t);
    return t;
  }
  TDrawWorld* world = nullptr;
};

TEST_F(Records, AThingListsItsOwnRecordsThenTheGenericOnesWhenPresent) {
  ChainedThing* plain = Add(1);
  ItemLogWriter writer;
  plain->ListTagsFor(writer, false);
  EXPECT_EQ(writer.tags, (std::vector<int16_t>{5004, 5218, 5003, 5000}));
  EXPECT_TRUE(plain->ListTagsFor(writer, false));  // already written: nothing listed

  auto* full = new VariableThing;
  full->Initialize();
  world->Connect(full);
  // A dependent, a variable and a data handle add records 1600, 5013 and 5009 after the four
  // generic ones.
  full->AddDependent(plain);
  Handle kept = NewHandle(3);
  std::memcpy(*kept, "abc", 3);
  full->SetDataHandle(kept);
  // The caller's handle is disposed of here, yet record 5009 still reads abc.
  DisposeHandle(kept);
  ItemLogWriter all;
  full->ListTagsFor(all, false);
  EXPECT_EQ(all.tags, (std::vector<int16_t>{5004, 5218, 5003, 5000, 1600, 5013, 5009}));
  EXPECT_EQ(Items(all.Record(1600)), (std::vector<std::string>{"S1", "S1", "D2.500000"}));
  EXPECT_EQ(Items(all.Record(5013)), (std::vector<std::string>{"S1", "S1"}));
  EXPECT_EQ(all.Record(5009)[0].text, "abc");

  ItemLogWriter engine;
  // With interface tags off, only the variable record 1600 is listed.
  engine.interfaceTags = false;
  full->ListTagsFor(engine, false);
  EXPECT_EQ(engine.tags, (std::vector<int16_t>{1600}));

  ItemLogWriter marks;
  // Passing true lists only record 666.
  full->ListTagsFor(marks, true);
  EXPECT_EQ(marks.tags, (std::vector<int16_t>{666}));
}

TEST_F(Records, TemplateRecordsReadAndWriteBack) {
  ChainedThing* three = Add(3);
  const std::vector<std::vector<LogItem>> records = {
      {Tag(5003), Short(-1), Short(1), Short(0), Short(1)},
      {Tag(5003), Short(3), Short(1), Short(0), Short(1)},
      {Tag(5004), Colour(56683, 2242, 1698)},
      {Tag(5218), Style(0, 12)},
  };
  // Each record is read into a fresh thing and written back, and the output must equal the record
  // without its tag. The two 5003 records differ in the referenced number, -1 or 3, and both must
  // round-trip.
  for (const auto& record : records) {
    ChainedThing* thing = Add(1);
    ItemLogReader reader(record);
    reader.world = world;
    EXPECT_TRUE(reader.ReadInto(thing).empty());
    reader.ResolveReferences();
    ItemLogWriter writer;
    thing->WriteTag(record[0].tag, writer);
    EXPECT_EQ(Items(writer.items), Items(WithoutTag(record))) << record[0].tag;
    thing->DisconnectAll();
  }
  // Only three remains in the world, since each temporary thing was disconnected inside the loop.
  EXPECT_EQ(world->GetSize(), 1);
  three->DisconnectAll();

  // The world's reference frame as the world template gives it.
  const std::vector<LogItem> frame = {Tag(5010), Short(0), Text("Home"), Short(0), Short(1), Double(60.0),
                                      Short(1),  Double(35.667), Short(1), Double(24.833), Short(1), Double(0.0)};
  // The frame record's first short, 0, resolves to this thing numbered 0 once references are
  // resolved.
  ChainedThing* background = Add(0);
  ItemLogReader reader(frame);
  reader.world = world;
  EXPECT_TRUE(reader.ReadInto(world).empty());
  reader.ResolveReferences();
  EXPECT_EQ(world->RefFrame()->GetAttachedThing(), background);
  ItemLogWriter writer;
  world->WriteTag(5010, writer);
  EXPECT_EQ(Items(writer.items), Items(WithoutTag(frame)));
}

TEST_F(Records, AStyleWithoutSizeTakesTheDefaultSize) {
  ChainedThing* thing = Add(1);
  ItemLogReader reader({Tag(5218), Style(0, 0)});
  reader.ReadInto(thing);
  // A stored size of 0 is replaced by the default font size, and the line height then comes out
  // positive.
  EXPECT_EQ(thing->GetTextStyle().tsSize, GetDefaultFontSize());
  EXPECT_GT(thing->GetLineHeight(), 0);
}

TEST_F(Records, ColourRecordSetsTheDefaultColourFlagOnlyForBlack) {
  ChainedThing* thing = Add(1);
  // Only a colour with every component zero sets the default-colour flag; 0, 0, 1 clears it.
  ItemLogReader black({Tag(5004), Colour(0, 0, 0)});
  black.ReadInto(thing);
  EXPECT_TRUE(thing->UsesDefaultColor());
  ItemLogReader blue({Tag(5004), Colour(0, 0, 1)});
  blue.ReadInto(thing);
  EXPECT_FALSE(thing->UsesDefaultColor());
}

TEST_F(Records, ALongNameKeeps254CharactersAndTheNextRecordStillReads) {
  ChainedThing* thing = Add(1);
  // A 255-character name is cut to 254, and the colour record 1, 2, 3 that follows is still read
  // correctly.
  ItemLogReader reader({Tag(5000), Text(std::string(255, 'n')), Tag(5004), Colour(1, 2, 3)});
  EXPECT_TRUE(reader.ReadInto(thing).empty());
  EXPECT_EQ(thing->Name().Length(), 254);
  EXPECT_EQ(thing->GetColor(), (RGBColor{1, 2, 3}));
}

TEST_F(Records, DeleteMarkIsHonouredOnlyInSnapshots) {
  ChainedThing* keeper = Add(1);
  ChainedThing* victim = Add(2);
  keeper->Connect(victim);

  ItemLogReader document({Tag(666)});
  // Read outside a snapshot, the 666 record fails and the keeper's link to victim survives.
  EXPECT_EQ(FailureOf([&] { document.ReadInto(victim); }), -25002);
  EXPECT_TRUE(keeper->IsLinkedTo(victim));

  // In a snapshot, a non-disposable object is kept: the read succeeds and the link stays. Once the
  // object is disposable, the same record removes it from the keeper.
  victim->SetDisposable(false);
  ItemLogReader undoKept({Tag(666)});
  undoKept.snapshot = true;
  EXPECT_TRUE(undoKept.ReadInto(victim).empty());
  EXPECT_TRUE(keeper->IsLinkedTo(victim));

  victim->SetDisposable(true);
  ItemLogReader undo({Tag(666)});
  undo.snapshot = true;
  undo.ReadInto(victim);
  EXPECT_EQ(keeper->GetSize(), 1);  // only the world is left
}

TEST_F(Records, DependentsRecordReplacesTheList) {
  Add(4);
  Add(5);
  Add(6);
  ChainedThing* holder = Add(1);
  // The second record replaces the list made by the first. After count 2 with 4 and 5, then count
  // 1 with 6, only 6 remains.
  for (const auto& record : {std::vector<LogItem>{Tag(5013), Short(2), Short(4), Short(5)},
                             std::vector<LogItem>{Tag(5013), Short(1), Short(6)}}) {
    ItemLogReader reader(record);
    reader.world = world;
    reader.ReadInto(holder);
    reader.ResolveReferences();
  }
  ASSERT_EQ(holder->GetDependents()->GetSize(), 1);
  EXPECT_EQ(static_cast<TLink*>(holder->GetDependents()->First())->GetNumber(), 6);
}

TEST_F(Records, TemplateTargetRecordRegistersTheObject) {
  ChainedThing* thing = Add(1);
  ItemLogReader reader({Tag(10011)});
  EXPECT_TRUE(reader.ReadInto(thing).empty());
  // Record 10011 carries no items and adds the object to the reader's targets.
  EXPECT_EQ(reader.targets, (std::vector<TLink*>{thing}));
}

TEST_F(Records, BadCountsAreFormatErrors) {
  ChainedThing* thing = Add(1);
  // Negative counts, a count of 5 with one value, and a count of 30000 with one value each make
  // the read fail with -25002, the same code the document delete case expects.
  const std::vector<std::vector<LogItem>> bad = {
      {Tag(1600), Short(-1)},
      {Tag(5013), Short(-3)},
      {Tag(5013), Short(5), Short(1)},
      {Tag(1600), Short(30000), Short(1), Double(2)},
  };
  for (const auto& record : bad) {
    ItemLogReader reader(record);
    EXPECT_EQ(FailureOf([&] { reader.ReadInto(thing); }), -25002) << record[0].tag << " " << record[1].integer;
  }
}

TEST_F(Records, ChainReferencesToMissingOrUndrawableObjectsLinkNothing) {
  ChainedThing* thing = Add(1);
  FormulaLink* plain = FormulaLink::Make(8);
  world->Connect(plain);
  // 42 names no object, 8 names a FormulaLink, and 1 is the thing itself. None of them sets a next
  // object or links the thing to the formula link.
  for (int32_t number : {42, 8, 1}) {
    ItemLogReader reader({Tag(5003), Short(number), Short(1), Short(0), Short(0)});
    reader.world = world;
    reader.ReadInto(thing);
    reader.ResolveReferences();
    EXPECT_EQ(thing->GetNextInChain(), nullptr) << number;
    EXPECT_FALSE(thing->IsLinkedTo(plain)) << number;
  }
}

TEST_F(Records, FrameRecordWithAMissingThingLeavesTheFrameDetached) {
  ChainedThing* first = Add(1);
  world->RefFrame()->SetAttachedThing(first);
  // Number 77 matches no thing, so the earlier attachment is cleared rather than kept, while both
  // flags still come out set.
  ItemLogReader reader({Tag(5010), Short(77), Text("Home"), Short(3), Short(1), Double(2.0), Short(1), Double(0),
                        Short(1), Double(0), Short(1), Double(0)});
  reader.world = world;
  reader.ReadInto(world);
  reader.ResolveReferences();
  EXPECT_EQ(world->RefFrame()->GetAttachedThing(), nullptr);
  EXPECT_TRUE(world->RefFrame()->FlagA());
  EXPECT_TRUE(world->RefFrame()->FlagB());
}

TEST(ReportTagDropped, YesSavesWithoutTheRecordsAndAsksOnceNoEndsTheSave) {
  int asked = 0;
  int answer = platform::IDYES;
  // The responder counts each dialog, checks that it is a yes/no box and returns the current
  // answer.
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest& request) {
    ++asked;
    EXPECT_EQ(request.type & platform::MB_TYPEMASK, platform::MB_YESNO);
    return answer;
  });
  SetSaveFormatFlag(1);
  // With the save flag set, a yes makes every call fail with 1, but only the first call asks.
  EXPECT_EQ(FailureOf([] { ReportTagDropped(); }), 1);
  EXPECT_EQ(FailureOf([] { ReportTagDropped(); }), 1);
  EXPECT_EQ(asked, 1);

  SetSaveFormatFlag(1);  // the next save asks again
  answer = platform::IDNO;
  // A no answer makes the call fail with 0.
  EXPECT_EQ(FailureOf([] { ReportTagDropped(); }), 0);
  EXPECT_EQ(asked, 2);
  // The flag and the responder are reset so that later tests see neither.
  SetSaveFormatFlag(0);
  platform::SetMessageBoxResponder(nullptr);
}

}  // namespace
