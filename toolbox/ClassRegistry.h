// The class registry: every class registers its name, four-character code,
// class id, factory and size at start-up; BuildClassTable then turns the
// registrations into a table ordered by descending code, searched to create
// objects from the codes that documents, templates and the clipboard store.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PString.h"

class TObject;

using ObjectFactory = TObject* (*)();

constexpr int kMaxRegisteredClasses = 192;

struct ClassTableEntry {
  std::unique_ptr<char[]> name;
  uint32_t code = 0;
  ObjectFactory factory = nullptr;
  int32_t size = 0;
  int16_t classId = -1;
};

class ClassRegistry {
public:
  ClassRegistry();
  ~ClassRegistry();
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  void Register(ConstStringPtr name, uint32_t code, int16_t classId, ObjectFactory factory, int32_t size);
  void Build();
  void Free();

  const ClassTableEntry* Find(uint32_t code) const;
  int16_t ClassIdOf(uint32_t code) const;
  uint32_t CodeOfClassId(int16_t classId) const;
  int16_t RegisteredCount() const { return fCount; }
  int16_t SearchDepth() const { return fDepth; }
  const std::vector<ClassTableEntry>& Table() const { return fTable; }

  // Codes as found in stored data, and the codes of the classes made for them.
  uint32_t fFoundCodes[kMaxRegisteredClasses] = {};
  uint32_t fMadeCodes[kMaxRegisteredClasses] = {};

private:
  struct Node;
  static void FreeTree(Node* node);
  void Collect(Node* node);

  Node* fRoot = nullptr;
  int16_t fCount = 0;
  std::vector<ClassTableEntry> fTable;
  bool fBuilt = false;
  int16_t fDepth = -1;
};

// The process-wide registry.
ClassRegistry& TheClassRegistry();

void RegisterObjectClass(ConstStringPtr name, uint32_t code, int16_t classId, ObjectFactory factory, int32_t size);
void BuildClassTable();
void FreeClassTable();
TObject* NewObjectByFourCC(uint32_t code);
int16_t ClassIdOfFourCC(uint32_t code);
uint32_t FourCCOfObject(const TObject* object);

// Registers class T with its factory; T must be default-constructible.
template <class T>
void RegisterClass(const char* name, uint32_t code) {
  RegisterObjectClass(Str255::FromCString(name).AsStringPtr(), code, T::kClassId, [] { return static_cast<TObject*>(new T); },
                      static_cast<int32_t>(sizeof(T)));
}
