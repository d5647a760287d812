/*
 * Treats a code as four bytes in memory order: bytes 0 and 1 are the two-character code, and bytes
 * 2 and 3 are the index word.
 */
#include "TAttrKey.h"

#include <cstring>

void TAttrKey::SetIndex(int16_t index, bool flag) {
  const auto word = static_cast<uint16_t>((index & 0x7FFF) | (flag ? 0x8000 : 0));
  std::memcpy(reinterpret_cast<char*>(&fCode) + 2, &word, 2);
}

CodeWord TAttrKey::WordOf(uint32_t code) {
  CodeWord w;
  std::memcpy(&w.word, reinterpret_cast<const char*>(&code) + 2, 2);
  return w;
}

bool SameTwoCharCode(uint32_t a, uint32_t b) { return std::memcmp(&a, &b, 2) == 0; }
