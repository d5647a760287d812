/*
 * Holds the tables and helpers behind the tagged object format's header. A file type name is
 * looked up to get its version, whether records carry lengths, full mode and a fixed number
 * format. A header number format name is mapped to its bit count, and stored doubles are decoded
 * from bytes in that format. The remaining helpers swap the Macintosh characters in both
 * directions and count the term markers of an expression text.
 */
#include "TaggedFormat.h"

#include <cstring>

#include "Numerics.h"

namespace {

struct FileTypeEntry {
  const char* name;
  FileTypeInfo info;
};

// Each entry gives version, lengths and full mode; only the two older-format entries fix the
// number format to singles, and the rest leave it at 0.
constexpr FileTypeEntry kFileTypes[] = {
    {"QL3X", {5, true, true}}, {"QL30", {5, true, false}}, {"3", {5, true, false}}, {"KN25", {1, false, false, kFormat32}},
    {"KN25S", {2, false, false, kFormat32}}, {"1", {4, false, false}},  {"S", {6, false, false}},
};

struct CharacterPair {
  unsigned char memory, stream;
};
constexpr CharacterPair kMacCharacters[] = {{0xB0, 0xA1}, {0xC5, 0x81}, {0xF8, 0xBF}, {0xD8, 0xAF}, {0xB4, 0xD5}};

}  // namespace

// The first entry whose name equals the type wins; on no match info is left exactly as the caller
// passed it.
bool LookupFileType(const Str255& type, FileTypeInfo& info) {
  for (const FileTypeEntry& entry : kFileTypes) {
    if (PStringEqualsCString(type.AsStringPtr(), entry.name)) {
      info = entry.info;
      return true;
    }
  }
  return false;
}

int16_t NumberFormatOfName(const Str255& name) {
  const char* names[] = {"IE32", "IE64", "IE80", "IE96"};
  const int16_t formats[] = {kFormat32, kFormat64, kFormat80, kFormat96};
  for (int i = 0; i < 4; ++i)
    if (PStringEqualsCString(name.AsStringPtr(), names[i])) return formats[i];
  return 0;
}

// Whole bytes of a format: 64 gives 8, 80 gives 10 and 96 gives 12.
int32_t NumberFormatBytes(int16_t bits) { return bits / 8; }

double NumberFromBytes(const unsigned char* bytes, int16_t bits) {
  switch (bits) {
    case kFormat32: {
      float single;
      std::memcpy(&single, bytes, 4);
      return single;
    }
    case kFormat80:
      return Extended80ToDouble(bytes);
    // A 96-bit number occupies 12 bytes: bytes 0 to 7 are copied as the mantissa, bytes 8 and 9
    // are skipped, and bytes 10 and 11 become the last two bytes of the 10-byte extended value.
    case kFormat96: {
      unsigned char extended[10];
      std::memcpy(extended, bytes, 8);       // the mantissa
      std::memcpy(extended + 8, bytes + 10, 2);  // sign and exponent
      return Extended80ToDouble(extended);
    }
    // Format 64, and any bit count not matched above, is read as an 8-byte double.
    default: {
      double value;
      std::memcpy(&value, bytes, 8);
      return value;
    }
  }
}

void SwapMacCharacters(unsigned char* text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    // The break after a match ends the scan for that byte, so a byte swapped by one pair is not
    // swapped back by a later test.
    for (const CharacterPair& pair : kMacCharacters) {
      if (text[i] == pair.memory) {
        text[i] = pair.stream;
        break;
      }
      if (text[i] == pair.stream) {
        text[i] = pair.memory;
        break;
      }
    }
  }
}

int32_t CountTermMarkers(const std::string& text) {
  int32_t n = 0;
  // Each closing brace and each hash mark adds one, so "{a}#{b}" counts 3.
  for (char c : text) n += c == '}' || c == '#';
  return n;
}
