/*
 * Checks the DIB parser against exact buffer sizes and header limits, palette creation from an
 * 8-bit and a 24-bit DIB, and three small rectangle, transform and pair helpers. Buffers come from
 * MakeDIB and are passed with explicit sizes, so truncation can be tested byte by byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ResourceBitmap.h"

namespace {

// Lays out a 40-byte bitmap info header: header size at 0, width at 4, height at 8, one plane at
// 12, bits per pixel at 14 and colours used at 32. The colour table and pixel rows follow
// directly.
std::vector<uint8_t> MakeDIB(int32_t width, int32_t height, uint16_t bits, uint32_t used,
                             const std::vector<uint8_t>& tableAndRows) {
  std::vector<uint8_t> header(40 + tableAndRows.size(), 0);
  const auto put32 = [&header](size_t at, uint32_t v) { std::memcpy(&header[at], &v, 4); };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  header[12] = 1;
  std::memcpy(&header[14], &bits, 2);
  put32(32, used);
  std::copy(tableAndRows.begin(), tableAndRows.end(), header.begin() + 40);
  return header;
}

TEST(ResourceBitmap, DIBsAreCheckedAgainstTheirSize) {
  // 2 by 2 at 8 bits, two colours: rows of 2 bytes padded to 4.
  const std::vector<uint8_t> body = {0, 0, 255, 0, 255, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  const std::vector<uint8_t> good = MakeDIB(2, 2, 8, 2, body);
  DIBLayout dib;
  ASSERT_TRUE(ParseDIB(good.data(), good.size(), dib));
  EXPECT_EQ(dib.colours, 2);
  EXPECT_EQ(dib.rowBytes, 4u);
  // Every cut, from empty to one byte short, must be refused. The 56 bytes are 40 of header, 8 for
  // two four-byte colours and 8 for two padded rows.
  for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(ParseDIB(good.data(), cut, dib)) << cut;
  // 300 colours is more than an 8-bit table can hold.
  const std::vector<uint8_t> tooManyColours = MakeDIB(2, 2, 8, 300, body);
  EXPECT_FALSE(ParseDIB(tooManyColours.data(), tooManyColours.size(), dib));
  const std::vector<uint8_t> oddDepth = MakeDIB(2, 2, 16, 0, body);
  EXPECT_FALSE(ParseDIB(oddDepth.data(), oddDepth.size(), dib));

  int32_t colours = -1;
  platform::HPALETTE palette = CreateDIBPalette(good.data(), good.size(), colours);
  EXPECT_NE(palette, nullptr);
  // An 8-bit DIB is expected to give a 256-entry palette even though it uses only two colours.
  EXPECT_EQ(colours, 256);
  platform::DeleteObject(palette);
  // More than 8 bits per pixel: no palette.
  const std::vector<uint8_t> trueColour = MakeDIB(1, 1, 24, 0, {0, 0, 255, 0});
  EXPECT_EQ(CreateDIBPalette(trueColour.data(), trueColour.size(), colours), nullptr);
  EXPECT_EQ(colours, 0);
}

TEST(ResourceBitmap, SmallHelpers) {
  LongRect a{1, 2, 3, 4}, b;
  EXPECT_EQ(RectCopy(b, a), a);
  Transform2D t{5, 5, 5, 5, 5, 5, 1};
  IdentityTransform(t);
  EXPECT_EQ(t.a, 1.0);
  EXPECT_EQ(t.scale, 1.0);
  EXPECT_EQ(t.b + t.tx + t.ty + t.angle, 0.0);
  EXPECT_EQ(t.hasScale, 0);
  int32_t pair[2] = {7, 8};
  EXPECT_EQ(*SelectComponent(pair, true), 7);
  EXPECT_EQ(*SelectComponent(pair, false), 8);
}

}  // namespace
