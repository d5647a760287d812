/*
 * Exercises the object list and its element array: capacity growth in chunks, 1-based access that
 * answers null outside the list, and how EachDo, EachIndexDo and iterators keep their place when
 * the list changes under them. It also covers deferred destruction while a loop or iterator is
 * live, sorting and binary search, and the sorted subclass. The fixture fills a list with six
 * Items holding 1 to 6. The Items are owned by a vector of unique_ptrs, so the list only borrows
 * them and TearDown frees just the list.
 */
#include "TObjectList.h"

#include <gtest/gtest.h>

#include <vector>

#include "TArrayIterator.h"
#include "ZNException.h"

namespace {

// An element that counts its destruction.
struct Item : TObject {
  // The optional counter is bumped on destruction, so a test can count how many elements a list
  // destroyed.
  explicit Item(int v, int* freed = nullptr) : value(v), freedCount(freed) {}
  ~Item() override {
    if (freedCount != nullptr) ++*freedCount;
  }
  int value;
  int* freedCount;
};

// Each test gets a fresh list in which position i holds the Item with value i.
struct ListFixture : ::testing::Test {
  void SetUp() override {
    list = NewEmptyObjectList();
    for (int i = 1; i <= 6; ++i) items.push_back(std::make_unique<Item>(i));
    // Items are inserted in order, so At(i) answers the Item whose value is i, from 1 to 6.
    for (auto& item : items) list->InsertLast(item.get());
  }
  void TearDown() override {
    // Only the list is released here; the Items stay owned by the vector and are destroyed after
    // it.
    if (list != nullptr) list->Free();
  }
  std::vector<int> Values() const {
    std::vector<int> v;
    // Reads positions 1 through GetSize, so the result follows every deletion and insertion a test
    // made.
    for (int32_t i = 1; i <= list->GetSize(); ++i) v.push_back(static_cast<Item*>(list->At(i))->value);
    return v;
  }
  TObjectList* list = nullptr;
  std::vector<std::unique_ptr<Item>> items;
};

// The cast is unchecked; every element put into a list in these tests is an Item.
int ValueOf(TObject* o) { return static_cast<Item*>(o)->value; }

}  // namespace

// Each of the 13 inserts appends one 3-byte element. Capacity jumps to 6 on the first insert, to
// 12 on the 7th and to 18 on the 13th. On the way down, 12 elements keep 18 slots, but 11 drop to
// 12.
TEST(TElementArray, CapacityGrowsAndShrinksByChunks) {
  auto* array = new TElementArray;
  array->IElementArray(0, 3);
  EXPECT_EQ(array->Capacity(), 0);
  const char element[4] = "abc";
  std::vector<int32_t> capacities;
  for (int i = 1; i <= 13; ++i) {
    array->InsertElementsBefore(array->GetSize() + 1, element, 1);
    capacities.push_back(array->Capacity());
  }
  EXPECT_EQ(capacities[0], 6);
  EXPECT_EQ(capacities[5], 6);
  EXPECT_EQ(capacities[6], 12);
  EXPECT_EQ(capacities[12], 18);
  array->DeleteElements(13, 1);
  EXPECT_EQ(array->Capacity(), 18);
  array->DeleteElements(12, 1);
  EXPECT_EQ(array->Capacity(), 12);
  // Zero-filled so that the 3-byte element read back is followed by a terminator for the string
  // comparison.
  char out[4] = {};
  array->GetElementsAt(11, out, 1);
  EXPECT_STREQ(out, "abc");
  array->Free();
  auto* bad = new TElementArray;
  // An element size of zero is refused with a raised error rather than a returned code.
  EXPECT_EQ(ErrorOfFailure([&] { bad->IElementArray(4, 0); }), -32768);
  bad->Free();
}

TEST_F(ListFixture, AccessOutsideTheListAnswersNull) {
  // With six elements, 0, -1 and 7 are all outside 1..6.
  for (int32_t i : {0, -1, 7}) EXPECT_EQ(list->At(i), nullptr) << i;
  EXPECT_EQ(list->IndexOf(nullptr), -1);
  EXPECT_EQ(list->IndexOf(items[3].get()), 4);
  EXPECT_EQ(list->IndexOfByIterator(items[3].get()), 4);
  EXPECT_EQ(ValueOf(list->PopLast()), 6);
  list->Delete(items[0].get());
  // A null or absent element is ignored rather than raising.
  list->Delete(nullptr);
  EXPECT_EQ(Values(), (std::vector<int>{2, 3, 4, 5}));
  list->DeleteAll();
  EXPECT_EQ(list->PopLast(), nullptr);
}

// After 3 is deleted, 4 slides into its slot; the loop adjusts its position so that 4 is still
// visited once and not skipped.
TEST_F(ListFixture, DeletingTheCurrentElementInsideEachVisitsEveryOtherOnce) {
  std::vector<int> visited;
  list->EachDo([&](TObject* o) {
    visited.push_back(ValueOf(o));
    if (ValueOf(o) == 3) list->Delete(o);
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Values(), (std::vector<int>{1, 2, 4, 5, 6}));
}

TEST_F(ListFixture, InsertingBeforeTheCurrentElementDoesNotRevisitIt) {
  Item extra(99);
  std::vector<int> visited;
  list->EachDo([&](TObject* o) {
    visited.push_back(ValueOf(o));
    // The current element, 2, moves to position 3; the visited list shows the loop goes on with 3,
    // not with 2 again or with 99.
    if (ValueOf(o) == 2) list->InsertBefore(2, &extra);
    if (ValueOf(o) == 4) list->InsertLast(&extra);  // beyond the loop's range
  });
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// While at 3, deleting positions 2 to 4 removes the current element too, and the loop's next visit
// is 5.
TEST_F(ListFixture, DeletingARunThatHoldsTheCurrentElementMovesOnPastIt) {
  std::vector<int> forward;
  list->EachDo([&](TObject* o) {
    forward.push_back(ValueOf(o));
    if (ValueOf(o) == 3) list->DeleteElements(2, 3);  // 2, 3 and 4 go
  });
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3, 5, 6}));
}

TEST_F(ListFixture, DeletingARunThatHoldsTheCurrentElementMovesOnPastItBackwards) {
  std::vector<int> backward;
  list->EachIndexDo([&](int32_t i) {
    backward.push_back(ValueOf(list->At(i)));
    // Deleting positions 3 to 5 while at 4 going backwards leaves 1, 2, 6, so the loop goes on
    // with 2 at position 2.
    if (i == 4) list->DeleteElements(3, 3);  // 3, 4 and 5 go
    return 0;
  }, false);
  EXPECT_EQ(backward, (std::vector<int>{6, 5, 4, 2, 1}));
}

TEST_F(ListFixture, BackwardLoopsAndSearches) {
  std::vector<int32_t> visited;
  EXPECT_EQ(list->EachIndexDo([&](int32_t i) {
    visited.push_back(i);
    // Going backwards, removing position 4 shifts only later positions, so position 3 still holds
    // 3 and every index from 6 down to 1 is seen once.
    if (i == 4) list->AtDelete(4);  // deleting the current element backwards
    return 0;
  }, false), 0);
  EXPECT_EQ(visited, (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(list->EachIndexDo([](int32_t) { return 0; }, true), -1);
  EXPECT_EQ(ValueOf(list->FirstThatDo([](TObject* o) { return ValueOf(o) > 2; })), 3);
  // 4 was deleted above, leaving 1, 2, 3, 5, 6, so the last value below 5 is 3.
  EXPECT_EQ(ValueOf(list->LastThatDo([](TObject* o) { return ValueOf(o) < 5; })), 3);
  EXPECT_EQ(list->FirstThatDo([](TObject*) { return false; }), nullptr);
}

TEST(TObjectList, FreeingAListInsideItsOwnLoopDefersDestruction) {
  int freed = 0;
  TObjectList* list = NewEmptyObjectList();
  for (int i = 0; i < 4; ++i) list->InsertLast(new Item(i, &freed));
  int visits = 0;
  list->EachDo([&](TObject*) {
    ++visits;
    if (visits == 1) {
      // The loop is running, so the list is emptied and its Items destroyed at once, but the list
      // object itself stays alive until EachDo returns.
      list->FreeAllAndFree();
      EXPECT_EQ(list->GetSize(), 0);  // emptied at once, still alive
    }
  });
  // Emptying the list ends the loop after its first visit.
  EXPECT_EQ(visits, 1);
  EXPECT_EQ(freed, 4);  // ASan reports the list itself if it leaked or was used after freeing
}

TEST(TObjectList, FailureInsideALoopEndsTheLoop) {
  TObjectList* list = NewEmptyObjectList();
  Item a(1);
  list->InsertLast(&a);
  // The raised failure leaves EachDo, and the loop's bookkeeping is released during the unwind.
  EXPECT_EQ(ErrorOfFailure([&] { list->EachDo([](TObject*) { Failure(-25113, 0); }); }), -25113);
  list->InsertFirst(&a);  // no stale loop is fixed up
  list->Free();           // nothing running: destroyed at once
}

TEST_F(ListFixture, IteratorsFollowChanges) {
  TObjectListIterator range(list, 3, 5);
  // Removing positions 1 and 2 moves the iterator's range 3..5 down to 1..3, still covering the
  // Items 3, 4 and 5.
  list->DeleteElements(1, 2);
  EXPECT_EQ(range.First(), 1);
  EXPECT_EQ(range.Last(), 3);
  EXPECT_EQ(ValueOf(range.FirstItem()), 3);

  std::vector<int> seen;
  TObjectListIterator all(list);
  for (TObject* o = all.FirstItem(); all.More(); o = all.NextItem()) {
    seen.push_back(ValueOf(o));
    // Deleting the current Item shifts 5 into its slot, and the iterator still reaches 5 and 6.
    if (ValueOf(o) == 4) list->Delete(o);
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 6}));

  // A first index past the last, and a null array, both yield no items.
  TArrayIterator empty(list, 5, 2);
  EXPECT_FALSE(empty.More());
  TArrayIterator none(nullptr);
  EXPECT_FALSE(none.More());
}

TEST(TObjectList, FreeingAListWithALiveIteratorWaitsForIt) {
  TObjectList* list = NewEmptyObjectList();
  Item a(1);
  list->InsertLast(&a);
  {
    TObjectListIterator it(list);
    // The list is emptied at once but stays alive while the iterator exists.
    list->Free();
    EXPECT_EQ(it.FirstItem(), nullptr);
  }  // the iterator's end destroys the list
}

TEST(TObjectList, SortingAndBinarySearch) {
  std::vector<std::unique_ptr<Item>> items;
  TObjectList* list = NewEmptyObjectList();
  for (int v : {5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 12, 11, 10, 15, 14, 13, 19, 18, 17, 16}) {
    items.push_back(std::make_unique<Item>(v));
    list->InsertLast(items.back().get());
  }
  // Ascending order by value; the comparison returns the difference, negative when a sorts first.
  list->SortBy([](TObject* a, TObject* b, void*) { return ValueOf(a) - ValueOf(b); }, nullptr);
  for (int32_t i = 1; i <= 20; ++i) EXPECT_EQ(ValueOf(list->At(i)), i - 1);
  struct Case {
    int key;
    bool found;
    int32_t index;
  } cases[] = {{-5, false, 1}, {25, false, 21}, {7, true, 8}, {0, true, 1}, {19, true, 20}};
  for (const Case& c : cases) {
    int key = c.key;
    int32_t index = -9;
    // The callback returns key minus element. Index is set to the match's position or to where the
    // key would go: -5 gives 1, 25 gives 21 (one past the 20), 7 gives 8.
    TObject* found = list->BinarySearch([](TObject* e, void* k) { return *static_cast<int*>(k) - ValueOf(e); }, &key, &index);
    EXPECT_EQ(found != nullptr, c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  int32_t index = -9;
  TObjectList* empty = NewEmptyObjectList();
  EXPECT_EQ(empty->BinarySearch([](TObject*, void*) { return 1; }, nullptr, &index), nullptr);
  // On an empty list the insertion point is 1.
  EXPECT_EQ(index, 1);
  empty->Free();
  list->Free();
}

namespace {

// Orders Items by value; the sorted list uses it both to place inserts and to find elements by
// IndexOf.
class ByValue : public TSortedObjectList {
public:
  int Compare(const TObject* a, const TObject* b) const override {
    return static_cast<const Item*>(a)->value - static_cast<const Item*>(b)->value;
  }
};

}  // namespace

TEST(TSortedObjectList, InsertKeepsOrderAndPutsEqualsFirst) {
  auto* list = new ByValue;
  list->ISortedObjectList();
  Item a(5), b(1), c(9), d(5);
  for (Item* item : {&a, &b, &c}) list->Insert(item);
  // d equals a in value, and the insert puts it ahead of the existing equal element.
  list->Insert(&d);
  EXPECT_EQ(list->At(1), &b);
  EXPECT_EQ(list->At(2), &d);  // before the equal one
  EXPECT_EQ(list->At(3), &a);
  EXPECT_EQ(list->At(4), &c);
  Item key(9), missing(4);
  // key is a different object with value 9, so the match comes from the comparison, not from
  // identity.
  EXPECT_EQ(list->IndexOf(&key), 4);
  EXPECT_EQ(list->IndexOf(&missing), -1);
  list->Free();
}

TEST(TElementArray, CopyElementArray) {
  auto* a = NewEmptyObjectList();
  auto* b = NewEmptyObjectList();
  Item x(1), y(2), z(3);
  for (Item* i : {&x, &y, &z}) a->InsertLast(i);
  b->InsertLast(&z);
  // b's old contents are replaced, not added to, so its size becomes a's size.
  CopyElementArray(*a, *b);
  EXPECT_EQ(b->GetSize(), 3);
  EXPECT_EQ(b->At(1), &x);
  EXPECT_EQ(b->At(3), &z);
  a->AtDelete(1);
  // A shorter source shrinks the destination too, from 3 to 2.
  CopyElementArray(*a, *b);
  EXPECT_EQ(b->GetSize(), 2);
  EXPECT_EQ(b->At(1), &y);
  a->Free();
  b->Free();
}
