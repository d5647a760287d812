// What the tagged object format fixes beside the records themselves: the
// header, the file types and what each says about the rest of the stream,
// the number formats, and the characters stored in the Macintosh set.
#pragma once

#include <cstdint>
#include <string>

#include "PString.h"
#include "TFourCC.h"

inline constexpr uint32_t kStreamMagic = FourCC("FzzX");
inline constexpr uint32_t kBlankCode = FourCC("    ");
inline constexpr const char* kFullFileType = "QL3X";
inline constexpr const char* kPlainFileType = "3";
inline constexpr const char* kFileType25 = "KN25";
inline constexpr const char* kHeaderVersion = "Version 2.5";
inline constexpr const char* kHeaderNumberFormat = "IE64";
inline constexpr const char* kHeaderSystem = "MSWindows";
inline constexpr int kEmptyHeaderStrings = 4;
inline constexpr int kIgnoredHeaderStrings = 5;  // strings 3 to 7

// The end of an object and, in full mode, of the stream.
inline constexpr int16_t kEndTag = -1;
// The tag a stream tag outside the 16-bit range reads as; no class handles it.
inline constexpr int16_t kUnknownTag = 4999;

// The format errors of the binary and the text forms.
inline constexpr int16_t kBinaryFormatError = -25002;
inline constexpr int16_t kTextFormatError = -25001;

// Number formats of a stream's doubles, by their bits.
inline constexpr int16_t kFormat32 = 32, kFormat64 = 64, kFormat80 = 80, kFormat96 = 96;

// What a file type makes of the rest of the stream. The older format's
// streams hold singles; 0 leaves the number format to the reader's maker.
struct FileTypeInfo {
  int16_t version = 5;
  bool lengths = false;
  bool fullMode = false;
  int16_t numberFormat = 0;
};
// The entry of the type; false for an unknown or empty type, which keeps
// the version and carries neither lengths nor header strings.
bool LookupFileType(const Str255& type, FileTypeInfo& info);
// The header's name of a number format, or 0 for a name that is none.
int16_t NumberFormatOfName(const Str255& name);
int32_t NumberFormatBytes(int16_t bits);
// The double of the bytes of a number in the format, least significant byte
// first. 96-bit numbers are an 80-bit extended value widened by two unused
// bytes between the mantissa and the sign and exponent.
double NumberFromBytes(const unsigned char* bytes, int16_t bits);

// Five characters are stored in the Macintosh set. Each pair is swapped in
// both directions, so every byte comes back as it was written; the stream
// bytes the older writers produced read as they always did.
void SwapMacCharacters(unsigned char* text, int32_t length);

// The number of marked terms of an expression text, which its record stores:
// its "}" and "#" characters.
int32_t CountTermMarkers(const std::string& text);
