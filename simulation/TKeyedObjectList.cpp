/*
 * Sorts elements by the value the key function gives, compared with CompareLongs, and finds a key
 * by binary search: a local struct carries the searched key and the key function through the
 * search's data pointer.
 */
#include "TKeyedObjectList.h"

#include "DimensionCode.h"

void TKeyedObjectList::IKeyedObjectList(KeyOfFunction keyOf) {
  ISortedObjectList();
  fKeyOf = keyOf;
}

int TKeyedObjectList::Compare(const TObject* a, const TObject* b) const { return CompareLongs(fKeyOf(a), fKeyOf(b)); }

TObject* TKeyedObjectList::FindKey(uint32_t key, int32_t* index) {
  struct Search {
    KeyOfFunction keyOf;
    uint32_t key;
  } search{fKeyOf, key};
  return BinarySearch(
      [](TObject* element, void* data) {
        auto* s = static_cast<Search*>(data);
        return CompareLongs(s->key, s->keyOf(element));
      },
      &search, index);
}
