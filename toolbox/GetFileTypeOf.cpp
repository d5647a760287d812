/*
 * Works out a file's document type from its first bytes, or from its extension when it cannot be
 * opened. GetFileTypeOf resets the two old-format flags, then reads a four-byte code and, for the
 * program's own code, lets TypeOfProgramDocument read a big-endian version word at offset 4 and
 * what follows it. Reads go through ReadAt, which closes the file before raising on an error, so
 * the raise leaves no file open.
 */
#include "GetFileTypeOf.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ZNException.h"

uint32_t gDocumentFileType = FourCC("FzzX");
int16_t gOldFormatMarkerFlag = 0;
int16_t gOldDocumentFlag = 0;
int16_t gUntypedStreamFlag = 0;

namespace {

// Used only when the file cannot be opened; names are compared without regard to case, and any
// other extension counts as the old format.
uint32_t TypeFromExtension(const char* path) {
  const char* extension = FileExtension(path);
  if (strcasecmp(extension, "kmo") == 0) return FourCC("TEXT");
  if (strcasecmp(extension, "ql") == 0 || strcasecmp(extension, "kn") == 0) return FourCC("FzzX");
  return kOldDocumentFileType;
}

// Reads exactly count bytes at the offset; answers false when the file is
// shorter, raises on a read error.
bool ReadAt(std::FILE* file, long offset, void* buffer, size_t count) {
  if (std::fseek(file, offset, SEEK_SET) != 0) return false;
  const size_t got = std::fread(buffer, 1, count, file);
  if (std::ferror(file) != 0) {
    std::fclose(file);
    Failure(-36, 0);
  }
  return got == count;
}

bool ReadBigShort(std::FILE* file, long offset, uint16_t* value) {
  unsigned char bytes[2];
  if (!ReadAt(file, offset, bytes, 2)) return false;
  *value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  return true;
}

uint32_t TypeOfProgramDocument(std::FILE* file) {
  uint16_t v = 0;
  // A file too short to hold the word is taken as the program's document.
  if (!ReadBigShort(file, 4, &v) || v == 1) return FourCC("FzzX");
  if (v == 0) {
    uint16_t marker = 0;
    // The flags tell the document reader which old-format header it has: the marker word at offset
    // 72, or none.
    if (ReadBigShort(file, 72, &marker) && marker == 0xF613) {
      gOldFormatMarkerFlag = 1;
      return FourCC("FzzX");
    }
    gOldDocumentFlag = 1;
    return kOldDocumentFileType;
  }
  // A type string of v bytes follows; none longer than "KN25S" can match.
  char type[6] = {};
  // The zero-filled array keeps a NUL after up to 5 read bytes, so strcmp stops there; for example
  // v = 4 with the bytes "KN25" matches the second name.
  if (v > 5 || !ReadAt(file, 6, type, v)) return FourCC("FzzX");
  for (const char* old : {"15", "KN25", "KN25S"}) {
    if (std::strcmp(type, old) == 0) return kOldDocumentFileType;
  }
  return FourCC("FzzX");
}

}  // namespace

uint32_t GetFileTypeOf(const Str255& path) {
  // Reset on every call, so the flags only ever describe the file last asked about.
  gOldFormatMarkerFlag = 0;
  gOldDocumentFlag = 0;
  std::FILE* file = std::fopen(path.Text(), "rb");
  if (file == nullptr) return TypeFromExtension(path.Text());
  uint32_t code = 0;
  uint32_t type = 0;
  // A file shorter than four bytes, or with an unknown code, answers 0.
  if (ReadAt(file, 0, &code, 4)) {
    if (code == FourCC("FzzX")) type = TypeOfProgramDocument(file);
    else if (code == FourCC("KMOX")) type = FourCC("TEXT");
  }
  std::fclose(file);
  return type;
}
