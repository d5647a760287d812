/*
 * Object lists keep pointers in the element array under 1-based indices. At answers null outside
 * 1..size. Loops pass a small Call record as user data to captureless lambdas run by EachIndex.
 * Searching, a shell sort and binary search build on this. The sorted list keeps its order by
 * inserting at the index that BinarySearch finds with Compare.
 */
#include "TObjectList.h"


// Each element holds the pointer value itself.
void TObjectList::IObjectList() { IElementArray(10, static_cast<int16_t>(sizeof(TObject*))); }

TObject* TObjectList::At(int32_t index) const {
  // An index out of range answers null instead of failing, so First and Last on an empty list
  // answer null.
  if (index < 1 || index > GetSize()) return nullptr;
  TObject* object;
  GetElementsAt(index, &object, 1);
  return object;
}

void TObjectList::AtPut(int32_t index, TObject* object) { ReplaceElementsAt(index, &object, 1); }

void TObjectList::InsertBefore(int32_t index, TObject* object) {
  InsertElementsBefore(index, &object, 1);
  // Only insertion calls ListChanged; AtPut and deletions do not.
  ListChanged();
}

TObject* TObjectList::PopLast() {
  TObject* last = Last();
  // On an empty list nothing is deleted and null is answered.
  if (!IsEmpty()) AtDelete(GetSize());
  return last;
}

void TObjectList::Delete(TObject* object) {
  if (object == nullptr) return;
  const int32_t index = GetIndexOf(object);
  // Only the first occurrence is removed.
  if (index != -1) AtDelete(index);
}

void TObjectList::FreeAll() {
  // Objects are deleted directly rather than through Free, and then the slots are cleared.
  EachDo([](TObject* object) { FreeIfObject(object); });
  DeleteAll();
}

void TObjectList::FreeAllAndFree() {
  FreeAll();
  Free();
}

// The search is linear; a null or absent object gives -1.
int32_t TObjectList::GetIndexOf(const TObject* object) const {
  if (object == nullptr) return -1;
  for (int32_t i = 1; i <= GetSize(); ++i) {
    if (At(i) == object) return i;
  }
  return -1;
}

int32_t TObjectList::IndexOfByIterator(const TObject* object) {
  if (object == nullptr) return -1;
  TObjectListIterator it(this);
  for (TObject* o = it.FirstItem(); it.More(); o = it.NextItem()) {
    if (o == object) return it.Current();
  }
  return -1;
}

void TObjectList::Each(ObjectFunction function, void* data) {
  struct Call {
    TObjectList* list;
    ObjectFunction function;
    void* data;
  } call{this, function, data};
  // Each always walks forward, and answering 0 lets EachIndex continue.
  EachIndex([](int32_t i, void* d) {
    auto* c = static_cast<Call*>(d);
    c->function(c->list->At(i), c->data);
    return 0;
  }, &call, true);
}

TObject* TObjectList::SearchFrom(TestFunction function, void* data, bool forward, int32_t* index) {
  struct Call {
    TObjectList* list;
    TestFunction function;
    void* data;
    TObject* found;
  } call{this, function, data, nullptr};
  // Answering 1 stops at the first match, and EachIndex answers its index. With no match, found
  // stays null and index gets -1.
  const int32_t hit = EachIndex([](int32_t i, void* d) {
    auto* c = static_cast<Call*>(d);
    TObject* object = c->list->At(i);
    if (!c->function(object, c->data)) return 0;
    c->found = object;
    return 1;
  }, &call, forward);
  if (index != nullptr) *index = call.found != nullptr ? hit : -1;
  return call.found;
}

void TObjectList::SortBy(OrderFunction function, void* data) {
  const int32_t count = GetSize();
  // The gaps come from h = 3h+1 starting at 4, each pass using h/3. For count 10, h grows 4→13 and
  // the passes use gaps 4 and 1. A count below 4 gets a single pass with gap 1.
  int32_t h = 4;
  while (h <= count) h = 3 * h + 1;
  do {
    const int32_t gap = h / 3;
    h = gap;
    for (int32_t i = gap + 1; i <= count; ++i) {
      TObject* p = At(i);
      int32_t c = i;
      // Only a positive order moves an element, so ties stay put; the sort as a whole does not
      // keep equal elements in order.
      while (c > gap && function(At(c - gap), p, data) > 0) {
        AtPut(c, At(c - gap));
        c -= gap;
      }
      AtPut(c, p);
    }
  } while (h > 1);
  ListChanged();
}

TObject* TObjectList::BinarySearch(KeyFunction function, void* data, int32_t* index) {
  const int32_t count = GetSize();
  if (count == 0) {
    if (index != nullptr) *index = 1;
    return nullptr;
  }
  // A negative d sends the search left and a positive d sends it right.
  int32_t low = 1, high = count, mid = 1, d = 0;
  // A loop record keeps the search's indices right if the function changes the list.
  LoopRecord loop;
  loop.last = count;
  RegisterLoop(&loop);
  do {
    mid = (low + high) / 2;
    d = function(At(mid), data);
    if (d < 0) high = mid - 1;
    else low = mid + 1;
  } while (d != 0 && high >= low);
  UnregisterLoop(&loop);
  TObject* found = d == 0 ? At(mid) : nullptr;
  // For keys 10, 20, 30 and key 25, mid goes 2 then 3 and ends at 3, the insertion point before
  // 30.
  const int32_t at = d == 0 ? mid : d > 0 ? mid + 1 : mid;
  // The answer is 0 unless the index lies in 1..size+1.
  if (index != nullptr) *index = at >= 1 && at <= GetSize() + 1 ? at : 0;
  return found;
}

TObjectList* NewEmptyObjectList() {
  auto* list = new TObjectList;
  list->IObjectList();
  return list;
}

// A null list is ignored.
TObjectList* FreeObjectList(TObjectList* list) {
  if (list != nullptr) list->FreeAllAndFree();
  return nullptr;
}

int TSortedObjectList::Compare(const TObject* a, const TObject* b) const {
  // Objects are ordered by address.
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

struct SortedKey {
  const TSortedObjectList* list;
  const TObject* key;
};

int CompareKeyWith(TObject* element, void* data) {
  auto* k = static_cast<SortedKey*>(data);
  // The key comes first, matching the sign convention of BinarySearch.
  return k->list->Compare(k->key, element);
}

}  // namespace

// A found index may belong to a different object that compares equal to this one.
int32_t TSortedObjectList::IndexOf(const TObject* object) const {
  SortedKey key{this, object};
  int32_t index = 0;
  const bool found = const_cast<TSortedObjectList*>(this)->BinarySearch(CompareKeyWith, &key, &index) != nullptr;
  return found ? index : -1;
}

void TSortedObjectList::Insert(TObject* object) {
  SortedKey key{this, object};
  // On a tie the new object goes before the matching element.
  int32_t index = 1;
  BinarySearch(CompareKeyWith, &key, &index);
  InsertBefore(index, object);
}

TObject* TSortedObjectList::Search(KeyFunction function, void* data) {
  ListChanged();
  return BinarySearch(function, data, nullptr);
}

void TSortedObjectList::Sort() {
  // The list itself is the data, so that the virtual Compare is reached.
  SortBy([](TObject* a, TObject* b, void* d) { return static_cast<TSortedObjectList*>(d)->Compare(a, b); }, this);
  ListChanged();
}

TObjectListIterator::TObjectListIterator(TObjectList* list, bool forward) : TArrayIterator(list, forward), fList(list) {}

TObjectListIterator::TObjectListIterator(TObjectList* list, int32_t first, int32_t last, bool forward)
    : TArrayIterator(list, first, last, forward), fList(list) {}

TObject* TObjectListIterator::CurrentItem() const {
  // Null once the iterator is exhausted.
  return More() && fList != nullptr ? fList->At(Current()) : nullptr;
}

TObject* TObjectListIterator::FirstItem() {
  Reset();
  return CurrentItem();
}

TObject* TObjectListIterator::NextItem() {
  Advance();
  return CurrentItem();
}
