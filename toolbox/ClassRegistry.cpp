/*
 * Keeps the registered classes in a binary tree keyed by code, with larger codes down the larger
 * branch. Build then walks the tree larger branch first into a vector, so the vector runs by
 * descending code, frees the tree and works out the search depth. Find runs a binary search over
 * that vector with power-of-two steps. Registering after Build is ignored until Free resets
 * everything, and lookups by class id scan the vector in order.
 */
#include "ClassRegistry.h"

#include <cstring>

#include "TObject.h"

struct ClassRegistry::Node {
  ClassTableEntry entry;
  Node* larger = nullptr;
  Node* smaller = nullptr;
};

ClassRegistry::ClassRegistry() = default;

ClassRegistry::~ClassRegistry() { Free(); }

void ClassRegistry::Register(ConstStringPtr name, uint32_t code, int16_t classId, ObjectFactory factory, int32_t size) {
  // The code arrays bound the registry; later registrations are ignored.
  if (factory == nullptr || fCount >= kMaxRegisteredClasses || fBuilt) return;
  Node** place = &fRoot;
  while (*place != nullptr) {
    const uint32_t here = (*place)->entry.code;
    if (here == code) return;  // the first registration of a code wins
    place = here < code ? &(*place)->larger : &(*place)->smaller;
  }
  auto* node = new Node;
  // The name is a length-prefixed string, so "\3abc" becomes a 4-byte C string "abc" with a
  // terminator.
  node->entry.name.reset(new char[name[0] + 1u]);
  std::memcpy(node->entry.name.get(), name + 1, name[0]);
  node->entry.name[name[0]] = '\0';
  node->entry.code = code;
  node->entry.factory = factory;
  node->entry.size = size;
  node->entry.classId = classId;
  *place = node;
  ++fCount;
}

void ClassRegistry::Collect(Node* node) {
  if (node == nullptr) return;
  // Taking the larger branch first is what puts the vector in descending code order.
  Collect(node->larger);
  // Each entry is moved out, so the tree nodes hold empty names when FreeTree deletes them just
  // after.
  fTable.push_back(std::move(node->entry));
  Collect(node->smaller);
}

void ClassRegistry::FreeTree(Node* node) {
  if (node == nullptr) return;
  FreeTree(node->larger);
  FreeTree(node->smaller);
  delete node;
}

void ClassRegistry::Build() {
  if (fBuilt) return;
  fBuilt = true;
  fTable.reserve(static_cast<size_t>(fCount));
  Collect(fRoot);
  FreeTree(fRoot);
  fRoot = nullptr;
  fDepth = -1;
  // fDepth becomes floor(log2(fCount)): for 5 entries n runs 5, 2, 1 and the depth goes from -1 to
  // 2; with no entries it stays -1 and Find answers null.
  for (int n = fCount; n > 0; n /= 2) ++fDepth;
  // Both code arrays start out mapping each registered code to itself.
  for (size_t i = 0; i < fTable.size(); ++i) fFoundCodes[i] = fMadeCodes[i] = fTable[i].code;
}

void ClassRegistry::Free() {
  FreeTree(fRoot);
  fRoot = nullptr;
  fTable.clear();
  fBuilt = false;
  fCount = 0;
  fDepth = -1;
  std::memset(fFoundCodes, 0, sizeof fFoundCodes);
  std::memset(fMadeCodes, 0, sizeof fMadeCodes);
}

const ClassTableEntry* ClassRegistry::Find(uint32_t code) const {
  if (fDepth < 0) return nullptr;
  const auto size = static_cast<int32_t>(fTable.size());
  // The search starts at index 2^depth − 1 (3 for 5 entries) and halves its step each round.
  // Indexes past the end count as "too far" and move the search down.
  int32_t i = (1 << fDepth) - 1;
  // The table is ordered by descending code: a smaller code at i means the
  // sought one lies at a lower index.
  for (int32_t step = fDepth > 0 ? 1 << (fDepth - 1) : 0; step > 0; step /= 2) {
    if (i >= size || fTable[static_cast<size_t>(i)].code < code) {
      i -= step;
    } else if (fTable[static_cast<size_t>(i)].code == code) {
      return &fTable[static_cast<size_t>(i)];
    } else {
      i += step;
    }
  }
  // This final check covers the index left after the last step, including depth 0, where the loop
  // never runs and index 0 is tested alone.
  return i >= 0 && i < size && fTable[static_cast<size_t>(i)].code == code ? &fTable[static_cast<size_t>(i)] : nullptr;
}

int16_t ClassRegistry::ClassIdOf(uint32_t code) const {
  const ClassTableEntry* entry = Find(code);
  return entry != nullptr ? entry->classId : -1;
}

uint32_t ClassRegistry::CodeOfClassId(int16_t classId) const {
  for (const ClassTableEntry& entry : fTable) {
    if (entry.classId == classId) return entry.code;
  }
  // All ones means that no entry has the class id; when several entries share an id, the first in
  // descending code order wins.
  return 0xFFFFFFFFu;
}

ClassRegistry& TheClassRegistry() {
  static ClassRegistry registry;
  return registry;
}

void RegisterObjectClass(ConstStringPtr name, uint32_t code, int16_t classId, ObjectFactory factory, int32_t size) {
  TheClassRegistry().Register(name, code, classId, factory, size);
}

void BuildClassTable() { TheClassRegistry().Build(); }

void FreeClassTable() { TheClassRegistry().Free(); }

TObject* NewObjectByFourCC(uint32_t code) {
  const ClassTableEntry* entry = TheClassRegistry().Find(code);
  // This answers null for an unknown code, and for every code before Build, since the depth is
  // still -1 then.
  return entry != nullptr ? entry->factory() : nullptr;
}

int16_t ClassIdOfFourCC(uint32_t code) { return TheClassRegistry().ClassIdOf(code); }

uint32_t FourCCOfObject(const TObject* object) {
  // A null object and class id 0 both count as unregistered.
  if (object == nullptr || object->GetClassId() == 0) return 0xFFFFFFFFu;
  return TheClassRegistry().CodeOfClassId(object->GetClassId());
}
