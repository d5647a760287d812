// Four-character codes: 32-bit values whose bytes, in memory order, are the
// characters in reading order ('FzzX' is the bytes F, z, z, X). Compared as
// unsigned numbers the fourth character weighs most.
#pragma once

#include <cstdint>
#include <cstring>

#include "PString.h"

using OSType = uint32_t;

inline uint32_t StrToFourCC(const char* text) {
  uint32_t code = 0;
  std::memcpy(&code, text, 4);
  return code;
}
inline OSType StrToOSType(const char* text) { return StrToFourCC(text); }
constexpr OSType OSTypeValue(OSType code) { return code; }

// A code from a literal, usable in constant expressions: FourCC("FzzX").
constexpr uint32_t FourCC(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

class TFourCC {
public:
  TFourCC() = default;
  explicit TFourCC(uint32_t code) : fCode(code) {}

  void SetFromString(const char* text) {
    char bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && text[i] != '\0'; ++i) bytes[i] = text[i];
    std::memcpy(&fCode, bytes, 4);
  }
  void SetLong(uint32_t code) { fCode = code; }
  void Copy(const TFourCC& other) { fCode = other.fCode; }
  void ToPString(Str255& destination) const { destination = Str255::FromFourCC(fCode); }
  uint32_t Value() const { return fCode; }
  bool operator!=(const TFourCC& other) const { return fCode != other.fCode; }
  bool operator==(const TFourCC& other) const { return fCode == other.fCode; }

private:
  uint32_t fCode = 0;
};

// Reverses the first n bytes of the buffer in place and answers the buffer.
inline void* ReverseBytes(void* buffer, int16_t n) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
  return buffer;
}
