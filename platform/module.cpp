/*
 * Keeps a process-wide list of shared libraries loaded from the program's directory, each
 * reference-counted and closed when its count reaches zero. LoadLibrary turns the name into a file
 * name, then reuses the entry with the same path or dlopens a new library and reads any resource
 * image it exports. Failures set a thread-local code and text. The program itself is a separate
 * module with no dl handle.
 */
#include "module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <list>
#include <span>

namespace platform {
namespace {

// Per-thread: Fail sets both the code and the text, while SetLastError clears the text.
thread_local DWORD lastError = ERROR_SUCCESS;
thread_local std::string lastErrorText;

void Fail(DWORD code, std::string text) {
  lastError = code;
  lastErrorText = std::move(text);
}

std::list<Module>& LoadedModules() {
  // A list rather than a vector, because an HMODULE is a pointer into it and list elements keep
  // their address when other elements are added or erased.
  static std::list<Module> modules;
  return modules;
}

Module& ProgramModule() {
  // This module is not in LoadedModules, so FreeLibrary answers FALSE for it and it is never
  // closed.
  static Module program{.path = "", .dl = nullptr, .references = 1, .imageCopy = {}, .resources = {}};
  return program;
}

std::string ProgramPath() {
  std::array<char, 4096> buf{};
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads the resource image a library exports, when it exports one.
bool ReadModuleResources(Module& m, std::span<const uint8_t> image) {
  auto views = ReadResourceImage(image);
  if (!views) return false;
  m.resources.clear();
  for (const ResourceView& v : *views) m.resources.push_back({&m, v});
  return true;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) {
  lastError = code;
  lastErrorText.clear();
}
const std::string& LastErrorText() { return lastErrorText; }

const std::string& ProgramDirectory() {
  static const std::string dir = [] {
    std::string path = ProgramPath();
    // With no '/' in the path, rfind gives npos, npos + 1 wraps to 0, and the directory is empty.
    return path.substr(0, path.rfind('/') + 1);
  }();
  return dir;
}

std::string LibraryFileName(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
    return "";
  std::string base = name;
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  // Example: "LibKnerr.DLL" lowercases to "libknerr.dll", loses ".dll", then loses "lib", and
  // becomes "libknerr.so".
  for (const char* suffix : {".dll", ".so"})
    if (EndsWith(base, suffix)) base.resize(base.size() - std::strlen(suffix));
  if (base.rfind("lib", 0) == 0) base = base.substr(3);
  if (base.empty()) return "";
  return "lib" + base + ".so";
}

HMODULE LoadLibrary(LPCSTR name) {
  std::string file = name ? LibraryFileName(name) : "";
  if (file.empty()) {
    Fail(ERROR_INVALID_NAME, std::string("'") + (name ? name : "") + "' does not name a library");
    return nullptr;
  }
  std::string path = ProgramDirectory() + file;
  for (Module& m : LoadedModules())
    if (m.path == path) {
      ++m.references;
      return &m;
    }
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    // If the file exists, dlopen failed on its contents, so the code is bad format rather than not
    // found.
    Fail(access(path.c_str(), F_OK) == 0 ? ERROR_BAD_FORMAT : ERROR_MOD_NOT_FOUND, dlerror());
    return nullptr;
  }
  Module& m = LoadedModules().emplace_back();
  m.path = path;
  m.dl = dl;
  auto image = static_cast<const uint8_t*>(dlsym(dl, kResourceImageSymbol));
  auto size = static_cast<const unsigned*>(dlsym(dl, kResourceImageSizeSymbol));
  // The library needs both symbols or neither; it is refused if it exports only one, or if its
  // image does not parse.
  if ((image || size) && !(image && size && ReadModuleResources(m, {image, *size}))) {
    Fail(ERROR_BAD_FORMAT, file + ": its compiled resources are malformed");
    dlclose(dl);
    LoadedModules().pop_back();
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return &m;
}

BOOL FreeLibrary(HMODULE module) {
  auto& modules = LoadedModules();
  auto it = std::find_if(modules.begin(), modules.end(), [&](const Module& m) { return &m == module; });
  if (it == modules.end()) return FALSE;
  if (--it->references == 0) {
    dlclose(it->dl);
    modules.erase(it);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  void* dl = module ? module->dl : nullptr;
  void* p = dl && name ? dlsym(dl, name) : nullptr;
  if (!p) Fail(ERROR_PROC_NOT_FOUND, std::string("no function '") + (name ? name : "") + "'");
  return reinterpret_cast<FARPROC>(p);
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) return &ProgramModule();
  std::string path = ProgramDirectory() + LibraryFileName(name);
  for (Module& m : LoadedModules())
    if (m.path == path) return &m;
  return nullptr;
}

void SetProgramResourceImage(std::vector<uint8_t> image) {
  Module& m = ProgramModule();
  m.imageCopy = std::move(image);
  // The image is moved into the module first, so the span being read covers storage the module
  // keeps. On failure the old resources are cleared too, because ReadModuleResources returns
  // before clearing them.
  if (!ReadModuleResources(m, m.imageCopy)) {
    m.resources.clear();
    Fail(ERROR_BAD_FORMAT, "the program's compiled resources are malformed");
  }
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path = module && module != &ProgramModule() ? module->path : ProgramPath();
  if (!buffer || size == 0) return 0;
  // Copies at most size - 1 characters and always adds the terminator; the answer is the number
  // copied, not the full path length.
  DWORD n = std::min<DWORD>(static_cast<DWORD>(path.size()), size - 1);
  std::memcpy(buffer, path.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace platform
