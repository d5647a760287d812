// Text styles name a font by a small number (an index into the font-name
// table), a face (1 bold, 2 italic, 4 underline), a size in points and a colour.
#pragma once

#include <cstdint>
#include <string>

#include "PString.h"
#include "RGBColor.h"

inline constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4;

struct TextStyle {
  int16_t tsFont = 0;
  uint8_t tsFace = 0;
  uint8_t tsPad = 0;
  int16_t tsSize = 0;
  RGBColor tsColor;
  void Copy(const TextStyle& from) { *this = from; }
  // The cache and the port compare font, face and size; the colour is drawn separately.
  bool SameFont(const TextStyle& o) const { return tsFont == o.tsFont && tsFace == o.tsFace && tsSize == o.tsSize; }
};

struct FontInfo {
  int16_t ascent = 0, descent = 0, widMax = 0, leading = 0;
};

inline constexpr int kMaxFontNames = 60;

// The number of a font name (compared exactly); a new name joins the table
// while it has room, and a name that finds no room answers 0.
int16_t GetFontNumber(const char* name);
void GetFontName(int16_t number, Str255& name);
// The name as a C string; empty for a number the table does not hold.
const std::string& FontNameOf(int16_t number);
