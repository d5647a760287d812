/*
 * Maps a few POSIX file calls onto File Manager-style results, turning errno into Macintosh error
 * numbers, and keeps the program directory that SetProgramDirectory cuts from a path.
 */
#include "FSSpecRecord.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string gProgramDirectory;

// Macintosh numbers for the causes a file call can fail with.
int16_t FileError(int cause) {
  switch (cause) {
    case EBADF: return -51;
    case EACCES: case EPERM: return -46;
    case ENOENT: case ENOTDIR: return -43;
    case EBUSY: case ETXTBSY: return -47;
    case EROFS: return -44;
    // Any cause not listed is reported as -36.
    default: return -36;
  }
}

}  // namespace

bool FSSpecEqual(const FSSpecRecord& a, const FSSpecRecord& b) {
  return std::strcmp(a.name.Text(), b.name.Text()) == 0 && a.volume == b.volume && a.directory == b.directory;
}

bool FSSpecEqualLong(const FSSpecLongRecord& a, const FSSpecLongRecord& b) {
  return FSSpecEqual(a, b) && std::strcmp(a.fullPath.Text(), b.fullPath.Text()) == 0;
}

int16_t FSRead(int16_t file, int32_t* count, void* buffer) {
  // A count of zero or less reads nothing and succeeds with a count of 0.
  const ssize_t got = *count > 0 ? ::read(file, buffer, static_cast<size_t>(*count)) : 0;
  if (got < 0) {
    *count = -1;
    return FileError(errno);
  }
  *count = static_cast<int32_t>(got);
  return 0;
}

int16_t FSClose(int16_t file) { return ::close(file) == 0 ? 0 : FileError(errno); }

// Only the name is passed to remove; the volume and directory are ignored.
int16_t FSDelete(const FSSpecRecord& spec) { return std::remove(spec.name.Text()) == 0 ? 0 : FileError(errno); }

void SetProgramDirectory(char* path) {
  // The caller's buffer is cut just after the last separator, or after the last ':' when there is
  // none, so "/a/b/prog" keeps "/a/b/"; with neither, the directory becomes empty.
  char* cut = const_cast<char*>(LastSeparator(path));
  if (cut == nullptr) cut = std::strrchr(path, ':');
  if (cut != nullptr) cut[1] = '\0';
  else path[0] = '\0';
  gProgramDirectory = path;
}

int16_t GetProgramDirectory(char* buffer, int16_t* length) {
  const auto full = static_cast<int16_t>(gProgramDirectory.size() > 32767 ? 32767 : gProgramDirectory.size());
  if (buffer != nullptr && *length > 0) {
    // At most *length bytes are copied, with no terminator. The full length comes back both in
    // *length and as the result, so a null buffer can be used to learn the size first.
    std::memcpy(buffer, gProgramDirectory.data(), static_cast<size_t>(std::min(*length, full)));
  }
  *length = full;
  return full;
}
