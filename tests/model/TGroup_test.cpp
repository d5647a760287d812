// Interaction groups: membership in each mode, the sorted entry list, the
// engine record both ways and what removing or renumbering an object does.
#include <gtest/gtest.h>

#include "ModelDoubles.h"
#include "TGroup.h"

namespace {

// Fixture world: an object numbered 100 with five linked objects numbered 0 to 4, and one
// initialized group. TearDown unlinks every object from the group before deleting the group. It
// then unlinks each object from the world before freeing it, so no object is deleted while still
// linked.
class Groups : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Number 100 keeps the world's number clear of the objects' numbers 0 to 4.
    world = FormulaLink::Make(100, "World");
    for (int16_t i = 0; i < 5; ++i) {
      objects[i] = FormulaLink::Make(i);
      world->Connect(objects[i]);
    }
    // Initialize follows every new here, as it does in the other fixtures.
    group = new TGroup;
    group->Initialize();
  }
  void TearDown() override {
    for (TLink* o : objects) o->Disconnect(group);
    delete group;
    for (TLink* o : objects) {
      world->Disconnect(o);
      delete o;
    }
    delete world;
    ModelTest::TearDown();
  }
  // The group's record read back into a fresh group against the same objects.
  TGroup* RoundTrip() {
    // The writer collects the group's tags. A second group is built from them, so the test checks
    // the record format and the reading code at once.
    ItemLogWriter writer;
    group->ListTags(writer);
    auto* copy = new TGroup;
    copy->Initialize();
    ItemLogReader reader(writer.items);
    // The reader needs the world to turn the object numbers stored in the record back into the
    // fixture's objects. ResolveReferences does that after ReadInto has read the raw record.
    reader.world = world;
    reader.ReadInto(copy);
    reader.ResolveReferences();
    return copy;
  }
  // Undoes RoundTrip's copy the same way TearDown undoes the fixture group: every object is
  // unlinked from the copy before it is deleted.
  void Drop(TGroup* copy) {
    for (TLink* o : objects) o->Disconnect(copy);
    delete copy;
  }
  FormulaLink* world = nullptr;
  FormulaLink* objects[5] = {};
  TGroup* group = nullptr;
};

}  // namespace

// Walks one group through the three modes in turn. Each step depends on the state the previous
// steps left.
TEST_F(Groups, MembershipCases) {
  TLink *a = objects[1], *b = objects[2], *c = objects[3], *bg = objects[0];
  // A new group lists exceptions and holds every pair.
  EXPECT_TRUE(group->PairInGroup(a, b));
  // Taking a member out of a list of exceptions lists it.
  group->RemoveMember(a);
  // After the removal, the list of exceptions holds only a.
  EXPECT_EQ(group->GetMembers()->GetSize(), 1);
  EXPECT_TRUE(group->PairInGroup(a, b)) << "an exception with an unlisted object still interacts";
  group->RemoveMember(b);
  EXPECT_FALSE(group->PairInGroup(a, b)) << "two exceptions do not";
  group->AddMember(b);
  EXPECT_TRUE(group->PairInGroup(a, b));

  group->SetMode(kGroupListedPairs, true);
  group->AddPair(a, b);
  // The reversed pair is taken as the same pair, so the list still holds one entry.
  group->AddPair(b, a);
  EXPECT_EQ(group->GetMembers()->GetSize(), 1);
  EXPECT_TRUE(group->PairInGroup(b, a));
  group->AddMember(a);
  EXPECT_EQ(group->GetMembers()->GetSize(), 1) << "a lone member replaces its pairs";
  // PairAt counts from 1. A null second object marks an entry for a lone member rather than a
  // pair.
  EXPECT_EQ(group->GetMembers()->PairAt(1).second, nullptr);

  group->SetMode(kGroupSingle, true);
  group->SetSingleObject(bg);
  // Adding the single object as a member adds nothing: the list stays empty.
  group->AddMember(bg);
  EXPECT_EQ(group->GetMembers()->GetSize(), 0);
  group->AddPair(bg, c);
  ASSERT_EQ(group->GetMembers()->GetSize(), 1);
  // Only c, the partner of the single object, is stored, and it is stored as the entry's first
  // object.
  EXPECT_EQ(group->GetMembers()->PairAt(1).first, c);
  EXPECT_TRUE(group->PairInGroup(bg, c));
  EXPECT_FALSE(group->PairInGroup(a, bg));
  EXPECT_FALSE(group->IsMember(bg)) << "the single object of an inclusive group is no member";
  EXPECT_FALSE(group->PairInGroup(a, b)) << "mode 0 pairs only with the single object";
}

// A single-mode group, with false as SetMode's second argument, writes a record of exactly three
// integers. Their values are pinned as 3, 0 and 0.
TEST_F(Groups, GravityStyleRecord) {
  group->SetMode(kGroupSingle, false);
  group->SetSingleObject(objects[0]);
  ItemLogWriter writer;
  group->ListTags(writer);
  const auto record = writer.Record(tagEngGroup);
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].integer, 3);
  EXPECT_EQ(record[1].integer, 0);
  EXPECT_EQ(record[2].integer, 0);
}

TEST_F(Groups, ListedPairsRoundTrip) {
  group->SetMode(kGroupListedPairs, true);
  group->AddPair(objects[1], objects[2]);
  group->AddPair(objects[3], objects[4]);
  ItemLogWriter writer;
  group->ListTags(writer);
  const auto record = writer.Record(tagEngGroup);
  // Two pairs give seven items: three leading integers, then two object numbers per pair.
  ASSERT_EQ(record.size(), 7u);
  EXPECT_EQ(record[0].integer, 2);
  EXPECT_EQ(record[2].integer, 4);
  // The numbers are compared as sets because the order of the two objects within a stored pair is
  // not fixed.
  std::set<int32_t> firstPair{record[3].integer, record[4].integer}, secondPair{record[5].integer, record[6].integer};
  EXPECT_EQ(firstPair, (std::set<int32_t>{1, 2}));
  EXPECT_EQ(secondPair, (std::set<int32_t>{3, 4}));

  // After reading back, both pairs hold in either order, and no pair across them is invented.
  TGroup* copy = RoundTrip();
  EXPECT_TRUE(copy->PairInGroup(objects[2], objects[1]));
  EXPECT_TRUE(copy->PairInGroup(objects[3], objects[4]));
  EXPECT_FALSE(copy->PairInGroup(objects[1], objects[3]));
  Drop(copy);
}

TEST_F(Groups, ReadingDropsHalfPairsAndBadCounts) {
  // Reads the given items into the fixture's group against the world. It returns the error code
  // raised while reading and resolving, as FailureOf reports it.
  auto read = [&](std::vector<LogItem> items) {
    ItemLogReader reader(std::move(items));
    reader.world = world;
    const int16_t error = FailureOf([&] {
      reader.ReadInto(group);
      reader.ResolveReferences();
    });
    return error;
  };
  // Pairs (1, missing 9) and (3, 4): the half pair is dropped and never pairs 9's partner with 3.
  EXPECT_EQ(read({{tagEngGroup, 'T', tagEngGroup}, {tagEngGroup, 'S', 2}, {tagEngGroup, 'S', -1},
                  {tagEngGroup, 'S', 5}, {tagEngGroup, 'S', 1}, {tagEngGroup, 'S', 9},
                  {tagEngGroup, 'S', 3}, {tagEngGroup, 'S', 4}, {tagEngGroup, 'S', 2}}),
            1);
  // Only (3, 4) is left after the half pair is dropped.
  ASSERT_EQ(group->GetMembers()->GetSize(), 1);
  EXPECT_TRUE(group->PairInGroup(objects[3], objects[4]));
  EXPECT_FALSE(group->PairInGroup(objects[1], objects[3]));
  // A negative count and a count beyond the record are format errors.
  EXPECT_EQ(read({{tagEngGroup, 'T', tagEngGroup}, {tagEngGroup, 'S', 1}, {tagEngGroup, 'S', -1},
                  {tagEngGroup, 'S', -3}}),
            -25002);
  // The count 4 claims more entries than the single item that follows it.
  EXPECT_EQ(read({{tagEngGroup, 'T', tagEngGroup}, {tagEngGroup, 'S', 1}, {tagEngGroup, 'S', -1},
                  {tagEngGroup, 'S', 4}, {tagEngGroup, 'S', 1}}),
            -25002);
}

// Object 0 is both the single object and part of two pairs. Disconnecting it clears the single
// object and drops both pairs, while (3, 4) stays.
TEST_F(Groups, RemovingTheSingleObjectDropsItsPairs) {
  group->SetMode(kGroupListedPairs, true);
  group->SetSingleObject(objects[0]);
  group->AddPair(objects[0], objects[1]);
  group->AddPair(objects[2], objects[0]);
  group->AddPair(objects[3], objects[4]);
  group->Disconnect(objects[0]);
  EXPECT_EQ(group->GetSingleObject(), nullptr);
  ASSERT_EQ(group->GetMembers()->GetSize(), 1);
  EXPECT_TRUE(group->PairInGroup(objects[3], objects[4]));
}

// All four objects are added first and then renumbered: 40 is above every other number and -7
// below them all. Membership and pair lookups must still find them in the group's sorted entry
// list.
TEST_F(Groups, RenumberedMemberStaysFound) {
  group->SetMode(kGroupAllPairs, true);
  for (int i = 1; i <= 4; ++i) group->AddMember(objects[i]);
  objects[1]->SetNumber(40);
  EXPECT_TRUE(group->PairInGroup(objects[1], objects[4]));
  EXPECT_TRUE(group->IsMember(objects[1]));
  objects[4]->SetNumber(-7);
  EXPECT_TRUE(group->PairInGroup(objects[1], objects[4]));
}
