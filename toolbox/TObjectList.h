// Lists of object pointers on the element array, their iterator and the sorted variant.
#pragma once

#include <cstdint>

#include "TArrayIterator.h"
#include "TCollection.h"

// An ordered list of object pointers with 1-based indices. It deletes its objects only through
// FreeAll.
class TObjectList : public TElementArray {
  ZN_CLASS_ID(TElementArray, 322)

public:
  using ObjectFunction = void (*)(TObject* object, void* data);
  using TestFunction = bool (*)(TObject* object, void* data);
  using OrderFunction = int (*)(TObject* a, TObject* b, void* data);
  using KeyFunction = int (*)(TObject* element, void* data);

  // Must run before use; NewEmptyObjectList calls it.
  void IObjectList();

  TObject* At(int32_t index) const;
  void AtPut(int32_t index, TObject* object);
  TObject* First() const { return At(1); }
  TObject* Last() const { return At(GetSize()); }

  void InsertBefore(int32_t index, TObject* object);
  void InsertFirst(TObject* object) { InsertBefore(1, object); }
  // Index size+1 appends.
  void InsertLast(TObject* object) { InsertBefore(GetSize() + 1, object); }
  void Append(TObject* object) { InsertLast(object); }
  // The sorted list overrides this to insert in order.
  virtual void Insert(TObject* object) { InsertLast(object); }

  void AtDelete(int32_t index) { DeleteElements(index, 1); }
  TObject* PopLast();
  void Delete(TObject* object);
  void Remove(TObject* object) { Delete(object); }
  // Removes the pointers without freeing their objects.
  void DeleteAll() { DeleteElements(1, GetSize()); }
  void FreeAll();
  void FreeAllAndFree();

  int32_t GetIndexOf(const TObject* object) const;
  virtual int32_t IndexOf(const TObject* object) const { return GetIndexOf(object); }
  virtual int32_t IndexOfByIterator(const TObject* object);
  // Contains uses the virtual IndexOf, so a sorted list answers by binary search.
  bool Contains(const TObject* object) const { return IndexOf(object) != -1; }

  void Each(ObjectFunction function, void* data);
  TObject* FirstThat(TestFunction function, void* data) { return SearchFrom(function, data, true, nullptr); }
  TObject* LastThat(TestFunction function, void* data) { return SearchFrom(function, data, false, nullptr); }
  // index receives -1 when nothing matches.
  TObject* SearchFrom(TestFunction function, void* data, bool forward, int32_t* index);
  void SortBy(OrderFunction function, void* data);
  // The list must be ordered as the function expects: 0 on a match, negative when the key lies
  // before the element, positive after it. index receives the match or the insertion point, from 1
  // to size+1.
  TObject* BinarySearch(KeyFunction function, void* data, int32_t* index);

  // Called after an insertion or a sort; it does nothing by default.
  virtual void ListChanged() {}
  void SetElementClass(const char*) {}

  // Lambda forms of the loops.
  template <class F>
  void EachDo(F&& f) {
    // The lambda's address is passed as data; it lives until the call returns.
    Each([](TObject* o, void* d) { (*static_cast<F*>(d))(o); }, &f);
  }
  template <class F>
  TObject* FirstThatDo(F&& f) {
    return FirstThat([](TObject* o, void* d) { return static_cast<bool>((*static_cast<F*>(d))(o)); }, &f);
  }
  template <class F>
  TObject* LastThatDo(F&& f) {
    return LastThat([](TObject* o, void* d) { return static_cast<bool>((*static_cast<F*>(d))(o)); }, &f);
  }
};

TObjectList* NewEmptyObjectList();
// Frees the list and its objects; answers null for assignment back.
TObjectList* FreeObjectList(TObjectList* list);

class TSortedObjectList : public TObjectList {
  ZN_CLASS_ID(TObjectList, 323)

public:
  void ISortedObjectList() { IObjectList(); }
  // Orders by address; subclasses order by their keys.
  virtual int Compare(const TObject* a, const TObject* b) const;
  int32_t IndexOf(const TObject* object) const override;
  void Insert(TObject* object) override;
  // The function follows BinarySearch's signs and answers null when there is no match.
  TObject* Search(KeyFunction function, void* data);
  void Sort();
  void ListChanged() override { TObjectList::ListChanged(); }
};

class TObjectListIterator : public TArrayIterator {
public:
  explicit TObjectListIterator(TObjectList* list, bool forward = true);
  TObjectListIterator(TObjectList* list, int32_t first, int32_t last, bool forward = true);

  TObject* FirstItem();
  TObject* NextItem();
  TObject* CurrentItem() const;

private:
  // The list whose items CurrentItem reads.
  TObjectList* fList;
};
