#include "ResourceBitmap.h"

#include <cstring>
#include <vector>

#include "LittleEndian.h"
#include "platform/resource.h"
#include "platform/resource_image.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

constexpr size_t kFileHeader = 14, kInfoHeader = 40;


// Skips a BMP file header when there is one.
void SkipFileHeader(const uint8_t*& data, size_t& size) {
  if (size >= kFileHeader && data[0] == 'B' && data[1] == 'M') {
    data += kFileHeader;
    size -= kFileHeader;
  }
}

COLORREF PixelAt(const DIBLayout& dib, int32_t x, int32_t row) {
  const uint8_t* line = dib.bits + static_cast<size_t>(row) * dib.rowBytes;
  const auto fromTable = [&dib](uint32_t index) -> COLORREF {
    if (index >= static_cast<uint32_t>(dib.colours)) return RGB(0, 0, 0);
    const uint8_t* entry = dib.colourTable + 4 * index;
    return RGB(entry[2], entry[1], entry[0]);
  };
  switch (dib.bitCount) {
    case 1: return fromTable((line[x / 8] >> (7 - x % 8)) & 1);
    case 4: return fromTable((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
    case 8: return fromTable(line[x]);
    case 24: return RGB(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
    default: return RGB(line[4 * x + 2], line[4 * x + 1], line[4 * x]);
  }
}

HBITMAP BitmapFromDIB(const DIBLayout& dib) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, dib.width, dib.height < 0 ? -dib.height : dib.height);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !memory) {
    if (memory) DeleteDC(memory);
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  HBITMAP previous = SelectObject(memory, bitmap);
  const int32_t rows = dib.height < 0 ? -dib.height : dib.height;
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t row = dib.height < 0 ? y : rows - 1 - y;
    for (int32_t x = 0; x < dib.width; ++x) SetPixel(memory, x, y, PixelAt(dib, x, row));
  }
  SelectObject(memory, previous);
  DeleteDC(memory);
  return bitmap;
}

}  // namespace

bool ParseDIB(const uint8_t* data, size_t size, DIBLayout& out) {
  if (!data) return false;
  SkipFileHeader(data, size);
  if (size < kInfoHeader) return false;
  const uint32_t headerSize = ReadLE32(data);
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
  const uint32_t maxColours = bitCount <= 8 ? 1u << bitCount : 0;
  const uint32_t colours = used != 0 && used <= maxColours ? used : maxColours;
  if (used > maxColours && bitCount <= 8) return false;
  const size_t tableBytes = static_cast<size_t>(colours) * 4;
  const size_t rowBytes = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
  const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  if (size - headerSize < tableBytes || (size - headerSize - tableBytes) / rows < rowBytes) return false;
  out = DIBLayout{width, height, static_cast<int16_t>(bitCount), static_cast<int32_t>(colours), data + headerSize,
                  data + headerSize + tableBytes, rowBytes};
  return true;
}

HPALETTE CreateDIBPalette(const uint8_t* info, size_t size, int32_t& colourCount) {
  colourCount = 0;
  DIBLayout dib;
  if (!ParseDIB(info, size, dib) || dib.bitCount > 8) return nullptr;
  colourCount = 1 << dib.bitCount;
  std::vector<PALETTEENTRY> entries(static_cast<size_t>(colourCount));
  for (int32_t i = 0; i < dib.colours; ++i) {
    const uint8_t* entry = dib.colourTable + 4 * i;
    entries[static_cast<size_t>(i)] = PALETTEENTRY{entry[2], entry[1], entry[0], 0};
  }
  LOGPALETTE logical;
  logical.palNumEntries = static_cast<WORD>(colourCount);
  logical.palPalEntry = entries.data();
  return CreatePalette(&logical);
}

HBITMAP LoadDIBitmap(HMODULE module, LPCSTR name, HPALETTE& palette) {
  palette = nullptr;
  HRSRC found = FindResource(module, name, RT_BITMAP);
  if (!found) return nullptr;
  const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  const size_t size = SizeofResource(module, found);
  DIBLayout dib;
  if (!ParseDIB(data, size, dib)) {
    // Not a DIB: an image the platform decodes (or nothing when it is malformed).
    return LoadBitmap(module, name);
  }
  int32_t colours = 0;
  palette = CreateDIBPalette(data, size, colours);
  HDC screen = GetDC(nullptr);
  if (palette) {
    SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  ReleaseDC(nullptr, screen);
  return BitmapFromDIB(dib);
}

void DrawResourceBitmap(HWND window, int x, int y, int number) {
  HPALETTE palette = nullptr;
  HBITMAP bitmap = LoadDIBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(number), palette);
  if (!bitmap) {
    if (palette) DeleteObject(palette);
    return;
  }
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  if (palette) {
    SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    SelectPalette(memory, palette, FALSE);
    RealizePalette(memory);
  }
  HBITMAP previous = SelectObject(memory, bitmap);
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  if (palette) DeleteObject(palette);
}
