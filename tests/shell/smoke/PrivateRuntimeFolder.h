// A runtime folder of the process's own for the time it lives, so that the
// program's script server never meets the one of another program or test
// running at the same time (its socket lives in $XDG_RUNTIME_DIR).
#pragma once

#include <cstdlib>
#include <filesystem>

class PrivateRuntimeFolder {
public:
  PrivateRuntimeFolder() {
    if (mkdtemp(fPath)) setenv("XDG_RUNTIME_DIR", fPath, 1);
    else fPath[0] = '\0';
  }
  ~PrivateRuntimeFolder() {
    if (fPath[0]) std::filesystem::remove_all(fPath);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;
  bool Made() const { return fPath[0] != '\0'; }

private:
  char fPath[32] = "/tmp/kn-runtime-XXXXXX";
};
