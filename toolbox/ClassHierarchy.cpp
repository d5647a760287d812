#include "ClassHierarchy.h"

#include <cstring>

#include "ByteFields.h"
#include "GetResource.h"
#include "TFourCC.h"
#include "ZNException.h"

namespace {

Handle gHierarchy = nullptr;

// The number of complete pairs, never more than the resource holds.
int32_t PairCount() {
  if (gHierarchy == nullptr) return 0;
  const int32_t size = GetHandleSize(gHierarchy);
  if (size < 2) return 0;
  const int32_t stated = NativeAt<int16_t>(*gHierarchy) + 1;
  const int32_t present = (size - 2) / 4;
  return stated < 0 ? 0 : stated < present ? stated : present;
}

// Finds the first pair of the class; answers whether there is one.
bool FindParent(int16_t classId, int16_t* parent) {
  const int32_t pairs = PairCount();
  for (int32_t i = 0; i < pairs; ++i) {
    const char* pair = *gHierarchy + 2 + 4 * i;
    if (NativeAt<int16_t>(pair) == classId) {
      *parent = NativeAt<int16_t>(pair + 2);
      return true;
    }
  }
  return false;
}

}  // namespace

void InstallClassHierarchy(Handle table) {
  if (gHierarchy != nullptr) ReleaseResource(gHierarchy);
  gHierarchy = table;
}

void LoadClassHierarchy() {
  Handle table = GetResource(FourCC("HIER"), 10);
  FailNILResource(table);
  InstallClassHierarchy(table);
}

void FreeClassHierarchy() { InstallClassHierarchy(nullptr); }

bool ClassDescendsFrom(int16_t a, int16_t b) {
  // A walk longer than the table has pairs is a cycle: it ends with false.
  for (int32_t steps = PairCount(); a != b && a != 0; --steps) {
    if (steps < 0 || !FindParent(a, &a)) return false;
  }
  return a == b;
}

int16_t ParentClassOf(int16_t classId) {
  int16_t parent = 0;
  return FindParent(classId, &parent) ? parent : 0;
}

int16_t CommonAncestorClass(int16_t a, int16_t b) {
  for (int32_t steps = PairCount(); b != 0 && steps >= 0; --steps) {
    if (ClassDescendsFrom(a, b)) return b;
    b = ParentClassOf(b);
  }
  return 0;
}

int16_t MoreSpecificClass(int16_t a, int16_t b) { return ClassDescendsFrom(a, b) ? a : b; }
