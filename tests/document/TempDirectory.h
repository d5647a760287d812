// A fresh directory under the system's temporary folder, removed with its files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PString.h"

class TempDirectory {
public:
  // mkdtemp makes a new directory by replacing the trailing XXXXXX in place in the pattern's
  // buffer, and fPath keeps that name.
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kn-document-XXXXXX").string();
    fPath = mkdtemp(pattern.data());
  }
  // Removes the directory together with every file a test left in it.
  ~TempDirectory() { std::filesystem::remove_all(fPath); }

  std::string File(const char* name) const { return (fPath / name).string(); }
  Str255 Name(const char* name) const { return Str255::FromCString(File(name).c_str()); }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& path, const std::string& bytes) {
    // Creates or truncates the file, then writes the bytes unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
  }

private:
  std::filesystem::path fPath;
};
