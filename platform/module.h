#pragma once
// Shared libraries loaded by name from the program's own directory, their
// functions by name, their compiled resources, and the program's own path.
#include <string>
#include <vector>

#include "resource_image.h"
#include "windef.h"

namespace platform {

// Error codes answered by GetLastError, with their Windows numbers.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

DWORD GetLastError();
void SetLastError(DWORD code);
// The text of the last failure of this layer (the cause beside the code).
const std::string& LastErrorText();

struct Resource {
  HMODULE module;
  ResourceView view;
};

// A loaded library: its dl handle (null for the program itself) and its resources.
struct Module {
  std::string path;
  void* dl = nullptr;
  int references = 1;
  std::vector<uint8_t> imageCopy;  // only for the program module's own image
  std::vector<Resource> resources;
};

using FARPROC = void (*)();

// Loads lib<name>.so from the program directory: "knerr", "KNERR", "knerr.dll"
// and "libknerr.so" all name libknerr.so. A name with a path in it is refused
// (ERROR_INVALID_NAME): libraries never come from anywhere else. A library
// whose compiled resources are malformed is refused with ERROR_BAD_FORMAT.
HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The program itself for a null name; it holds no resources unless given an image.
HMODULE GetModuleHandle(LPCSTR name);
void SetProgramResourceImage(std::vector<uint8_t> image);
// The full path of a module's file (the program's for null); answers its length.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

// The directory of the program's own file, with its trailing '/'.
const std::string& ProgramDirectory();
// The file name a library name maps to ("KNERR.dll" -> "libknerr.so"), or ""
// when the name is refused.
std::string LibraryFileName(const std::string& name);

}  // namespace platform
