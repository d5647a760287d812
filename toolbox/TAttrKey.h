// Indexed property keys: two characters of a four-character code ("pp",
// "NS", "DL", ...) followed by a 16-bit word that holds a 1-based element
// index in its low 15 bits and a flag in its top bit. Vertex and control-
// point tables are addressed through the property operations with them.
#pragma once

#include <cstdint>

// The 16-bit word of a key: index and flag.
struct CodeWord {
  uint16_t word = 0;
  int16_t Low15() const { return static_cast<int16_t>(word & 0x7FFF); }
  bool IsNegative() const { return (word & 0x8000) != 0; }
};

class TAttrKey {
public:
  TAttrKey() = default;
  explicit TAttrKey(uint32_t code) : fCode(code) {}

  void SetCode(uint32_t code) { fCode = code; }
  // Replaces the last word (third and fourth characters) by the index and the flag.
  void SetIndex(int16_t index, bool flag);
  uint32_t GetCode() const { return fCode; }
  CodeWord Word() const { return WordOf(fCode); }
  static CodeWord WordOf(uint32_t code);

private:
  uint32_t fCode = 0;
};

// Whether the first two characters of the codes are equal.
bool SameTwoCharCode(uint32_t a, uint32_t b);
