#pragma once
// Compiles the text sources of a resource library (.res files) into resource
// entries. The format is described in resources/README.md.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "resource_image.h"

namespace rescomp {

// A fault in a source, with the file and line it was found at.
struct CompileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ResCompiler {
 public:
  // Compiles one source; `path` names it in errors and anchors `file` paths.
  void CompileText(const std::string& text, const std::filesystem::path& path);
  void CompileFile(const std::filesystem::path& path);

  // Every resource compiled so far, ordered by type and number or name.
  std::vector<platform::ResourceEntry> Entries() const;
  // Every file read so far (the sources and the files they include).
  const std::vector<std::filesystem::path>& Inputs() const { return inputs_; }

 private:
  void Add(platform::ResourceEntry entry, const std::string& where);

  std::vector<platform::ResourceEntry> entries_;
  std::vector<std::filesystem::path> inputs_;
};

}  // namespace rescomp
