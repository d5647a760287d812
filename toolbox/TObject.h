// The root of the program's own classes and the class-id chain: every class
// answers its own 16-bit id and its ancestors' through two virtual operations.
#pragma once

#include <cstdint>
#include <cstdlib>

class TObject;
bool ClassDescendsFrom(int16_t a, int16_t b);

// Declares a class's id and its links in the class-id chain to Base.
#define ZN_CLASS_ID(Base, Id)                                                   \
 public:                                                                        \
  static constexpr int16_t kClassId = (Id);                                     \
  bool IsMemberClass(int16_t id) const override {                               \
    return id == kClassId || Base::IsMemberClass(id);                           \
  }                                                                             \
  int16_t GetAncestorClassId(int16_t level) const override {                    \
    return level == 0 ? kClassId : Base::GetAncestorClassId(static_cast<int16_t>(level - 1)); \
  }

class TObject {
public:
  static constexpr int16_t kClassId = 257;

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  virtual bool IsMemberClass(int16_t id) const { return id == kClassId; }
  virtual int16_t GetAncestorClassId(int16_t level) const { return level == 0 ? kClassId : 0; }
  // Deletes the object; collections defer it while they are being iterated.
  virtual void Free() { delete this; }
  int16_t GetClassId() const { return GetAncestorClassId(0); }
  bool DescendsFrom(int16_t id) const { return ClassDescendsFrom(GetClassId(), id); }
  TObject* IObject() { return this; }
};

inline bool IsMemberOfClass(const TObject* object, int16_t id) { return object != nullptr && object->IsMemberClass(id); }

inline void FreeIfObject(TObject* object) { delete object; }
inline void FreeIfObjectAlt(TObject* object) { delete object; }

// The program's new and delete.
inline void* OperatorNew(size_t size) { return ::operator new(size); }
inline void OperatorDelete(void* pointer) { ::operator delete(pointer); }
