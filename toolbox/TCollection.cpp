/*
 * Implements element arrays over a raw block whose slots are the element size rounded up to a
 * power of two. Insertions and deletions move the tail with memmove, then fix up every running
 * EachIndex loop (kept in a list, newest first) and every watcher (kept in a ring). Free on an
 * array still in use only empties it and marks it pending. The last loop end or RemoveWatcher then
 * destroys it through FreeIfPendingAndUnused.
 */
#include "TCollection.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Handle.h"
#include "ZNException.h"

// New loops go at the newest end, and next points toward older loops.
void TCollection::RegisterLoop(LoopRecord* loop) {
  loop->next = fNewestLoop;
  loop->previous = nullptr;
  if (fNewestLoop != nullptr) fNewestLoop->previous = loop;
  fNewestLoop = loop;
  if (fOldestLoop == nullptr) fOldestLoop = loop;
}

void TCollection::UnregisterLoop(LoopRecord* loop) {
  if (loop->previous != nullptr) loop->previous->next = loop->next;
  else fNewestLoop = loop->next;
  if (loop->next != nullptr) loop->next->previous = loop->previous;
  else fOldestLoop = loop->previous;
}

TElementArray::~TElementArray() {
  // Loops still running see an empty array; iterators are cut loose.
  if (HasLoops()) {
    // This is set before DeleteElements so that the call does not resize the block, which is
    // disposed below.
    fFreePending = true;
    DeleteElements(1, fCount);
  }
  while (fWatchers != nullptr) {
    TArrayWatcher* watcher = fWatchers;
    Unlink(watcher);
    // The watcher is unlinked first, so ArrayGone finds it already out of the ring.
    watcher->ArrayGone();
  }
  DisposePtr(fBlock);
}

void TElementArray::IElementArray(int32_t initialCapacity, int16_t elementSize) {
  if (elementSize < 1) Failure(-32768, 0);
  fElementSize = elementSize;
  fShift = 0;
  while ((1 << fShift) < elementSize) ++fShift;
  try {
    SetArraySize(std::max(initialCapacity, -1));
  } catch (ZNException*) {
    // When allocation fails, the half-built array is freed before the exception travels on.
    Free();
    throw;
  }
}

void TElementArray::Free() {
  if (!InUse()) {
    delete this;
    return;
  }
  fFreePending = true;
  DeleteElements(1, fCount);
  DisposePtr(fBlock);
  fBlock = nullptr;
  fCapacity = 0;
}

void TElementArray::SetArraySize(int32_t n) {
  // Capacity is kept while it covers n with less than one chunk to spare; otherwise it becomes the
  // next multiple of fChunk above n. For example, with chunk 6, n 7 gives 12 and n 13 gives 18.
  if (fCapacity >= n && fCapacity - n < fChunk) return;
  const int32_t capacity = (std::max(n, 0) / fChunk + 1) * fChunk;
  if (capacity == fCapacity) return;
  // At least 4 bytes are requested, so an empty array still owns a block.
  const size_t bytes = std::max<size_t>(static_cast<size_t>(capacity) << fShift, 4);
  if (bytes > INT32_MAX) Failure(-108, 0);
  char* block = SetPtrSize(fBlock, static_cast<int32_t>(bytes));
  FailNIL(block);
  fBlock = block;
  fCapacity = capacity;
}

char* TElementArray::ComputeAddress(int32_t index) const {
  // Index 1 sits at offset 0, and index i at (i − 1) slots.
  return fBlock + (static_cast<std::ptrdiff_t>(index - 1) << fShift);
}

void TElementArray::InsertElementsBefore(int32_t index, const void* source, int32_t n) {
  if (n <= 0) return;
  index = std::clamp(index, 1, fCount + 1);
  // The block grows before the tail moves, so both memmove and memcpy stay inside it.
  SetArraySize(fCount + n);
  const size_t slot = size_t{1} << fShift;
  // The tail from index to fCount moves up by n slots; for index fCount + 1, nothing moves.
  std::memmove(ComputeAddress(index + n), ComputeAddress(index), static_cast<size_t>(fCount - index + 1) * slot);
  std::memcpy(ComputeAddress(index), source, static_cast<size_t>(n) * slot);
  fCount += n;
  FixUpAfterInsert(index, n);
}

void TElementArray::ReplaceElementsAt(int32_t index, const void* source, int32_t n) {
  if (index < 1 || n <= 0) return;
  // This never grows the array: n is cut to the elements from index onward.
  n = std::min(n, fCount - index + 1);
  if (n > 0) std::memcpy(ComputeAddress(index), source, static_cast<size_t>(n) << fShift);
}

void TElementArray::DeleteElements(int32_t index, int32_t n) {
  if (index < 1 || index > fCount) return;
  // Example: with 5 elements, deleting 3 from index 4 removes only elements 4 and 5.
  n = std::min(n, fCount - index + 1);
  if (n <= 0) return;
  const size_t slot = size_t{1} << fShift;
  std::memmove(ComputeAddress(index), ComputeAddress(index + n), static_cast<size_t>(fCount - index - n + 1) * slot);
  // An array being freed keeps its block, which Free or the destructor disposes.
  if (!fFreePending) SetArraySize(fCount - n);
  fCount -= n;
  FixUpAfterDelete(index, n);
}

void TElementArray::GetElementsAt(int32_t index, void* destination, int32_t n) const {
  if (n < 1 || index < 1) return;
  n = std::min(n, fCount - index + 1);
  if (n < 1) return;
  // Only the last element's own bytes are copied, so the destination needs (n − 1) slots plus one
  // element: size 6 and n 2 copy 8 + 6 = 14 bytes.
  std::memcpy(destination, ComputeAddress(index), (static_cast<size_t>(n - 1) << fShift) + static_cast<size_t>(fElementSize));
}

int32_t TElementArray::EachIndex(IndexFunction function, void* data, bool forward) {
  if (fCount == 0) return -1;
  LoopRecord loop;
  loop.first = 1;
  loop.last = fCount;
  loop.current = forward ? 1 : fCount;
  loop.forward = forward;
  RegisterLoop(&loop);
  // Ends the loop also when the function raises; the array freed inside the
  // loop is destroyed once its last loop ends.
  struct LoopEnd {
    TElementArray* array;
    LoopRecord* loop;
    ~LoopEnd() {
      array->UnregisterLoop(loop);
      array->FreeIfPendingAndUnused();
    }
  };
  int32_t answer;
  {
    LoopEnd end{this, &loop};
    while (forward ? loop.current <= loop.last : loop.current >= loop.first) {
      if (function(loop.current, data) != 0) break;
      loop.current += forward ? 1 : -1;
    }
    // A forward loop without a hit ends at fCount + 1 and answers -1; a backward loop ends at 0
    // and answers 0.
    answer = loop.current < 0 || loop.current > fCount ? -1 : loop.current;
  }
  return answer;
}

void IndexRange::AfterInsert(int32_t index, int32_t n) {
  if (first >= index) first += n;
  // Inserted elements are visited only when they land on the side the loop has not yet reached; an
  // insertion at the current index counts as behind the loop in both directions.
  if (forward ? current >= index : current > index) current += n;
  if (last >= index) last += n;
}

void IndexRange::AfterDelete(int32_t index, int32_t n) {
  if (first > index) first = std::max(first - n, index);
  if (last >= index) last = std::max(last - n, index - 1);
  // Example: a forward loop at 5, with indices 3..6 deleted, moves to 2, so its next step reaches
  // 3, the old element 7. A backward loop moves to 3 and steps on to 2.
  if (forward && current >= index) current = std::max(current - n, index - 1);
  if (!forward && current > index) current = std::max(current - n, index);
}

void TElementArray::FixUpAfterInsert(int32_t index, int32_t n) {
  // Loops are fixed up newest first, and then each watcher in the ring once, starting at its head.
  for (LoopRecord* loop = fNewestLoop; loop != nullptr; loop = loop->next) loop->AfterInsert(index, n);
  TArrayWatcher* watcher = fWatchers;
  if (watcher == nullptr) return;
  do {
    watcher->ElementsInserted(index, n);
    watcher = watcher->fNext;
  } while (watcher != fWatchers);
}

void TElementArray::FixUpAfterDelete(int32_t index, int32_t n) {
  for (LoopRecord* loop = fNewestLoop; loop != nullptr; loop = loop->next) loop->AfterDelete(index, n);
  TArrayWatcher* watcher = fWatchers;
  if (watcher == nullptr) return;
  do {
    watcher->ElementsDeleted(index, n);
    watcher = watcher->fNext;
  } while (watcher != fWatchers);
}

void TElementArray::AddWatcher(TArrayWatcher* watcher) {
  if (fWatchers == nullptr) {
    // A first watcher forms a ring of one.
    watcher->fNext = watcher->fPrevious = watcher;
  } else {
    watcher->fPrevious = fWatchers;
    watcher->fNext = fWatchers->fNext;
    fWatchers->fNext->fPrevious = watcher;
    fWatchers->fNext = watcher;
  }
  // The new watcher, linked after the old head, becomes the head.
  fWatchers = watcher;
}

void TElementArray::RemoveWatcher(TArrayWatcher* watcher) {
  Unlink(watcher);
  // This can destroy the array, so callers must not use it afterwards.
  FreeIfPendingAndUnused();
}

void TElementArray::Unlink(TArrayWatcher* watcher) {
  if (watcher->fNext == watcher) {
    fWatchers = nullptr;
  } else {
    watcher->fPrevious->fNext = watcher->fNext;
    watcher->fNext->fPrevious = watcher->fPrevious;
    if (fWatchers == watcher) fWatchers = watcher->fNext;
  }
  // A removed watcher is left as a ring of itself, the same state it had before AddWatcher.
  watcher->fNext = watcher->fPrevious = watcher;
}

void TElementArray::FreeIfPendingAndUnused() {
  if (fFreePending && !InUse()) Free();
}

void CopyElementArray(const TElementArray& source, TElementArray& destination) {
  const int32_t common = std::min(source.GetSize(), destination.GetSize());
  // Example: a source of 5 and a destination of 3 replace 3 elements and insert 2 at index 4. A
  // source of 2 and a destination of 4 replace 2 elements and delete indices 3 and 4.
  if (common > 0) destination.ReplaceElementsAt(1, source.ComputeAddress(1), common);
  if (destination.GetSize() > source.GetSize()) {
    destination.DeleteElements(source.GetSize() + 1, destination.GetSize() - source.GetSize());
  } else if (source.GetSize() > common) {
    destination.InsertElementsBefore(common + 1, source.ComputeAddress(common + 1), source.GetSize() - common);
  }
}
