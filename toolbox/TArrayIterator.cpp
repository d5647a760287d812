/*
 * Keeps an iterator's range valid against its array. Construction clamps the range and registers
 * the iterator as a watcher, array changes shift the range, and Detach or the destructor
 * unregister it. Throughout, -1 marks an empty range or a finished walk.
 */
#include "TArrayIterator.h"

#include <algorithm>

TArrayIterator::TArrayIterator(TElementArray* collection, int32_t first, int32_t last, bool forward)
    : fCollection(collection) {
  fRange.forward = forward;
  if (collection == nullptr) return;
  SetRange(first, last);
  collection->AddWatcher(this);
}

TArrayIterator::TArrayIterator(TElementArray* collection, bool forward)
    : TArrayIterator(collection, 1, collection != nullptr ? collection->GetSize() : -1, forward) {}

TArrayIterator::~TArrayIterator() { Detach(); }

void TArrayIterator::SetRange(int32_t first, int32_t last) {
  // Example: for size 5, first 0 and last 9 give first 1 and last 5. An empty array gives last 0
  // and first 1, so both become -1.
  fRange.last = std::clamp(last, -1, fCollection->GetSize());
  fRange.first = std::min(std::max(first, 1), fRange.last + 1);
  if (fRange.last < fRange.first) fRange.first = fRange.last = -1;
  Reset();
}

void TArrayIterator::Reset() { fRange.current = fRange.forward ? fRange.first : fRange.last; }

void TArrayIterator::Advance() {
  int32_t& current = fRange.current;
  if (current == -1) return;
  if (fRange.forward) current = current < fRange.last ? current + 1 : -1;
  else current = current > fRange.first ? current - 1 : -1;
}

void TArrayIterator::Detach() {
  TElementArray* collection = fCollection;
  if (collection == nullptr) return;
  // The field is cleared before RemoveWatcher, because that call can destroy an array whose free
  // is pending.
  fCollection = nullptr;
  collection->RemoveWatcher(this);
}
