#include "TArrayIterator.h"

#include <algorithm>

#include "TCollection.h"
#include "TObjectList.h"

TArrayIterator::TArrayIterator(TElementArray* collection, int32_t first, int32_t last, bool forward)
    : fCollection(collection), fForward(forward) {
  if (collection == nullptr) return;
  SetRange(first, last);
  collection->Attach(this);
}

TArrayIterator::TArrayIterator(TElementArray* collection, bool forward)
    : TArrayIterator(collection, 1, collection != nullptr ? collection->GetSize() : -1, forward) {}

TArrayIterator::~TArrayIterator() { Detach(); }

void TArrayIterator::SetRange(int32_t first, int32_t last) {
  fLast = std::clamp(last, -1, fCollection->GetSize());
  fFirst = std::min(std::max(first, 1), fLast + 1);
  if (fLast < fFirst) fFirst = fLast = -1;
  fCurrent = fForward ? fFirst : fLast;
}

void TArrayIterator::Reset() { fCurrent = fForward ? fFirst : fLast; }

void TArrayIterator::Advance() {
  if (fCurrent == -1) return;
  if (fForward) fCurrent = fCurrent < fLast ? fCurrent + 1 : -1;
  else fCurrent = fCurrent > fFirst ? fCurrent - 1 : -1;
}

void TArrayIterator::Detach() {
  TElementArray* collection = fCollection;
  if (collection == nullptr) return;
  fCollection = nullptr;
  collection->Detach(this);
  if (collection->fFreePending && !collection->InUse()) collection->Free();
}

TObjectListIterator::TObjectListIterator(TObjectList* list, bool forward) : TArrayIterator(list, forward), fList(list) {}

TObjectListIterator::TObjectListIterator(TObjectList* list, int32_t first, int32_t last, bool forward)
    : TArrayIterator(list, first, last, forward), fList(list) {}

TObject* TObjectListIterator::CurrentItem() const {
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
