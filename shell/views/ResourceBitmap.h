// Device-independent bitmaps from the program's resources, drawn with their
// own palette, and small value helpers the toolkit shares. A bitmap resource
// is either a DIB (a BITMAPINFOHEADER, its colour table and the pixel rows,
// optionally after a BMP file header), checked against its size before it
// is used, or an image the platform decodes (PNG, the pixel form).
#pragma once

#include <cstddef>
#include <cstdint>

#include "LongRect.h"
#include "Transform2D.h"
#include "platform/gdi.h"

// Where the parts of a checked DIB lie.
struct DIBLayout {
  int32_t width = 0, height = 0;  // height positive: rows bottom first
  int16_t bitCount = 0;
  int32_t colours = 0;            // colour-table entries
  const uint8_t* colourTable = nullptr;  // blue, green, red, reserved per entry
  const uint8_t* bits = nullptr;
  size_t rowBytes = 0;
};

inline constexpr int32_t kMaxDIBSide = 16384;

// False unless the bytes hold a whole uncompressed DIB of 1, 4, 8, 24 or 32 bits.
bool ParseDIB(const uint8_t* data, size_t size, DIBLayout& out);
// The palette of a DIB of at most 8 bits per pixel (2^bits entries), else null.
platform::HPALETTE CreateDIBPalette(const uint8_t* info, size_t size, int32_t& colourCount);
// The bitmap resource of the module as a bitmap (null when missing or malformed); its palette through `palette`.
platform::HBITMAP LoadDIBitmap(platform::HMODULE module, platform::LPCSTR name, platform::HPALETTE& palette);
// Draws the bitmap resource of the program's resource module at (x, y) of the window; a missing one draws nothing.
void DrawResourceBitmap(platform::HWND window, int x, int y, int number);

inline LongRect& RectCopy(LongRect& destination, const LongRect& source) { return destination = source; }
inline Transform2D& IdentityTransform(Transform2D& transform) {
  transform.SetIdentity();
  return transform;
}
inline int32_t* SelectComponent(int32_t (&pair)[2], bool first) { return first ? &pair[0] : &pair[1]; }
