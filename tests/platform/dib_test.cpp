/*
 * Tests the DIB layer against one known 2 by 2 picture. The tests create bitmaps from bottom-up
 * and top-down bits, read the bits back with GetDIBits, replace a scan line, stretch a source
 * rectangle onto a memory context, expand palette formats through their colour tables, and
 * round-trip packed DIBs while damaged headers are refused. Each test builds its BITMAPINFO with
 * MakeDibInfo and checks pixels through DibBitmapPixel, which reads them with GetPixel from a
 * temporary memory context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dib.h"

using namespace platform;

namespace {

// A header and room for up to 16 colours, as callers lay a BITMAPINFO out.
struct DibInfo {
  BITMAPINFOHEADER header;
  // Sixteen entries hold every table used here (three colours for 8 and 4 bits, two for 1 bit), so
  // callers of MakeDibInfo pass at most 16 colours.
  RGBQUAD colours[16];
  // The colour table must follow the header directly in memory, which is what lets the whole
  // struct be passed as a BITMAPINFO.
  BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Sets only width, height, bit count and colour count. A negative height asks for a top-down DIB,
// and biClrUsed is the number of colours given.
DibInfo MakeDibInfo(LONG width, LONG height, WORD bits, std::vector<RGBQUAD> colours = {}) {
  DibInfo info;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biBitCount = bits;
  info.header.biClrUsed = static_cast<DWORD>(colours.size());
  std::copy(colours.begin(), colours.end(), info.colours);
  return info;
}

// Selects the bitmap into a fresh memory context and puts the previous selection back before
// deleting the context, so the caller can select the bitmap again afterwards.
COLORREF DibBitmapPixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

constexpr COLORREF kDibRed = RGB(255, 0, 0), kDibGreen = RGB(0, 255, 0), kDibBlue = RGB(0, 0, 255), kDibWhite = RGB(255, 255, 255);

// A 2 by 2 DIB of 24 bits, bottom row first: blue, white; then the top row: red, green.
const uint8_t kTwoByTwo[] = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0,   // bottom: blue, white, padding
                             0, 0, 0xFF, 0, 0xFF, 0, 0, 0};         // top: red, green, padding

// Bitmap row 0 comes from the last scan line of a bottom-up DIB, so the red and green of
// kTwoByTwo's second row land at y = 0.
TEST(Dib, ABottomUpDibBecomesABitmapTopRowFirstAndComesBackTheSame) {
  DibInfo info = MakeDibInfo(2, 2, 24);
  HBITMAP bitmap = CreateDIBitmap(nullptr, &info.header, CBM_INIT, kTwoByTwo, info.get(), DIB_RGB_COLORS);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(DibBitmapPixel(bitmap, 0, 0), kDibRed);
  EXPECT_EQ(DibBitmapPixel(bitmap, 1, 0), kDibGreen);
  EXPECT_EQ(DibBitmapPixel(bitmap, 0, 1), kDibBlue);
  EXPECT_EQ(DibBitmapPixel(bitmap, 1, 1), kDibWhite);
  // Null bits: the header is filled in.
  DibInfo asked = MakeDibInfo(0, 0, 24);
  // With null bits and zero lines, GetDIBits only fills in the header but still reports the
  // bitmap's 2 scan lines. biSizeImage is 2 rows of 8 bytes: 6 bytes of pixels, padded to a
  // multiple of four.
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 0, nullptr, asked.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(asked.header.biWidth, 2);
  EXPECT_EQ(asked.header.biSizeImage, 16u);
  uint8_t back[16] = {};
  // Reading both lines into the filled header must give back the original bytes, padding included.
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, back, asked.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(std::memcmp(back, kTwoByTwo, sizeof back), 0);
  // A top-down DIB (negative height) puts scan line 0 on top.
  DibInfo down = MakeDibInfo(2, -2, 24);
  // With height -2, kTwoByTwo's first row (blue, white) becomes the top row.
  HBITMAP flipped = CreateDIBitmap(nullptr, &down.header, CBM_INIT, kTwoByTwo, down.get(), DIB_RGB_COLORS);
  EXPECT_EQ(DibBitmapPixel(flipped, 0, 0), kDibBlue);
  // SetDIBits of one scan line changes the bottom row only.
  const uint8_t greens[8] = {0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  EXPECT_EQ(SetDIBits(nullptr, bitmap, 0, 1, greens, info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(DibBitmapPixel(bitmap, 0, 1), kDibGreen);
  EXPECT_EQ(DibBitmapPixel(bitmap, 0, 0), kDibRed);
  DeleteObject(bitmap);
  DeleteObject(flipped);
}

// The same three indexes are written at 8, 4 and 1 bits a pixel against one table, each row padded
// to four bytes.
TEST(Dib, PaletteFormsTakeTheirColoursFromTheTable) {
  std::vector<RGBQUAD> table = {{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}, {0, 0xFF, 0, 0}};  // red, blue, green
  struct Case {
    WORD bits;
    std::vector<uint8_t> row;  // one row of three pixels: indexes 0, 1, 2
  };
  for (const Case& c : {Case{8, {0, 1, 2, 0}}, Case{4, {0x01, 0x20, 0, 0}}, Case{1, {0x40, 0, 0, 0}}}) {
    DibInfo info = MakeDibInfo(3, 1, c.bits, table);
    // One bit a pixel addresses only two table entries, so the third pixel cannot reach index 2;
    // that is why the check below expects red for it.
    if (c.bits == 1) info.header.biClrUsed = 2;
    HBITMAP bitmap = CreateDIBitmap(nullptr, &info.header, CBM_INIT, c.row.data(), info.get(), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr) << c.bits;
    EXPECT_EQ(DibBitmapPixel(bitmap, 0, 0), kDibRed) << c.bits;
    EXPECT_EQ(DibBitmapPixel(bitmap, 1, 0), kDibBlue) << c.bits;
    EXPECT_EQ(DibBitmapPixel(bitmap, 2, 0), c.bits == 1 ? kDibRed : kDibGreen) << c.bits;
    DeleteObject(bitmap);
  }
  // Written as one bit a pixel: light pixels are set, with black and white in the table.
  DibInfo info = MakeDibInfo(2, 2, 24);
  HBITMAP bitmap = CreateDIBitmap(nullptr, &info.header, CBM_INIT, kTwoByTwo, info.get(), DIB_RGB_COLORS);
  DibInfo mono = MakeDibInfo(2, 2, 1);
  uint8_t bits[8] = {};
  // Asking a 24-bit bitmap for 1-bit output makes GetDIBits choose each pixel's bit and fill in
  // the two-entry table, with entry 1 white.
  EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 2, bits, mono.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], 0x40);  // bottom row: blue dark, white light
  EXPECT_EQ(mono.colours[1].rgbRed, 0xFF);
  DeleteObject(bitmap);
}

// StretchDIBits returns the number of scan lines it used: 2 for the whole picture and 1 for the
// one-pixel source.
TEST(Dib, StretchDIBitsDrawsTheSourceRectangleMeasuredFromTheBottom) {
  HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(dc, target);
  DibInfo info = MakeDibInfo(2, 2, 24);
  // Doubling 2 by 2 to 4 by 4 turns each DIB pixel into a 2 by 2 block, so (1, 1) is still the
  // top-left red and (3, 3) the bottom-right white.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, kTwoByTwo, info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(GetPixel(dc, 1, 1), kDibRed);
  EXPECT_EQ(GetPixel(dc, 3, 3), kDibWhite);
  // The source rectangle (0, 0, 1, 1) of a bottom-up DIB is its bottom-left pixel.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 1, 1, kTwoByTwo, info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(dc, 1, 1), kDibBlue);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
}

// Both the 32-bit and the 24-bit packing must reproduce the pixels, and a buffer one byte short
// must give null.
TEST(Dib, PackedDibsRoundTripAndDamagedOnesAreRefused) {
  DibInfo info = MakeDibInfo(2, 2, 24);
  HBITMAP bitmap = CreateDIBitmap(nullptr, &info.header, CBM_INIT, kTwoByTwo, info.get(), DIB_RGB_COLORS);
  for (WORD bits : {WORD{32}, WORD{24}}) {
    std::vector<uint8_t> packed = PackedDibFromBitmap(bitmap, bits);
    ASSERT_FALSE(packed.empty()) << bits;
    HBITMAP again = CreateBitmapFromPackedDib(packed.data(), packed.size());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DibBitmapPixel(again, 1, 0), kDibGreen);
    EXPECT_EQ(DibBitmapPixel(again, 0, 1), kDibBlue);
    DeleteObject(again);
    EXPECT_EQ(CreateBitmapFromPackedDib(packed.data(), packed.size() - 1), nullptr);  // a row cut short
  }
  // 16 bits is not accepted as a packing depth, and the result is an empty buffer.
  EXPECT_TRUE(PackedDibFromBitmap(bitmap, 16).empty());
  std::vector<uint8_t> good = PackedDibFromBitmap(bitmap, 24);
  // Copies the good 24-bit packing, edits a local copy of its header, writes it back and returns
  // what CreateBitmapFromPackedDib makes of the result.
  auto damaged = [&](auto change) {
    std::vector<uint8_t> bytes = good;
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes.data(), sizeof h);
    change(h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return CreateBitmapFromPackedDib(bytes.data(), bytes.size());
  };
  // Each edit makes the header disagree with its buffer or with the accepted formats. The edits
  // are a short header size, zero width, a height whose rows far exceed the bytes, an unaccepted
  // depth, compression, a huge colour count, and 300 colours where 8 bits address at most 256.
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biSize = 12; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biWidth = 0; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biHeight = 0x7FFFFFFF; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biBitCount = 16; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biCompression = 1; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biClrUsed = 0x40000000; }), nullptr);
  EXPECT_EQ(damaged([](BITMAPINFOHEADER& h) { h.biBitCount = 8, h.biClrUsed = 300; }), nullptr);
  // Ten bytes cannot hold even the 40-byte header.
  EXPECT_EQ(CreateBitmapFromPackedDib(good.data(), 10), nullptr);
  DeleteObject(bitmap);
}

}  // namespace
