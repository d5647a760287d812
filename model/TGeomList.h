// The solver's 0-based list of object pointers, kept in a memory handle. It
// frees its items only when told to (FreeAll, DeleteAt); subclasses override
// InsertAt and RemoveAt to renumber what they hold.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TGeomObject.h"

class TGeomList : public TGeomObject {
public:
  TGeomList();
  ~TGeomList() override;

  virtual void RemoveAt(int32_t i);
  virtual void InsertAt(int32_t i, TGeomObject* item);

  void SetLastIndex(int32_t n);
  void Append(TGeomObject* item) { InsertAt(fLastIndex + 1, item); }
  TGeomObject* At(int32_t i) const { return Items()[i]; }
  TGeomObject** ItemPtr(int32_t i) const { return Items() + i; }
  int32_t Count() const { return fLastIndex + 1; }
  void DeleteAt(int32_t i);
  void FreeAll();

private:
  TGeomObject** Items() const { return reinterpret_cast<TGeomObject**>(*fItems); }

  Handle fItems;
  int32_t fLastIndex = -1;
};

// A list whose items are all of one class.
template <class T>
class TGeomListOf : public TGeomList {
public:
  T* At(int32_t i) const { return static_cast<T*>(TGeomList::At(i)); }
};
