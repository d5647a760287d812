#pragma once
// The compiled form of a DIALOG resource (big-endian): u32 style, i16 x y cx
// cy in dialog units, u16 font size in points, the font name and the caption
// (each a u16 length and its bytes), u16 control count, then per control its
// class, its text, u16 id, u32 style and i16 x y cx cy. The bytes come from
// resource libraries and are checked as untrusted input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windef.h"

namespace platform {

struct DialogItemTemplate {
  std::string className, text;
  UINT id = 0;
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  UINT pointSize = 0;
  std::string fontName, caption;
  std::vector<DialogItemTemplate> items;
};

// Reads a template; false with the reason in `error` when the bytes are cut
// short, a count or length reaches past them, a size is negative, or bytes
// are left over.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out, std::string* error);

}  // namespace platform
