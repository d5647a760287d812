#include "GetResource.h"

#include <algorithm>
#include <cstring>

#include "TFourCC.h"
#include "platform/menu.h"
#include "platform/resource.h"

using platform::HMODULE;

namespace {

HMODULE gLibraries[3] = {nullptr, nullptr, nullptr};

// The modules searched: the three libraries, then the program itself. A
// library that did not load is null and searches the program in its place.
HMODULE SearchedModule(int i) { return i < 3 ? gLibraries[i] : nullptr; }
constexpr int kSearchedModules = 4;

// A resource's bytes in place, checked against its size by the readers.
struct ResourceBytes {
  const unsigned char* data;
  int32_t size;
};

int16_t ReadBigShort(const unsigned char* p) { return static_cast<int16_t>(p[0] << 8 | p[1]); }

// The string-table fallback of GetStringListItem; answers whether one was found.
// String ids take 31 bits (the world's menu titles are 271828 and 314159).
bool LoadStringResource(int32_t id, Str255& destination) {
  if (id < 0) return false;
  char text[256];
  for (int i = 0; i < kSearchedModules; ++i) {
    if (platform::LoadString(SearchedModule(i), static_cast<platform::UINT>(id), text, sizeof text) > 0) {
      destination.AssignCString(text);
      return true;
    }
  }
  return false;
}

// Finds string item of a 'STRD' list; answers false for an item beyond the
// list's count or beyond its data.
bool StringListItem(ResourceBytes list, int16_t item, Str255& destination) {
  if (list.size < 2) return false;
  const int32_t count = static_cast<uint16_t>(ReadBigShort(list.data));
  if (item > count) return false;
  int32_t at = 2;
  for (int32_t i = 1; i < item; ++i) {
    if (at >= list.size) return false;
    at += 1 + list.data[at];
  }
  if (at >= list.size || at + 1 + list.data[at] > list.size) return false;
  int length = list.data[at];
  while (length > 0 && list.data[at + length] == 0) --length;  // drop trailing NULs
  pstr::SetText(destination.AsStringPtr(), 255, reinterpret_cast<const char*>(list.data + at + 1),
                static_cast<size_t>(length));
  return true;
}

}  // namespace

void SetResourceLibrary1(HMODULE library) { gLibraries[0] = library; }
void SetResourceLibrary2(HMODULE library) { gLibraries[1] = library; }
void SetResourceLibrary3(HMODULE library) { gLibraries[2] = library; }
HMODULE GetResourceLibrary1() { return gLibraries[0]; }
HMODULE GetResourceLibrary2() { return gLibraries[1]; }
HMODULE GetResourceLibrary3() { return gLibraries[2]; }

Handle GetResource(uint32_t type, int16_t number) {
  char typeName[5];
  std::memcpy(typeName, &type, 4);
  typeName[4] = '\0';
  const platform::LPCSTR name = platform::MAKEINTRESOURCE(static_cast<uint16_t>(number));
  for (int i = 0; i < kSearchedModules; ++i) {
    const HMODULE module = SearchedModule(i);
    platform::HRSRC found = platform::FindResource(module, name, typeName);
    if (found == nullptr) continue;
    platform::HGLOBAL loaded = platform::LoadResource(module, found);
    const void* bytes = platform::LockResource(loaded);
    const auto size = static_cast<int32_t>(platform::SizeofResource(module, found));
    Handle copy = NewHandle(size);
    if (size > 0) std::memcpy(*copy, bytes, static_cast<size_t>(size));
    platform::FreeResource(loaded);
    return copy;
  }
  return nullptr;
}

bool GetCStringResource(uint32_t type, int16_t number, Str255& text) {
  text = Str255();
  Handle resource = GetResource(type, number);
  if (resource == nullptr) return false;
  const auto* bytes = reinterpret_cast<const char*>(*resource);
  pstr::SetText(text.AsStringPtr(), 255, bytes, strnlen(bytes, static_cast<size_t>(GetHandleSize(resource))));
  ReleaseResource(resource);
  return true;
}

void GetStringListItem(Str255& destination, int16_t list, int16_t item) {
  Handle resource = GetResource(FourCC("STRD"), list);
  if (resource != nullptr) {
    const bool found = StringListItem({reinterpret_cast<const unsigned char*>(*resource), GetHandleSize(resource)}, item,
                                      destination);
    ReleaseResource(resource);
    if (found) return;
  } else {
    destination = Str255();
  }
  LoadStringResource(static_cast<int32_t>(list) + item, destination);
}
