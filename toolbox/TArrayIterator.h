// Iterators over a range of an element array. They live in their owner's
// frame, watch the array and have their indices fixed up when it changes
// under them.
#pragma once

#include <cstdint>

#include "TCollection.h"

class TIteratorBase {
public:
  virtual bool More() const { return false; }
  virtual void Reset() {}
  virtual void Advance() {}
  virtual ~TIteratorBase() = default;
};

class TArrayIterator : public TIteratorBase, private TArrayWatcher {
public:
  TArrayIterator(TElementArray* collection, int32_t first, int32_t last, bool forward = true);
  // The whole array (an empty range for a null one).
  explicit TArrayIterator(TElementArray* collection, bool forward = true);
  ~TArrayIterator() override;

  bool More() const override { return fRange.current != -1; }
  void Reset() override;
  void Advance() override;
  void Detach();

  int32_t Current() const { return fRange.current; }
  int32_t First() const { return fRange.first; }
  int32_t Last() const { return fRange.last; }

private:
  void SetRange(int32_t first, int32_t last);
  void ElementsInserted(int32_t index, int32_t n) override { fRange.AfterInsert(index, n); }
  void ElementsDeleted(int32_t index, int32_t n) override { fRange.AfterDelete(index, n); }
  void ArrayGone() override { fCollection = nullptr; }

  IndexRange fRange{-1, -1, -1, true};
  TElementArray* fCollection = nullptr;
};
