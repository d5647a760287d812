/*
 * Growing, shrinking and freeing of the handle-backed pointer list.
 */
#include "TGeomList.h"

#include <cstring>

#include "ZNException.h"

TGeomList::TGeomList() : fItems(NewHandle(0)) {}

TGeomList::~TGeomList() { DisposeHandle(fItems); }

void TGeomList::SetLastIndex(int32_t n) {
  // Room for n + 1 pointers, so n = -1 empties it; on failure fLastIndex stays unchanged.
  SetHandleSize(fItems, static_cast<int32_t>((n + 1) * sizeof(TGeomObject*)));
  FailMemError();
  fLastIndex = n;
}

void TGeomList::InsertAt(int32_t i, TGeomObject* item) {
  SetLastIndex(fLastIndex + 1);
  // Shifts after growing, as resizing may move the block; fLastIndex - i counts the old items from
  // i on.
  std::memmove(ItemPtr(i + 1), ItemPtr(i), (fLastIndex - i) * sizeof(TGeomObject*));
  *ItemPtr(i) = item;
}

void TGeomList::RemoveAt(int32_t i) {
  std::memmove(ItemPtr(i), ItemPtr(i + 1), (fLastIndex - i) * sizeof(TGeomObject*));
  SetLastIndex(fLastIndex - 1);
}

void TGeomList::DeleteAt(int32_t i) {
  delete At(i);
  RemoveAt(i);
}

void TGeomList::FreeAll() {
  for (int32_t i = 0; i < Count(); ++i) delete At(i);
  SetLastIndex(-1);
}
