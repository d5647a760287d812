// A sorted object list ordered by each element's 32-bit key compared as an
// unsigned number; look-ups by key are binary searches.
#pragma once

#include <cstdint>

#include "TObjectList.h"

class TKeyedObjectList : public TSortedObjectList {
public:
  using KeyOfFunction = uint32_t (*)(const TObject* element);

  void IKeyedObjectList(KeyOfFunction keyOf);
  int Compare(const TObject* a, const TObject* b) const override;
  // The element with that key, or null; index gets its place or the place
  // where such an element would go.
  TObject* FindKey(uint32_t key, int32_t* index = nullptr);

private:
  KeyOfFunction fKeyOf = nullptr;
};
