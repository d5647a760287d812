#pragma once
// Finding resources in loaded libraries, in the Windows manner, and the
// resource store that searches an ordered list of libraries and hands back
// private copies.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "module.h"

namespace platform {

// `type` is a type name ("STRD", the four characters of a code followed by a
// NUL) or MAKEINTRESOURCE of a standard kind; `name` is a name or
// MAKEINTRESOURCE of a number. Names compare without regard to case, types exactly.
// A null module searches the program's own resources.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResource(HMODULE module, LPCSTR name, uint32_t standardType);
// By the full number, which MAKEINTRESOURCE cannot carry beyond 16 bits
// (string ids take up to 31).
HRSRC FindResourceNumber(HMODULE module, uint32_t number, LPCSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);
// Copies string resource `id` (up to 31 bits) into buffer (cut to size - 1, NUL-terminated);
// answers its length, 0 when there is none.
int LoadString(HMODULE module, UINT id, LPSTR buffer, int size);

using ResourceBytes = std::vector<uint8_t>;

// A resource type: a four-character code or other type name, or a standard kind.
struct ResourceType {
  std::string name;
  uint32_t standard = 0;
  static ResourceType Code(std::string code) { return {std::move(code), 0}; }
  static ResourceType Standard(uint32_t kind) { return {"", kind}; }
  LPCSTR AsTypeName() const { return standard ? MAKEINTRESOURCE(standard) : name.c_str(); }
};

// The libraries searched, in order. A null entry stands for a library that
// did not load and searches the program's own resources in its place.
class ResourceStore {
 public:
  void SetLibraries(std::vector<HMODULE> libraries) { libraries_ = std::move(libraries); }
  const std::vector<HMODULE>& Libraries() const { return libraries_; }

  // A copy of the first matching resource; nothing when no library holds it.
  std::optional<ResourceBytes> Find(const ResourceType& type, uint32_t number) const;
  std::optional<ResourceBytes> Find(const ResourceType& type, const std::string& name) const;
  // The module that holds the resource first, or nothing.
  std::optional<HMODULE> Holder(const ResourceType& type, LPCSTR name) const;

 private:
  using Finder = std::function<HRSRC(HMODULE)>;
  std::optional<HMODULE> Holder(const Finder& find) const;
  std::optional<ResourceBytes> Copy(const Finder& find) const;
  std::vector<HMODULE> libraries_;
};

}  // namespace platform
