#include "resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool Matches(const ResourceView& v, LPCSTR name, LPCSTR type) {
  bool typeMatches = IS_INTRESOURCE(type)
                         ? v.typeNumber == reinterpret_cast<uintptr_t>(type)
                         : v.typeNumber == 0 && v.typeName == std::string_view(type);
  if (!typeMatches) return false;
  return IS_INTRESOURCE(name) ? v.name.empty() && v.number == reinterpret_cast<uintptr_t>(name)
                              : !v.name.empty() && SameName(v.name, name);
}

HMODULE Searched(HMODULE module) { return module ? module : GetModuleHandle(nullptr); }

}  // namespace

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  for (const Resource& r : Searched(module)->resources)
    if (Matches(r.view, name, type)) return &r;
  return nullptr;
}

HRSRC FindResource(HMODULE module, LPCSTR name, uint32_t standardType) {
  return FindResource(module, name, MAKEINTRESOURCE(standardType));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

const void* LockResource(HGLOBAL loaded) {
  return loaded ? static_cast<const Resource*>(loaded)->view.data.data() : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(resource->view.data.size()) : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadString(HMODULE module, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  HRSRC r = FindResource(module, MAKEINTRESOURCE(id), RT_STRING);
  if (!r) return 0;
  size_t n = std::min(r->view.data.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, r->view.data.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

std::optional<HMODULE> ResourceStore::Holder(const ResourceType& type, LPCSTR name) const {
  for (HMODULE m : libraries_)
    if (FindResource(m, name, type.AsTypeName())) return Searched(m);
  return std::nullopt;
}

std::optional<ResourceBytes> ResourceStore::Copy(const ResourceType& type, LPCSTR name) const {
  auto holder = Holder(type, name);
  if (!holder) return std::nullopt;
  HRSRC r = FindResource(*holder, name, type.AsTypeName());
  auto bytes = static_cast<const uint8_t*>(LockResource(LoadResource(*holder, r)));
  return ResourceBytes(bytes, bytes + SizeofResource(*holder, r));
}

std::optional<ResourceBytes> ResourceStore::Find(const ResourceType& type, uint16_t number) const {
  return Copy(type, MAKEINTRESOURCE(number));
}

std::optional<ResourceBytes> ResourceStore::Find(const ResourceType& type, const std::string& name) const {
  return Copy(type, name.c_str());
}

}  // namespace platform
