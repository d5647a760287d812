/*
 * Exercises object_list, a growable list of untyped pointers, and handle_list, a list of
 * fixed-size elements copied in from pointers. The tests cover their growth steps, the size limit,
 * sorting, keyed and paired lookup, and editing. Entries are keyed structs, and id_of reads each
 * one's id as the sort and search key. failure_code turns a body that raises into its recorded
 * code, so limits can be checked without the failure leaving the test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/engine_error.h"
#include "base/handle_list.h"
#include "base/object_list.h"

using namespace qleng;

namespace {

struct keyed {
  int32_t id;
};

// Key extractor for sort_by_key and find_by_key; every entry handed to it must point to a keyed.
int32_t id_of(const void* entry) { return static_cast<const keyed*>(entry)->id; }

std::vector<int32_t> ids(const object_list& list) {
  std::vector<int32_t> out;
  list.for_each([&](void* e) { out.push_back(id_of(e)); });
  return out;
}

// The recorded code after body fails, or 0 when it ran to its end.
template <class Body>
int32_t failure_code(Body&& body) {
  // Clearing first keeps a code left by an earlier failure from being reported for this body.
  raise_error(raise_clear);
  // When body raises, the first lambda does not finish and the second supplies the result by
  // querying the recorded code; a body that finishes yields 0.
  return guarded(
      [&] {
        body();
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
}

}  // namespace

TEST(ObjectList, GrowsByTwentyFromEmptyAndFromTheInlineEntries) {
  keyed k{1};
  object_list list;
  list.append(&k);
  // The first append on an empty list allocates 20 slots; the 21st append grows them to 40.
  EXPECT_EQ(list.capacity(), 20);
  for (int i = 1; i < 20; ++i) list.append(&k);
  EXPECT_EQ(list.capacity(), 20);
  list.append(&k);
  EXPECT_EQ(list.capacity(), 40);

  object_list small;
  small.reserve(10);
  for (int i = 0; i < 10; ++i) small.append(&k);
  EXPECT_EQ(small.capacity(), 10);
  small.append(&k);
  // After reserve(10) the capacity is exactly 10, and the 11th append adds 20 more, giving 30,
  // with all 11 entries kept.
  EXPECT_EQ(small.capacity(), 30);
  EXPECT_EQ(small.count(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(small.at(i), &k);
}

TEST(ObjectList, KeepsTheOriginalEntryLimitWithWidePointers) {
  object_list list;
  EXPECT_EQ(failure_code([&] { list.reserve(16375); }), 0);
  EXPECT_EQ(list.capacity(), 16375);
  // 16375 is the largest accepted size; one more raises 1202 and the capacity stays at 16375.
  EXPECT_EQ(failure_code([&] { list.reserve(16376); }), 1202);
  EXPECT_EQ(list.capacity(), 16375);
}

TEST(ObjectList, SortsByKeyAndFindsWithTheLastHitCached) {
  keyed a{5}, b{2}, c{9}, d{2}, e{7};
  object_list list;
  for (keyed* k : {&a, &b, &c, &d, &e}) list.append(k);
  list.sort_by_key(id_of);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{2, 2, 5, 7, 9}));
  EXPECT_EQ(list.at(0), &b);  // equal keys keep their order
  EXPECT_EQ(list.at(1), &d);

  // A hit records its index in last_found (key 7 sits at index 3 after sorting); a miss such as 6
  // leaves it unchanged.
  EXPECT_EQ(list.find_by_key(7, id_of), &e);
  EXPECT_EQ(list.last_found(), 3);
  EXPECT_EQ(list.find_by_key(6, id_of), nullptr);
  EXPECT_EQ(list.last_found(), 3);
  const void* two = list.find_by_key(2, id_of);
  EXPECT_TRUE(two == &b || two == &d);
  // Keys below the first and above the last, and any key in an empty list, give nullptr.
  EXPECT_EQ(list.find_by_key(1, id_of), nullptr);
  EXPECT_EQ(list.find_by_key(10, id_of), nullptr);

  object_list empty;
  EXPECT_EQ(empty.find_by_key(1, id_of), nullptr);
}

TEST(ObjectList, EditingOperations) {
  keyed a{1}, b{2}, c{3};
  object_list list;
  list.reserve(10);
  list.set(0, &a);
  EXPECT_EQ(list.count(), 1);
  list.append(&b);
  // a is already present, so only c is added.
  list.add_if_absent(&a);
  list.add_if_absent(&c);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(list.remove_at(1), &b);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(list.pop(), &c);
  EXPECT_EQ(list.pop(), &a);
  EXPECT_EQ(list.pop(), nullptr);

  list.clear();
  // Here clear leaves the count equal to the capacity of 10 with every slot null, so at(9) reads
  // nullptr.
  EXPECT_EQ(list.count(), list.capacity());
  EXPECT_EQ(list.at(9), nullptr);

  object_list other;
  for (keyed* k : {&a, &b, &c}) other.append(k);
  list.free();
  EXPECT_EQ(list.capacity(), 0);
  list.append_all(other);
  EXPECT_EQ(ids(list), (std::vector<int32_t>{1, 2, 3}));
}

TEST(ObjectList, AppendAllRestoresTheCountOnFailure) {
  keyed k{1};
  object_list big;
  for (int i = 0; i < 16000; ++i) big.append(&k);
  object_list list;
  for (int i = 0; i < 1000; ++i) list.append(&k);
  // 1000 plus 16000 entries exceeds the 16375 limit, so append_all raises 1202 and the count goes
  // back to 1000.
  EXPECT_EQ(failure_code([&] { list.append_all(big); }), 1202);
  EXPECT_EQ(list.count(), 1000);
}

TEST(HandleList, GrowsInStepsOfTwentyAndShrinksOnlyByTwentyOrMore) {
  handle_list list(4);
  // Each append copies 4 bytes from the pointer, so the loop variable's current value is stored;
  // 21 appends need 40 slots.
  for (int32_t i = 0; i < 21; ++i) list.append(&i);
  EXPECT_EQ(list.capacity(), 40);
  for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(list.value<int32_t>(i), i);

  struct row {
    int32_t count, ask, capacity;
  };
  const row rows[] = {
      {20, 25, 40},  // less than twenty below: kept
      {20, 20, 20},  // twenty below: shrinks
      {20, 45, 60},  // less than twenty above: grows by twenty
      {20, 70, 70},  // twenty or more above: exactly
      {30, 20, 40},  // below the count: nothing
  };
  // Every case starts at capacity 40. With count 20, ask 25 is 15 below and kept, 20 is 20 below
  // and shrinks, 45 is 5 above and becomes 60, and 70 is 30 above and is taken as is. Ask 20 under
  // count 30 changes nothing.
  for (const row& r : rows) {
    handle_list l(4);
    l.reserve(40);
    for (int32_t i = 0; i < r.count; ++i) l.append(&i);
    l.reserve(r.ask);
    EXPECT_EQ(l.capacity(), r.capacity) << r.ask;
    for (int32_t i = 0; i < r.count; ++i) EXPECT_EQ(l.value<int32_t>(i), i);
  }
}

TEST(HandleList, EditingOperations) {
  handle_list list(4);
  list.reserve(20);
  const int32_t v[] = {10, 11, 12};
  // Setting index 2 makes the count 3; slots 0 and 1 are filled afterwards.
  list.set(2, &v[2]);
  EXPECT_EQ(list.count(), 3);
  list.set(0, &v[0]);
  list.set(1, &v[1]);
  list.remove_at(0);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.value<int32_t>(0), 11);
  int32_t out = 0;
  EXPECT_TRUE(list.pop(&out));
  EXPECT_EQ(out, 12);
  list.clear();
  EXPECT_EQ(list.capacity(), 20);
  EXPECT_FALSE(list.pop(&out));
  list.free();
  EXPECT_EQ(list.capacity(), 0);
}

TEST(HandleList, HandlesKeepTheOriginalElementLimit) {
  handle_list handles(sizeof(void*), 4);
  EXPECT_EQ(failure_code([&] { handles.reserve(16375); }), 0);
  EXPECT_EQ(failure_code([&] { handles.reserve(16376 + 20); }), 1202);
  handle_list doubles(8);
  // With 8-byte elements the limit is lower: 8188 already fails.
  EXPECT_EQ(failure_code([&] { doubles.reserve(8188); }), 1202);
}

TEST(HandleList, SortsAndFindsPairs) {
  handle_list pairs(4);
  for (int32_t v : {5, 2, 1, 9, 2, 3}) pairs.append(&v);
  // Each pair is put smaller first, then pairs are ordered by first and then second:
  // (5,2),(1,9),(2,3) become (1,9),(2,3),(2,5).
  pairs.sort_pairs();
  std::vector<int32_t> sorted;
  for (int32_t i = 0; i < pairs.count(); ++i) sorted.push_back(pairs.value<int32_t>(i));
  EXPECT_EQ(sorted, (std::vector<int32_t>{1, 9, 2, 3, 2, 5}));
  EXPECT_TRUE(pairs.find_pair(1, 9));
  EXPECT_TRUE(pairs.find_pair(2, 3));
  EXPECT_TRUE(pairs.find_pair(2, 5));
  // Lookup does not swap its arguments, so (5,2) is not found though it was appended that way.
  EXPECT_FALSE(pairs.find_pair(5, 2));
  EXPECT_FALSE(pairs.find_pair(2, 4));
  EXPECT_FALSE(pairs.find_pair(0, 0));
  EXPECT_FALSE(pairs.find_pair(9, 9));
  handle_list empty(4);
  EXPECT_FALSE(empty.find_pair(1, 2));
}
