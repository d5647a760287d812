#pragma once
// Device-independent bitmaps: a header, a colour table (for 1, 4 and 8 bits
// a pixel) and rows of pixels, each row a multiple of four bytes, bottom row
// first unless the height is negative. Read: 1, 4, 8, 24 and 32 bits a pixel
// without compression (BI_RGB), colours as RGB values (DIB_RGB_COLORS);
// written: 1 (black and white), 24 and 32. A header out of these bounds is
// refused (the call answers 0 or null). The layer's bitmaps are colour
// bitmaps, so a DIB made into one keeps its colours.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi.h"

namespace platform {

struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0, biHeight = 0;
  WORD biPlanes = 1, biBitCount = 0;
  DWORD biCompression = 0, biSizeImage = 0;
  LONG biXPelsPerMeter = 0, biYPelsPerMeter = 0;
  DWORD biClrUsed = 0, biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
  BYTE rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
// The header and the colour table after it (as many entries as the header says).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 0x4;

// A colour bitmap of the header's size; with CBM_INIT its pixels come from the bits.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// Copies `lines` rows from scan line `start` (0 is the bottom row of a
// bottom-up DIB) into `bits` in the form the header asks (the header of a
// 1-bit form is followed by room for two colours, which are filled in);
// with null bits fills in the header (size, a bit count of 32 when 0, the
// image size). Answers the rows copied (with null bits: the height).
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Sets `lines` rows of the bitmap from scan line `start` of the DIB; answers the rows set.
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Draws the DIB's source rectangle (its y measured from the bottom row for a
// bottom-up DIB, as Windows has it) stretched into the destination rectangle
// with the raster operation. Answers the rows drawn.
int StretchDIBits(HDC hdc, int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc, int widthSrc,
                  int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// A packed DIB (header, colours and rows in one block, as the clipboard's CF_DIB
// and bitmap resources hold it), its size checked; null when malformed.
HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size);
// The bitmap as a packed DIB of 1, 24 or 32 bits a pixel (empty for a bad handle or depth).
std::vector<uint8_t> PackedDibFromBitmap(HBITMAP bitmap, WORD bitCount);

}  // namespace platform
