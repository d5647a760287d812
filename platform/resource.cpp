/*
 * Looks resources up in a module's resource list, using the program's own list when the module is
 * null, and implements the Windows resource calls over that list. A resource handle is a pointer
 * to a Resource entry: LoadResource hands it back unchanged and LockResource points at its bytes
 * in place. ResourceStore builds on FindResource and FindResourceNumber, trying its libraries in
 * order through a finder callback and copying the bytes of the first hit.
 */
#include "resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {
namespace {

// Compares after upper-casing each byte. The unsigned char cast keeps toupper defined for bytes
// above 127, and only single-byte case folding takes place.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// An integer type matches by number alone, while a named type needs typeNumber 0 and an exact
// name.
bool TypeMatches(const ResourceView& v, LPCSTR type) {
  return IS_INTRESOURCE(type) ? v.typeNumber == reinterpret_cast<uintptr_t>(type)
                              : v.typeNumber == 0 && v.typeName == std::string_view(type);
}

HMODULE Searched(HMODULE module) { return module ? module : GetModuleHandle(nullptr); }

}  // namespace

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  if (IS_INTRESOURCE(name))
    return FindResourceNumber(module, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)), type);
  // Numbered entries have empty names and are skipped, so a named search never matches them.
  for (const Resource& r : Searched(module)->resources)
    if (TypeMatches(r.view, type) && !r.view.name.empty() && SameName(r.view.name, name)) return &r;
  return nullptr;
}

HRSRC FindResource(HMODULE module, LPCSTR name, uint32_t standardType) {
  return FindResource(module, name, MAKEINTRESOURCE(standardType));
}

HRSRC FindResourceNumber(HMODULE module, uint32_t number, LPCSTR type) {
  if (!type) return nullptr;
  for (const Resource& r : Searched(module)->resources)
    if (TypeMatches(r.view, type) && r.view.name.empty() && r.view.number == number) return &r;
  return nullptr;
}

// Nothing is loaded, because the found entry already points at its bytes, so the handle doubles as
// the loaded handle.
HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL loaded) {
  return loaded ? static_cast<const Resource*>(loaded)->view.data.data() : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(resource->view.data.size()) : 0;
}

// There is nothing to release, since LoadResource allocates nothing.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HMODULE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Clearing the buffer first means every failure below still leaves an empty string in it.
  buffer[0] = '\0';
  HRSRC r = FindResourceNumber(module, id, MAKEINTRESOURCE(RT_STRING));
  if (!r) return 0;
  // Copies at most size - 1 bytes to leave room for the NUL. For example, a 10-byte string into a
  // buffer of 5 copies 4 bytes and answers 4.
  size_t n = std::min(r->view.data.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, r->view.data.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::optional<HMODULE> ResourceStore::Holder(const ResourceType& type, LPCSTR name) const {
  return Holder([&](HMODULE m) { return FindResource(m, name, type.AsTypeName()); });
}

std::optional<HMODULE> ResourceStore::Holder(const Finder& find) const {
  for (HMODULE m : libraries_)
    if (find(m)) return Searched(m);
  return std::nullopt;
}

std::optional<ResourceBytes> ResourceStore::Copy(const Finder& find) const {
  auto holder = Holder(find);
  if (!holder) return std::nullopt;
  // Runs the finder again on the holder to obtain the handle itself, because the search above only
  // tells which module holds it.
  HRSRC r = find(*holder);
  auto bytes = static_cast<const uint8_t*>(LockResource(LoadResource(*holder, r)));
  return ResourceBytes(bytes, bytes + SizeofResource(*holder, r));
}

std::optional<ResourceBytes> ResourceStore::Find(const ResourceType& type, uint32_t number) const {
  return Copy([&](HMODULE m) { return FindResourceNumber(m, number, type.AsTypeName()); });
}

std::optional<ResourceBytes> ResourceStore::Find(const ResourceType& type, const std::string& name) const {
  return Copy([&](HMODULE m) { return FindResource(m, name.c_str(), type.AsTypeName()); });
}

}  // namespace platform
