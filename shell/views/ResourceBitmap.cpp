/*
 * Turns bitmap resources into device bitmaps. ParseDIB checks an uncompressed DIB of 1, 4, 8, 24
 * or 32 bits and records where its colour table and pixel rows lie. LoadDIBitmap uses it, builds
 * and realizes a palette for indexed images, and copies each pixel into a screen-compatible bitmap
 * with SetPixel; anything ParseDIB rejects goes to LoadBitmap. DrawResourceBitmap loads a bitmap
 * this way, copies it to a window at a point, and frees what it made.
 */
#include "ResourceBitmap.h"

#include <cstring>
#include <vector>

#include "LittleEndian.h"
#include "platform/resource.h"
#include "platform/resource_image.h"
#include "platform/win_app.h"

namespace {

constexpr size_t kFileHeader = 14, kInfoHeader = 40;

// Skips a BMP file header when there is one.
void SkipFileHeader(const uint8_t*& data, size_t& size) {
  if (size >= kFileHeader && data[0] == 'B' && data[1] == 'M') {
    data += kFileHeader;
    size -= kFileHeader;
  }
}

platform::COLORREF PixelAt(const DIBLayout& dib, int32_t x, int32_t row) {
  const uint8_t* line = dib.bits + static_cast<size_t>(row) * dib.rowBytes;
  const auto fromTable = [&dib](uint32_t index) -> platform::COLORREF {
    // An index beyond the table draws black instead of reading past the colours.
    if (index >= static_cast<uint32_t>(dib.colours)) return platform::RGB(0, 0, 0);
    const uint8_t* entry = dib.colourTable + 4 * index;
    return platform::RGB(entry[2], entry[1], entry[0]);
  };
  switch (dib.bitCount) {
    // Bits are packed most significant first: in a 1-bit row, pixel 9 is bit 6 of byte 1, and in a
    // 4-bit row, even pixels take the high nibble.
    case 1: return fromTable((line[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromTable((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return fromTable(line[x]);
    case 24: return platform::RGB(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    // The 32-bit case is the only one left after ParseDIB; it reads blue, green and red and skips
    // the fourth byte.
    default: return platform::RGB(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
  }
}

platform::HBITMAP BitmapFromDIB(const DIBLayout& dib) {
  platform::HDC screen = platform::GetDC(nullptr);
  // A negative height marks a top-down DIB, and the bitmap uses the height's magnitude.
  platform::HBITMAP bitmap = CreateCompatibleBitmap(screen, dib.width, dib.height < 0 ? -dib.height : dib.height);
  platform::HDC memory = CreateCompatibleDC(screen);
  platform::ReleaseDC(nullptr, screen);
  if (!bitmap || !memory) {
    if (memory) platform::DeleteDC(memory);
    if (bitmap) platform::DeleteObject(bitmap);
    return nullptr;
  }
  platform::HBITMAP previous = SelectObject(memory, bitmap);
  const int32_t rows = dib.height < 0 ? -dib.height : dib.height;
  for (int32_t y = 0; y < rows; ++y) {
    // Bottom-up rows are stored last first: with 4 rows, screen row 0 reads stored row 3.
    const int32_t row = dib.height < 0 ? y : rows - 1 - y;
    for (int32_t x = 0; x < dib.width; ++x) platform::SetPixel(memory, x, y, PixelAt(dib, x, row));
  }
  platform::SelectObject(memory, previous);
  platform::DeleteDC(memory);
  return bitmap;
}

}  // namespace

bool ParseDIB(const uint8_t* data, size_t size, DIBLayout& out) {
  if (!data) return false;
  SkipFileHeader(data, size);
  if (size < kInfoHeader) return false;
  const uint32_t headerSize = ReadLE32(data);
  // The header may be longer than 40 bytes, and the colour table starts after whatever size the
  // header states.
  if (headerSize < kInfoHeader || headerSize > size) return false;
  const auto width = static_cast<int32_t>(ReadLE32(data + 4));
  const auto height = static_cast<int32_t>(ReadLE32(data + 8));
  const uint16_t bitCount = ReadLE16(data + 14);
  const uint32_t compression = ReadLE32(data + 16);
  const uint32_t used = ReadLE32(data + 32);
  if (width <= 0 || width > kMaxDIBSide || height == 0 || height < -kMaxDIBSide || height > kMaxDIBSide)
    return false;
  if (compression != 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32))
    return false;
  // Only images of 8 bits or fewer have a table, with 2 to the bit count entries unless the used
  // count gives a smaller nonzero number; an 8-bit image with 16 used colours has a 64-byte table.
  const uint32_t maxColours = bitCount <= 8 ? 1u << bitCount : 0;
  const uint32_t colours = used != 0 && used <= maxColours ? used : maxColours;
  if (used > maxColours && bitCount <= 8) return false;
  const size_t tableBytes = static_cast<size_t>(colours) * 4;
  // Rows are padded to 4 bytes: 10 pixels at 4 bits need 40 bits, which are padded to 8 bytes.
  const size_t rowBytes = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  // Dividing by the row count, which is never zero here, checks that every row fits without the
  // product overflowing.
  if (size - headerSize < tableBytes || (size - headerSize - tableBytes) / rows < rowBytes) return false;
  out = DIBLayout{width, height, static_cast<int16_t>(bitCount), static_cast<int32_t>(colours), data + headerSize,
                  data + headerSize + tableBytes, rowBytes};
  return true;
}

platform::HPALETTE CreateDIBPalette(const uint8_t* info, size_t size, int32_t& colourCount) {
  colourCount = 0;
  DIBLayout dib;
  if (!ParseDIB(info, size, dib) || dib.bitCount > 8) return nullptr;
  // The palette gets all 2-to-the-bit-count entries, and those beyond the table stay zeroed, which
  // is black.
  colourCount = 1 << dib.bitCount;
  std::vector<platform::PALETTEENTRY> entries(static_cast<size_t>(colourCount));
  for (int32_t i = 0; i < dib.colours; ++i) {
    const uint8_t* entry = dib.colourTable + 4 * i;
    entries[static_cast<size_t>(i)] = platform::PALETTEENTRY{entry[2], entry[1], entry[0], 0};
  }
  platform::LOGPALETTE logical;
  logical.palNumEntries = static_cast<platform::WORD>(colourCount);
  logical.palPalEntry = entries.data();
  return platform::CreatePalette(&logical);
}

platform::HBITMAP LoadDIBitmap(platform::HMODULE module, platform::LPCSTR name, platform::HPALETTE& palette) {
  palette = nullptr;
  platform::HRSRC found = FindResource(module, name, platform::RT_BITMAP);
  if (!found) return nullptr;
  const auto* data = static_cast<const uint8_t*>(platform::LockResource(LoadResource(module, found)));
  const size_t size = SizeofResource(module, found);
  DIBLayout dib;
  if (!ParseDIB(data, size, dib)) {
    // Not a DIB: an image the platform decodes (or nothing when it is malformed).
    return LoadBitmap(module, name);
  }
  int32_t colours = 0;
  // The caller owns the returned palette and deletes it, as Create and DrawResourceBitmap do.
  palette = CreateDIBPalette(data, size, colours);
  platform::HDC screen = platform::GetDC(nullptr);
  if (palette) {
    SelectPalette(screen, palette, platform::FALSE);
    platform::RealizePalette(screen);
  }
  platform::ReleaseDC(nullptr, screen);
  return BitmapFromDIB(dib);
}

void DrawResourceBitmap(platform::HWND window, int x, int y, int number) {
  platform::HPALETTE palette = nullptr;
  platform::HBITMAP bitmap = LoadDIBitmap(platform::AfxGetResourceHandle(), platform::MAKEINTRESOURCE(number), palette);
  if (!bitmap) {
    if (palette) platform::DeleteObject(palette);
    return;
  }
  // The palette is selected into both contexts so that the copy keeps the bitmap's colours on
  // palette displays.
  platform::HDC dc = GetDC(window);
  platform::HDC memory = CreateCompatibleDC(dc);
  if (palette) {
    platform::SelectPalette(dc, palette, platform::FALSE);
    platform::RealizePalette(dc);
    SelectPalette(memory, palette, platform::FALSE);
    platform::RealizePalette(memory);
  }
  platform::HBITMAP previous = SelectObject(memory, bitmap);
  platform::BITMAP info{};
  platform::GetObject(bitmap, sizeof info, &info);
  platform::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, platform::SRCCOPY);
  platform::SelectObject(memory, previous);
  platform::DeleteObject(bitmap);
  platform::DeleteDC(memory);
  ReleaseDC(window, dc);
  if (palette) DeleteObject(palette);
}
