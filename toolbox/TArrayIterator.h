// Iterators over a range of an element array. They live in their owner's
// frame, join the array's iterator ring and have their indices fixed up when
// the array changes under them.
#pragma once

#include <cstdint>

class TElementArray;
class TObject;
class TObjectList;

class TIteratorBase {
public:
  virtual bool More() const { return false; }
  virtual void Reset() {}
  virtual void Advance() {}
  virtual ~TIteratorBase() = default;
};

class TArrayIterator : public TIteratorBase {
public:
  TArrayIterator(TElementArray* collection, int32_t first, int32_t last, bool forward = true);
  // The whole array (an empty range for a null one).
  explicit TArrayIterator(TElementArray* collection, bool forward = true);
  TArrayIterator(const TArrayIterator&) = delete;
  TArrayIterator& operator=(const TArrayIterator&) = delete;
  ~TArrayIterator() override;

  bool More() const override { return fCurrent != -1; }
  void Reset() override;
  void Advance() override;
  void Detach();

  int32_t Current() const { return fCurrent; }
  int32_t First() const { return fFirst; }
  int32_t Last() const { return fLast; }

private:
  friend class TElementArray;
  void SetRange(int32_t first, int32_t last);

  int32_t fCurrent = -1;
  int32_t fFirst = -1;
  int32_t fLast = -1;
  TElementArray* fCollection = nullptr;
  bool fForward = true;
  TArrayIterator* fPrevious = this;
  TArrayIterator* fNext = this;
};

class TObjectListIterator : public TArrayIterator {
public:
  explicit TObjectListIterator(TObjectList* list, bool forward = true);
  TObjectListIterator(TObjectList* list, int32_t first, int32_t last, bool forward = true);

  TObject* FirstItem();
  TObject* NextItem();
  TObject* CurrentItem() const;

private:
  TObjectList* fList;
};
