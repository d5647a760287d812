/*
 * Converts between device-independent bitmap bytes and the layer's bitmaps, which are handled as
 * 32-bit rows (B, G, R, 0) or as one bit a pixel through GetBitmapBits and SetBitmapBits.
 * ReadPixels turns a bitmap into top-first four-byte rows; DecodeInto and EncodeRow translate
 * between those rows and DIB scan lines; WritePixels stores the rows back. SetDIBits reads,
 * overlays and writes back, so rows outside the requested range keep their pixels. Every header
 * goes through ValidHeader before any size is computed from it.
 */
#include "dib.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Bounds both sides, so a 32-bit image holds at most 16384 × 16384 × 4 bytes, which is 1 GiB.
constexpr LONG kMostSide = 16384;

size_t Stride(LONG width, WORD bitCount) {
  // Bits rounded up to a multiple of 32 and given in bytes. A width of 10 at 24 bits is 240 bits,
  // which gives 32 bytes; at 1 bit it gives 4 bytes.
  return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
}

bool Readable(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }
bool Writable(WORD bits) { return bits == 1 || bits == 24 || bits == 32; }

// The entries of the colour table that follows the header.
size_t ColourCount(const BITMAPINFOHEADER& h) {
  // biClrUsed wins when set; otherwise 8 bits give 256 entries, 1 bit gives 2, and 24 or 32 bits
  // give none.
  if (h.biClrUsed) return h.biClrUsed;
  return h.biBitCount <= 8 ? size_t{1} << h.biBitCount : 0;
}

bool ValidHeader(const BITMAPINFOHEADER* h, bool forReading) {
  // A palette depth also may not claim more entries than its bits can index. The negative bound on
  // the height keeps Height's negation in range.
  return h && h->biSize == sizeof(BITMAPINFOHEADER) && h->biWidth > 0 && h->biWidth <= kMostSide && h->biHeight != 0 &&
         h->biHeight >= -kMostSide && h->biHeight <= kMostSide && h->biPlanes == 1 && h->biCompression == BI_RGB &&
         (forReading ? Readable(h->biBitCount) : Writable(h->biBitCount)) &&
         (h->biBitCount > 8 || ColourCount(*h) <= (size_t{1} << h->biBitCount));
}

LONG Height(const BITMAPINFOHEADER& h) { return h.biHeight < 0 ? -h.biHeight : h.biHeight; }

// The bitmap's pixels as rows top first, four bytes (B, G, R, 0) a pixel.
bool ReadPixels(HBITMAP bitmap, BITMAP& bm, std::vector<uint8_t>& rows) {
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(bm.bmWidthBytes) * static_cast<size_t>(bm.bmHeight));
  if (!GetBitmapBits(bitmap, static_cast<LONG>(raw.size()), raw.data())) return false;
  if (bm.bmBitsPixel == 32) {
    rows = std::move(raw);
    return true;
  }
  rows.assign(static_cast<size_t>(bm.bmWidth) * 4 * static_cast<size_t>(bm.bmHeight), 0);
  for (LONG y = 0; y < bm.bmHeight; ++y)
    for (LONG x = 0; x < bm.bmWidth; ++x) {
      // Any depth other than 32 is read as one bit a pixel, most significant bit first; a set bit
      // gives white in B, G and R, and the fourth byte stays 0.
      bool white = (raw[static_cast<size_t>(y * bm.bmWidthBytes + x / 8)] >> (7 - x % 8)) & 1;
      std::memset(&rows[(static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth) + static_cast<size_t>(x)) * 4],
                  white ? 0xFF : 0, 3);
    }
  return true;
}

bool WritePixels(HBITMAP bitmap, const BITMAP& bm, const std::vector<uint8_t>& rows) {
  if (bm.bmBitsPixel == 32) return SetBitmapBits(bitmap, static_cast<LONG>(rows.size()), rows.data()) != 0;
  std::vector<uint8_t> raw(static_cast<size_t>(bm.bmWidthBytes) * static_cast<size_t>(bm.bmHeight), 0);
  for (LONG y = 0; y < bm.bmHeight; ++y)
    for (LONG x = 0; x < bm.bmWidth; ++x) {
      const uint8_t* p = &rows[(static_cast<size_t>(y) * static_cast<size_t>(bm.bmWidth) + static_cast<size_t>(x)) * 4];
      // A pixel becomes white when its three channels add up to at least 384, so (100, 150, 140),
      // which sums to 390, is white.
      if (p[0] + p[1] + p[2] >= 3 * 128) raw[static_cast<size_t>(y * bm.bmWidthBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  return SetBitmapBits(bitmap, static_cast<LONG>(raw.size()), raw.data()) != 0;
}

// Where scan line `scan` of the DIB lies among rows counted from the top.
LONG RowOf(const BITMAPINFOHEADER& h, LONG scan) { return h.biHeight > 0 ? Height(h) - 1 - scan : scan; }

// One pixel of a DIB row as B, G, R.
void DibPixel(const BITMAPINFOHEADER& h, const RGBQUAD* colours, const uint8_t* row, LONG x, uint8_t* out) {
  size_t index = 0;
  switch (h.biBitCount) {
    case 32: std::memcpy(out, row + x * 4, 3); return;
    case 24: std::memcpy(out, row + x * 3, 3); return;
    case 8: index = row[x]; break;
    // Even x takes the high nibble and odd x the low one, so x = 3 reads the low nibble of row[1].
    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
    default: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
  }
  // An index past the colour table gives black instead of reading beyond the table.
  if (index >= ColourCount(h)) {
    std::memset(out, 0, 3);
    return;
  }
  out[0] = colours[index].rgbBlue;
  out[1] = colours[index].rgbGreen;
  out[2] = colours[index].rgbRed;
}

// Copies the DIB's scan lines [start, start + lines) into the top-first rows.
int DecodeInto(const BITMAPINFO* info, const void* bits, UINT start, UINT lines, std::vector<uint8_t>& rows,
               LONG width, LONG height) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const auto* data = static_cast<const uint8_t*>(bits);
  size_t stride = Stride(h.biWidth, h.biBitCount);
  // `lines` is capped at kMostSide before the addition, and the end is capped at the DIB's height.
  LONG end = std::min<LONG>(Height(h), static_cast<LONG>(start) + static_cast<LONG>(std::min<UINT>(lines, kMostSide)));
  int done = 0;
  for (LONG scan = static_cast<LONG>(start); scan < end; ++scan, ++done) {
    // Rows that fall outside the bitmap are skipped but still counted in `done`.
    LONG y = RowOf(h, scan) - (Height(h) - height);  // a bitmap shorter than the DIB takes its top rows
    // `bits` holds only the requested lines, and its first row is scan line `start`.
    const uint8_t* row = data + static_cast<size_t>(scan - static_cast<LONG>(start)) * stride;
    if (y < 0 || y >= height) continue;
    // Columns beyond the narrower of the two widths are ignored.
    for (LONG x = 0; x < std::min(width, h.biWidth); ++x)
      DibPixel(h, info->bmiColors, row, x, &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]);
  }
  return done;
}

void EncodeRow(const BITMAPINFOHEADER& h, const uint8_t* from, uint8_t* row) {
  for (LONG x = 0; x < h.biWidth; ++x) {
    const uint8_t* p = from + x * 4;
    switch (h.biBitCount) {
      case 32: std::memcpy(row + x * 4, p, 3); break;
      case 24: std::memcpy(row + x * 3, p, 3); break;
      default:
        if (p[0] + p[1] + p[2] >= 3 * 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        break;
    }
  }
}

}  // namespace

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  // Whatever the DIB's depth, the result is a 32-bit colour bitmap. When filling it fails, the new
  // bitmap is deleted and null answered.
  if (!ValidHeader(header, true)) return nullptr;
  HBITMAP bitmap = CreateBitmap(header->biWidth, Height(*header), 1, 32, nullptr);
  if (bitmap && (init & CBM_INIT) &&
      !SetDIBits(hdc, bitmap, 0, static_cast<UINT>(Height(*header)), bits, info, usage)) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  BITMAP bm;
  std::vector<uint8_t> rows;
  if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize != sizeof(BITMAPINFOHEADER) ||
      !ReadPixels(bitmap, bm, rows))
    return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (!bits) {
    // With null bits only the header is filled in: the sign of the caller's height keeps its
    // direction, and a bit count of 0 becomes 32.
    if (h.biBitCount == 0) h.biBitCount = 32;
    h.biWidth = bm.bmWidth;
    h.biHeight = h.biHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(Stride(bm.bmWidth, h.biBitCount) * static_cast<size_t>(bm.bmHeight));
    return bm.bmHeight;
  }
  // Writing needs a writable depth and exactly the bitmap's width and height.
  if (!ValidHeader(&h, false) || h.biWidth != bm.bmWidth || Height(h) != bm.bmHeight) return 0;
  if (h.biBitCount == 1) {
    // Entry 0 is black and entry 1 white, matching the bits EncodeRow sets.
    info->bmiColors[0] = RGBQUAD{};
    (&info->bmiColors[0])[1] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};  // the caller's record has room for two colours
  }
  size_t stride = Stride(h.biWidth, h.biBitCount);
  auto* out = static_cast<uint8_t*>(bits);
  LONG end = std::min<LONG>(bm.bmHeight, static_cast<LONG>(start) + static_cast<LONG>(std::min<UINT>(lines, kMostSide)));
  int done = 0;
  for (LONG scan = static_cast<LONG>(start); scan < end; ++scan, ++done) {
    uint8_t* row = out + static_cast<size_t>(scan - static_cast<LONG>(start)) * stride;
    // The row is cleared first because the 1-bit form only ORs bits in, and the padding must be
    // zero.
    std::memset(row, 0, stride);
    EncodeRow(h, &rows[static_cast<size_t>(RowOf(h, scan)) * static_cast<size_t>(bm.bmWidth) * 4], row);
  }
  return done;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  BITMAP bm;
  std::vector<uint8_t> rows;
  // The current pixels are read first so that scan lines outside the range keep theirs.
  if (!info || !bits || usage != DIB_RGB_COLORS || !ValidHeader(&info->bmiHeader, true) || !ReadPixels(bitmap, bm, rows))
    return 0;
  int done = DecodeInto(info, bits, start, lines, rows, bm.bmWidth, bm.bmHeight);
  // When writing back fails the answer is 0, even though lines were decoded.
  return WritePixels(bitmap, bm, rows) ? done : 0;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc, int widthSrc,
                  int heightSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!info) return 0;
  // The whole DIB becomes a temporary bitmap, is selected into a memory context and blitted, and
  // everything is freed in reverse order.
  HBITMAP image = CreateDIBitmap(hdc, &info->bmiHeader, CBM_INIT, bits, info, usage);
  if (!image) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The source y is turned into a top-first row: with a height of 100, ySrc 10 and heightSrc 20,
  // the rows start at 70.
  int top = h.biHeight > 0 ? static_cast<int>(Height(h)) - ySrc - heightSrc : ySrc;
  HDC memory = CreateCompatibleDC(hdc);
  HBITMAP old = SelectObject(memory, image);
  BOOL drawn = StretchBlt(hdc, xDest, yDest, widthDest, heightDest, memory, xSrc, top, widthSrc, heightSrc, rop);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(image);
  return drawn ? std::abs(heightSrc) : 0;
}

HBITMAP CreateBitmapFromPackedDib(const void* data, size_t size) {
  if (!data || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof h);
  if (!ValidHeader(&h, true)) return nullptr;
  size_t colours = ColourCount(h), table = colours * sizeof(RGBQUAD);
  size_t image = Stride(h.biWidth, h.biBitCount) * static_cast<size_t>(Height(h));
  // Checked by subtraction, and in this order, so nothing wraps. The first check also refuses a
  // biClrUsed above 256 at 24 or 32 bits.
  if (colours > 256 || size - sizeof h < table || size - sizeof h - table < image) return nullptr;
  // A copy keeps the header and its table together and aligned.
  std::vector<uint8_t> info(sizeof(BITMAPINFO) + table);
  // The buffer leaves room for BITMAPINFO's own entry plus the table.
  std::memcpy(info.data(), data, sizeof h + table);
  // The pixels are read in place from the caller's data, straight after the table.
  const auto* bits = static_cast<const uint8_t*>(data) + sizeof h + table;
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  return CreateDIBitmap(nullptr, &bmi->bmiHeader, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
}

std::vector<uint8_t> PackedDibFromBitmap(HBITMAP bitmap, WORD bitCount) {
  BITMAP bm;
  if (!Writable(bitCount) || !bitmap || !GetObject(bitmap, sizeof bm, &bm)) return {};
  // Only the 1-bit form has a colour table, of two entries.
  size_t table = bitCount == 1 ? 2 * sizeof(RGBQUAD) : 0;
  size_t image = Stride(bm.bmWidth, bitCount) * static_cast<size_t>(bm.bmHeight);
  std::vector<uint8_t> info(sizeof(BITMAPINFO) + table);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader = BITMAPINFOHEADER{};
  bmi->bmiHeader.biWidth = bm.bmWidth;
  // A positive height makes the output bottom-up.
  bmi->bmiHeader.biHeight = bm.bmHeight;
  bmi->bmiHeader.biBitCount = bitCount;
  bmi->bmiHeader.biSizeImage = static_cast<DWORD>(image);
  bmi->bmiHeader.biClrUsed = bitCount == 1 ? 2 : 0;
  std::vector<uint8_t> packed(sizeof(BITMAPINFOHEADER) + table + image);
  // Anything other than every row copied gives an empty answer.
  if (GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), packed.data() + sizeof(BITMAPINFOHEADER) + table, bmi,
                DIB_RGB_COLORS) != bm.bmHeight)
    return {};
  // The header goes in after GetDIBits, which fills in the two colours of a 1-bit table.
  std::memcpy(packed.data(), info.data(), sizeof(BITMAPINFOHEADER) + table);
  return packed;
}

}  // namespace platform
