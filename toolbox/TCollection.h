// Growable arrays of fixed-size elements with 1-based indices whose running
// loops and watchers (live iterators) are fixed up on every insertion and deletion. An
// array freed while it is being iterated is emptied at once and destroyed
// when the last loop or iterator ends.
#pragma once

#include <cstdint>

#include "TObject.h"

// The indices a loop or an iterator runs over, moved when elements are
// inserted or deleted so that it neither skips nor revisits an element.
struct IndexRange {
  int32_t first = 1;
  int32_t current = 1;
  int32_t last = 0;
  bool forward = true;

  void AfterInsert(int32_t index, int32_t n);
  // Indices inside the deleted range move to its edge, so that a loop whose
  // current element went with several others neither revisits earlier
  // elements nor visits indices outside the array.
  void AfterDelete(int32_t index, int32_t n);
};

// A running loop of EachIndex, kept in the looping function's frame.
struct LoopRecord : IndexRange {
  LoopRecord* next = nullptr;      // towards older loops
  LoopRecord* previous = nullptr;  // towards newer loops
};

// What an element array tells the objects that keep indices into it (its
// iterators), which it holds in a ring from AddWatcher to RemoveWatcher.
class TArrayWatcher {
public:
  virtual void ElementsInserted(int32_t index, int32_t n) = 0;
  virtual void ElementsDeleted(int32_t index, int32_t n) = 0;
  // The array is being destroyed; the watcher has left its ring already.
  virtual void ArrayGone() = 0;

protected:
  TArrayWatcher() = default;
  TArrayWatcher(const TArrayWatcher&) = delete;
  TArrayWatcher& operator=(const TArrayWatcher&) = delete;
  ~TArrayWatcher() = default;

private:
  friend class TElementArray;
  TArrayWatcher* fPrevious = this;
  TArrayWatcher* fNext = this;
};

class TCollection : public TObject {
  ZN_CLASS_ID(TObject, 320)

protected:
  void RegisterLoop(LoopRecord* loop);
  void UnregisterLoop(LoopRecord* loop);
  bool HasLoops() const { return fNewestLoop != nullptr; }

  LoopRecord* fOldestLoop = nullptr;
  LoopRecord* fNewestLoop = nullptr;
};

class TElementArray : public TCollection {
  ZN_CLASS_ID(TCollection, 321)

public:
  using IndexFunction = int (*)(int32_t index, void* data);

  TElementArray() = default;
  ~TElementArray() override;
  void IElementArray(int32_t initialCapacity, int16_t elementSize);

  int32_t GetSize() const { return fCount; }
  bool IsEmpty() const { return fCount == 0; }
  int32_t Capacity() const { return fCapacity; }
  int16_t ElementSize() const { return fElementSize; }

  void Free() override;
  virtual void SetArraySize(int32_t n);
  virtual void InsertElementsBefore(int32_t index, const void* source, int32_t n);
  virtual void ReplaceElementsAt(int32_t index, const void* source, int32_t n);
  virtual void DeleteElements(int32_t index, int32_t n);
  virtual void GetElementsAt(int32_t index, void* destination, int32_t n) const;
  virtual char* ComputeAddress(int32_t index) const;

  // Calls function(index, data) over the indices until it answers non-zero;
  // answers that index, or -1 (forward) or 0 (backward) without a hit.
  int32_t EachIndex(IndexFunction function, void* data, bool forward);
  template <class F>
  int32_t EachIndexDo(F&& f, bool forward = true) {
    return EachIndex([](int32_t i, void* d) { return (*static_cast<F*>(d))(i); }, &f, forward);
  }

  void AddWatcher(TArrayWatcher* watcher);
  // An array freed while watched is destroyed when its last loop or watcher leaves.
  void RemoveWatcher(TArrayWatcher* watcher);

private:
  void FixUpAfterInsert(int32_t index, int32_t n);
  void FixUpAfterDelete(int32_t index, int32_t n);
  void Unlink(TArrayWatcher* watcher);
  void FreeIfPendingAndUnused();
  bool InUse() const { return HasLoops() || fWatchers != nullptr; }

  char* fBlock = nullptr;
  TArrayWatcher* fWatchers = nullptr;  // the ring's head
  int32_t fCount = 0;
  int16_t fElementSize = 1;
  int16_t fShift = 0;
  int32_t fChunk = 6;
  int32_t fCapacity = 0;
  bool fFreePending = false;
};

// Makes the destination hold the source's elements.
void CopyElementArray(const TElementArray& source, TElementArray& destination);
