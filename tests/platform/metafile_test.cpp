/*
 * Checks the metafile recorder and player against direct drawing. Each scene is drawn once
 * straight onto a canvas, and once into a recording that is then played onto a second canvas; the
 * two pixel buffers must match. BytesOf and FromBytes turn a recording into bytes and back.
 * WithHeader wraps hand-written records in a header so unusual or malformed streams can reach
 * SetMetaFileBitsEx, whose null result counts as refusal. Other checks cover exact record bytes,
 * reuse of object slots, scaling into a mapped frame, region records and clip regions.
 */
#include "platform/metafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "Canvas.h"

using namespace platform;

namespace {

// Colours shared by the scenes and the pixel checks; kWhite is what an untouched canvas pixel
// reads in the checks below.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 160, 0),
                   kBlue = RGB(0, 0, 255);

using Drawing = std::function<void(HDC)>;

// Records into an in-memory metafile (null file name) and returns the closed handle, which the
// caller releases with DeleteMetaFile.
HMETAFILE Record(const Drawing& draw) {
  HDC mf = CreateMetaFile(nullptr);
  draw(mf);
  return CloseMetaFile(mf);
}

// The first call, with a null buffer, gives the size; the second fills a vector of exactly that
// size, and the expectation fails if it copies a different count.
std::vector<uint8_t> BytesOf(HMETAFILE metafile) {
  std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
  EXPECT_EQ(GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
  return bytes;
}

// Builds a metafile from raw bytes; a null result is how a refused stream shows.
HMETAFILE FromBytes(const std::vector<uint8_t>& bytes) {
  return SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
}

// Pens, brushes and fonts made, selected and deleted the way the program draws.
void Scene(HDC dc) {
  HPEN pen = CreatePen(PS_SOLID, 3, kBlue);
  HBRUSH brush = CreateSolidBrush(kRed);
  HPEN oldPen = SelectObject(dc, pen);
  HBRUSH oldBrush = SelectObject(dc, brush);
  Rectangle(dc, 2, 2, 20, 14);
  Ellipse(dc, 24, 4, 44, 20);
  RoundRect(dc, 2, 24, 22, 40, 6, 6);
  POINT triangle[] = {{30, 26}, {46, 40}, {26, 40}};
  Polygon(dc, triangle, 3);
  // The null pen leaves the pie without an outline. The stock black pen then replaces the blue
  // one, so the blue pen is out of the context when it is deleted, and the line and zigzag after
  // it draw in black.
  SelectObject(dc, GetStockPen(NULL_PEN));
  Pie(dc, 48, 2, 62, 16, 62, 9, 55, 2);
  SelectObject(dc, GetStockPen(BLACK_PEN));
  DeleteObject(pen);
  MoveToEx(dc, 48, 30, nullptr);
  LineTo(dc, 62, 44);
  POINT zigzag[] = {{2, 50}, {10, 44}, {18, 50}, {26, 44}};
  Polyline(dc, zigzag, 4);
  SetPixel(dc, 60, 60, kGreen);
  PatBlt(dc, 30, 50, 6, 6, BLACKNESS);
  // Transparent mode affects TextOut; the ETO_OPAQUE call below fills its box with the back colour
  // set just before it either way.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kGreen);
  LOGFONT lf;
  lf.lfHeight = 12;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  HFONT font = CreateFontIndirect(&lf);
  HFONT oldFont = SelectObject(dc, font);
  TextOut(dc, 36, 48, "Kn", 2);
  SetBkColor(dc, kBlue);
  RECT box{2, 56, 12, 62};
  ExtTextOut(dc, 2, 56, ETO_OPAQUE | ETO_CLIPPED, &box, "Ab", 2);
  RECT swatch{56, 20, 62, 26};
  // A system colour brush is not created here, so it is neither selected nor deleted.
  FillRect(dc, &swatch, SystemColourBrushHandle(COLOR_HIGHLIGHT));
  // The old font, pen and brush go back before their replacements are deleted, leaving the
  // context's own objects selected.
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
  // Pattern brushes: a monochrome one shows in the text and back colours.
  const uint8_t checker[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};  // word rows
  const uint32_t stripes[] = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00};
  HBITMAP checkerBitmap = CreateBitmap(8, 8, 1, 1, checker), stripeBitmap = CreateBitmap(2, 2, 1, 32, stripes);
  SetBkColor(dc, kRed);
  SetTextColor(dc, kBlue);
  // Each bitmap becomes a pattern brush for one rectangle, the checker at x 2 and the stripes at x
  // 14, both from y 54 to 63; the brush and then its bitmap are deleted after that rectangle.
  for (auto [bitmap, left] : {std::pair{checkerBitmap, 2}, std::pair{stripeBitmap, 14}}) {
    HBRUSH pattern = CreatePatternBrush(bitmap);
    HBRUSH old = SelectObject(dc, pattern);
    Rectangle(dc, left, 54, left + 10, 63);
    SelectObject(dc, old);
    DeleteObject(pattern);
    DeleteObject(bitmap);
  }
  // Block transfers from a colour bitmap, stretched, and from a monochrome one.
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0x808080, 0xFF00FF, 0x00FFFF, 0x123456};
  HBITMAP colour = CreateBitmap(3, 3, 1, 32, colours);
  const uint8_t rows[] = {0x40, 0, 0xA0, 0};  // 1-bit rows, word-aligned
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, rows);
  // One memory context is the source for both transfers: it holds the colour bitmap for the
  // stretch and then the monochrome one for the plain copy.
  HDC source = CreateCompatibleDC(nullptr);
  HBITMAP oldBitmap = SelectObject(source, colour);
  // The 3 x 3 colour bitmap is doubled to 6 x 6 at (40, 56).
  StretchBlt(dc, 40, 56, 6, 6, source, 0, 0, 3, 3, SRCCOPY);
  SelectObject(source, mono);
  // A monochrome source maps through the destination's text and back colours: blue here, and the
  // red set above.
  SetTextColor(dc, kBlue);
  BitBlt(dc, 50, 58, 3, 2, source, 0, 0, SRCCOPY);
  // The source's first bitmap goes back before the context and both bitmaps are deleted.
  SelectObject(source, oldBitmap);
  DeleteDC(source);
  DeleteObject(colour);
  DeleteObject(mono);
}

TEST(Metafile, PlayingARecordingDrawsTheSamePixelsAsDrawingDirectly) {
  // Both canvases are 64 x 64, which every coordinate in Scene fits.
  Canvas direct(64, 64), played(64, 64);
  Scene(direct.dc);
  HMETAFILE mf = Record(Scene);
  ASSERT_NE(mf, nullptr);
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_EQ(played.Pixels(), direct.Pixels());
  // Two blank canvases would also compare equal, so this checks that the red brush really drew.
  EXPECT_GT(direct.Count(kRed), 100);
  EXPECT_EQ(GetPixel(played.dc, 60, 60), kGreen);
  // The pattern's phase against the pixel grid decides which neighbour gets which colour. Either
  // order passes, as long as the two differ and use only the back and text colours.
  const COLORREF a = GetPixel(played.dc, 5, 57), b = GetPixel(played.dc, 6, 57);  // the checker
  EXPECT_TRUE((a == kRed && b == kBlue) || (a == kBlue && b == kRed)) << std::hex << a << " " << b;
  // Playing leaves the context's own objects and state selected.
  EXPECT_EQ(GetTextColor(played.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(played.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  // Bytes read back give a metafile that plays the same.
  HMETAFILE copy = FromBytes(BytesOf(mf));
  ASSERT_NE(copy, nullptr);
  Canvas again(64, 64);
  PlayMetaFile(again.dc, copy);
  EXPECT_EQ(again.Pixels(), direct.Pixels());
  // The copy and the recording are separate handles, each deleted once.
  DeleteMetaFile(copy);
  DeleteMetaFile(mf);
}

TEST(Metafile, RecordsAreStandardLittleEndianWords) {
  // y 258 puts a nonzero high byte in the MoveTo record (bytes 2, 1), and x -1 shows its sign as
  // 0xFF, 0xFF in the LineTo record.
  HMETAFILE mf = Record([](HDC dc) {
    MoveToEx(dc, 3, 258, nullptr);
    HPEN pen = CreatePen(PS_DASH, 2, RGB(1, 2, 3));
    SelectObject(dc, pen);
    LineTo(dc, -1, 4);
    DeleteObject(pen);
  });
  std::vector<uint8_t> expected = {
      1, 0, 9, 0, 0, 3, 38, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0,  // header: 38 words, 1 object, largest record 8
      5, 0, 0, 0, 0x14, 0x02, 2, 1, 3, 0,                     // MoveTo y = 258, x = 3
      8, 0, 0, 0, 0xFA, 0x02, 1, 0, 2, 0, 0, 0, 1, 2, 3, 0,   // CreatePenIndirect dash, width 2, colour
      4, 0, 0, 0, 0x2D, 0x01, 0, 0,                           // SelectObject 0
      5, 0, 0, 0, 0x13, 0x02, 4, 0, 0xFF, 0xFF,               // LineTo y = 4, x = -1
      4, 0, 0, 0, 0xF0, 0x01, 0, 0,                           // DeleteObject 0
      3, 0, 0, 0, 0, 0};                                      // end
  EXPECT_EQ(BytesOf(mf), expected);
  DeleteMetaFile(mf);
}

TEST(Metafile, ObjectSlotsAreReusedAfterDeletion) {
  HMETAFILE mf = Record([](HDC dc) {
    for (int i = 0; i < 50; ++i) {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(i, 0, 0));
      HPEN old = SelectObject(dc, pen);
      LineTo(dc, i, i);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  });
  std::vector<uint8_t> bytes = BytesOf(mf);
  // The count is the header word at bytes 10 and 11. If deleted slots were not reused, each of the
  // 50 pens would need a slot of its own.
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 2);  // the stock pen and one pen at a time
  DeleteMetaFile(mf);
}

TEST(Metafile, PlaysScaledIntoAFrame) {
  HMETAFILE mf = Record([](HDC dc) {
    SelectObject(dc, GetStockPen(NULL_PEN));
    SelectObject(dc, GetStockBrush(BLACK_BRUSH));
    Rectangle(dc, 0, 0, 11, 11);  // a null pen leaves the right and bottom edges out: 10 x 10
  });
  Canvas c(60, 40);
  // A 10 x 10 window extent maps to a 40 x 20 viewport at (5, 7). x scales by 4 and y by 2, so the
  // 10 x 10 square covers device x 5 to 44 and y 7 to 26.
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 10, 10, nullptr);
  SetViewportExtEx(c.dc, 40, 20, nullptr);
  SetViewportOrgEx(c.dc, 5, 7, nullptr);
  PlayMetaFile(c.dc, mf);
  SetMapMode(c.dc, MM_TEXT);  // pixels are read at device coordinates
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  struct Case { int x, y; COLORREF expected; };
  // Both inside corners are black, and one pixel beyond each edge is white: 5 + 10 * 4 = 45 and 7
  // + 10 * 2 = 27 are the first pixels left out.
  for (Case k : {Case{5, 7, 0}, Case{44, 26, 0}, Case{45, 26, kWhite}, Case{44, 27, kWhite}, Case{4, 7, kWhite},
                 Case{5, 6, kWhite}})
    EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.expected) << k.x << "," << k.y;
  DeleteMetaFile(mf);
}

// Splits each 16-bit word into its low byte, then its high byte, the little-endian order the
// recordings use.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) bytes.insert(bytes.end(), {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)});
  return bytes;
}

// A metafile of the given records (words after the header) with a header that fits them.
std::vector<uint8_t> WithHeader(std::initializer_list<uint16_t> records, uint16_t objects = 1) {
  uint16_t total = static_cast<uint16_t>(9 + records.size());
  // The size field counts words: 9 for the header plus the records. So WithHeader({3, 0, 0})
  // claims 12 words in 24 bytes. The largest-record word is fixed at 16, whatever the records are.
  std::vector<uint8_t> bytes = Words({1, 9, 0x0300, total, 0, objects, 16, 0, 0});
  std::vector<uint8_t> rest = Words(records);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

TEST(Metafile, BitmapsOfEveryDepthTheDibReaderTakesPlay) {
  // An 8-bit bitmap of two pixels (red, green) with a two-colour table: a form the recorder never writes.
  HMETAFILE eightBits = FromBytes(WithHeader({40, 0, 0x0F43, 0x20, 0xCC, 0, 1, 2, 0, 0, 1, 2, 0, 0,
                                              40, 0, 2, 0, 1, 0, 1, 8, 0, 0, 4, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                                              0x0000, 0x00FF, 0xFF00, 0x0000, 0x0100, 0x0000, 3, 0, 0}));
  ASSERT_NE(eightBits, nullptr);
  // The canvas is 2 x 1, the bitmap's own size, and each of its two pixels is read back.
  Canvas c(2, 1);
  EXPECT_TRUE(PlayMetaFile(c.dc, eightBits));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(0, 255, 0));
  DeleteMetaFile(eightBits);
}

TEST(Metafile, MalformedBytesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Byte 4 is the low byte of the version word 0x0300, so that word becomes 0x0307. Byte 6 is the
  // low byte of the size in words, raised from 12 to 40 while only 24 bytes are given.
  std::vector<uint8_t> wrongVersion = WithHeader({3, 0, 0});
  wrongVersion[4] = 7;
  std::vector<uint8_t> longerThanGiven = WithHeader({3, 0, 0});
  longerThanGiven[6] = 40;
  // Each record starts with its size in words, as two words, then its function word. For example,
  // the record beyond the end claims 9 words where only 8 follow the header, end record included,
  // and the object overflow creates two brushes against the default table of 1.
  const Case cases[] = {
      {"nothing", {}},
      {"wrong version", wrongVersion},
      {"header size beyond the bytes", longerThanGiven},
      {"no end record", WithHeader({5, 0, 0x0213, 1, 1})},
      {"record size 0", WithHeader({0, 0, 0x0213, 3, 0, 0})},
      {"record beyond the end", WithHeader({9, 0, 0x0213, 1, 1, 3, 0, 0})},
      {"rectangle without its corners", WithHeader({5, 0, 0x041B, 1, 1, 3, 0, 0})},
      {"polygon of more points than given", WithHeader({6, 0, 0x0324, 40, 1, 1, 3, 0, 0})},
      {"polygon of a negative count", WithHeader({4, 0, 0x0324, 0xFFFF, 3, 0, 0})},
      {"text longer than given", WithHeader({7, 0, 0x0521, 200, 0x4141, 0, 0, 3, 0, 0})},
      {"selection of an empty slot", WithHeader({4, 0, 0x012D, 0, 3, 0, 0})},
      {"selection beyond the table", WithHeader({4, 0, 0x012D, 9, 3, 0, 0})},
      {"more objects than the table holds",
       WithHeader({7, 0, 0x02FC, 0, 0, 0, 0, 7, 0, 0x02FC, 0, 0, 0, 0, 3, 0, 0})},
      {"font without its fields", WithHeader({5, 0, 0x02FB, 12, 0, 3, 0, 0})},
      {"bitmap of more pixels than given",
       WithHeader({34, 0, 0x0F43, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0,  // 31 words of parameters
                   40, 0, 2, 0, 2, 0, 1, 32, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0})},
  };
  // Each stream must be refused outright.
  for (const Case& k : cases) EXPECT_EQ(FromBytes(k.bytes), nullptr) << k.what;
  // A restore of more saves than the metafile made leaves the player's context alone.
  HMETAFILE restoring = FromBytes(WithHeader({4, 0, 0x0127, 0xFFFF, 4, 0, 0x0127, 1, 3, 0, 0}));
  ASSERT_NE(restoring, nullptr);
  Canvas c(4, 4);
  SetTextColor(c.dc, kRed);
  SaveDC(c.dc);
  SetTextColor(c.dc, kBlue);
  EXPECT_TRUE(PlayMetaFile(c.dc, restoring));
  // The player's SaveDC came before playing, so a restore that reached it would bring the text
  // colour back to red; it stays blue.
  EXPECT_EQ(GetTextColor(c.dc), kBlue);
  DeleteMetaFile(restoring);
  // The same brush creation as the overflow case, but once, followed by a selection of slot 0,
  // which is now filled. It must be accepted, so the refusals above come from the field each case
  // breaks.
  HMETAFILE good = FromBytes(WithHeader({7, 0, 0x02FC, 0, 0, 0, 0, 4, 0, 0x012D, 0, 3, 0, 0}));
  EXPECT_NE(good, nullptr);
  DeleteMetaFile(good);
}

TEST(Metafile, EveryTruncationOfARecordingIsRefused) {
  HMETAFILE mf = Record(Scene);
  std::vector<uint8_t> bytes = BytesOf(mf);
  // Every prefix shorter than the whole recording, from 0 bytes up, must be refused, wherever the
  // cut lands.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(n), bytes.data()), nullptr) << n;
  DeleteMetaFile(mf);
}

// Region fills, frames, inversions and clip regions, drawn the way the drawing operations use them.
void RegionScene(HDC dc) {
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
  HRGN oval = CreateEllipticRgn(2, 2, 22, 16);
  FillRgn(dc, oval, red);
  HRGN box = CreateRectRgn(26, 2, 40, 14);
  // Width 2 and height 1: the frame's sides are two pixels wide, its top and bottom one high.
  FrameRgn(dc, box, blue, 2, 1);
  HBRUSH old = SelectObject(dc, blue);
  POINT wedge[] = {{44, 2}, {62, 2}, {44, 20}};
  HRGN triangle = CreatePolygonRgn(wedge, 3, ALTERNATE);
  // The triangle is painted with the selected blue brush and then inverted, so it ends up yellow.
  PaintRgn(dc, triangle);
  InvertRgn(dc, triangle);
  // A clip of two separate rectangles: the fill shows only inside them.
  HRGN clip = CreateRectRgn(4, 24, 12, 34);
  HRGN second = CreateRectRgn(20, 28, 30, 40);
  // The union of both rectangles replaces clip, while second stays a region of its own and is
  // deleted with the others.
  CombineRgn(clip, clip, second, RGN_OR);
  SelectClipRgn(dc, clip);
  SelectObject(dc, GetStockPen(NULL_PEN));
  Rectangle(dc, 0, 20, 40, 44);
  SelectClipRgn(dc, nullptr);
  RECT frame{44, 26, 60, 40}, inverted{46, 50, 58, 60};
  FrameRect(dc, &frame, red);
  InvertRect(dc, &inverted);
  Rectangle(dc, 2, 50, 10, 60);  // drawn everywhere again: the clip was reset
  SelectObject(dc, old);
  // The regions are deleted only after every call that uses them, the clip selection included.
  for (HRGN r : {oval, box, triangle, clip, second}) DeleteObject(r);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(MetafileRegions, PlayingRegionCallsDrawsTheSamePixelsAsDrawingDirectly) {
  Canvas direct(64, 64), played(64, 64);
  RegionScene(direct.dc);
  HMETAFILE mf = Record(RegionScene);
  ASSERT_NE(mf, nullptr);
  EXPECT_TRUE(PlayMetaFile(played.dc, mf));
  EXPECT_EQ(played.Pixels(), direct.Pixels());
  struct Case { int x, y; COLORREF expected; const char* what; };
  // The frame's left side covers x 26 and 27, so (27, 8) is blue and (28, 8) is inside. Inverting
  // the white canvas at (50, 55) gives black.
  for (Case k : {Case{12, 9, kRed, "oval filled"}, Case{2, 2, kWhite, "outside the oval"},
                 Case{27, 8, kBlue, "frame two wide"}, Case{28, 8, kWhite, "inside the frame"},
                 Case{33, 2, kBlue, "frame one high"}, Case{47, 4, RGB(255, 255, 0), "painted blue, inverted"},
                 Case{6, 30, kBlue, "inside the clip"}, Case{15, 30, kWhite, "between the clips"},
                 Case{44, 30, kRed, "rectangle frame"}, Case{50, 55, 0, "inverted white"},
                 Case{5, 55, kBlue, "after the clip reset"}})
    EXPECT_EQ(GetPixel(played.dc, k.x, k.y), k.expected) << k.what;
  // The read-back bytes, now holding region records, must be accepted whole and refused at every
  // shorter length.
  const std::vector<uint8_t> bytes = BytesOf(mf);
  HMETAFILE copy = FromBytes(bytes);
  ASSERT_NE(copy, nullptr) << "the region records pass the check";
  DeleteMetaFile(copy);
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_EQ(SetMetaFileBitsEx(static_cast<UINT>(n), bytes.data()), nullptr) << n;
  DeleteMetaFile(mf);
}

TEST(MetafileRegions, ARegionIsRecordedAsAStandardRegionObjectAndDeletedAfterItsCall) {
  HMETAFILE mf = Record([](HDC dc) {
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HRGN region = CreateRectRgn(2, 3, 10, 7);
    FillRgn(dc, region, brush);
    DeleteObject(region);
    DeleteObject(brush);
  });
  std::vector<uint8_t> records(BytesOf(mf));
  records.erase(records.begin(), records.begin() + 18);  // the header
  EXPECT_EQ(records, Words({
                         7, 0, 0x02FC, 0, 0x0201, 0x0003, 0,            // CreateBrushIndirect: solid, colour
                         20, 0, 0x06FF,                                 // CreateRegion:
                         0, 6, 0, 0, 34, 1, 2, 2, 3, 10, 7,             // type 6, 34 bytes, 1 scan, bounds
                         2, 3, 7, 2, 10, 2,                             // the scan: 2 ends, top, bottom, ends, 2
                         5, 0, 0x0228, 1, 0,                            // FillRegion region 1, brush 0
                         4, 0, 0x01F0, 1,                               // DeleteObject 1 (the region)
                         4, 0, 0x01F0, 0,                               // DeleteObject 0 (the brush)
                         3, 0, 0}));
  DeleteMetaFile(mf);
}

TEST(MetafileRegions, ClipRegionsScaleWithThePictureAndStayInsideThePlayersClip) {
  HMETAFILE mf = Record([](HDC dc) {
    HRGN clip = CreateRectRgn(0, 0, 5, 10);  // the left half of the picture
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    SelectObject(dc, GetStockPen(NULL_PEN));
    SelectObject(dc, GetStockBrush(BLACK_BRUSH));
    Rectangle(dc, 0, 0, 11, 11);
    SelectClipRgn(dc, nullptr);
    Rectangle(dc, 0, 8, 11, 11);  // the bottom rows, everywhere the player allows
  });
  Canvas c(60, 40);
  // This clip is set in device coordinates before any mapping, so it cuts at device x 30.
  IntersectClipRect(c.dc, 0, 0, 30, 40);  // the player lets nothing right of x = 30 be drawn
  SetMapMode(c.dc, MM_ANISOTROPIC);
  SetWindowExtEx(c.dc, 10, 10, nullptr);
  SetViewportExtEx(c.dc, 40, 20, nullptr);
  // The mapping from the frame test applies here too. The recorded clip from x 0 to 5 covers
  // device x 5 to 24, and the last rectangle's rows 8 to 10 cover device y 23 to 26.
  SetViewportOrgEx(c.dc, 5, 7, nullptr);
  PlayMetaFile(c.dc, mf);
  SetMapMode(c.dc, MM_TEXT);
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  SelectClipRgn(c.dc, nullptr);
  struct Case { int x, y; COLORREF expected; };
  // (24, 20) is the scaled clip's last column and (25, 20) the first outside it. On row 25 the
  // unclipped rectangle still stops at the player's x 30, so (44, 25) stays white even though the
  // picture reaches x 44.
  for (Case k : {Case{5, 7, 0}, Case{24, 20, 0}, Case{25, 20, kWhite}, Case{29, 25, 0}, Case{30, 25, kWhite},
                 Case{44, 25, kWhite}})
    EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.expected) << k.x << "," << k.y;
  DeleteMetaFile(mf);
}

TEST(MetafileRegions, MalformedRegionRecordsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The fill and frame cases need two objects and so pass 2 as the table size; the clip case names
  // slot 0, which holds a brush.
  const Case cases[] = {
      {"region header cut short", WithHeader({8, 0, 0x06FF, 0, 6, 0, 0, 22, 3, 0, 0})},
      {"not of the region type", WithHeader({14, 0, 0x06FF, 0, 5, 0, 0, 22, 0, 0, 0, 0, 0, 0, 3, 0, 0})},
      {"more scans than given",
       WithHeader({20, 0, 0x06FF, 0, 6, 0, 0, 34, 2, 2, 0, 0, 4, 4, 2, 0, 4, 0, 4, 2, 3, 0, 0})},
      {"odd count of ends",
       WithHeader({19, 0, 0x06FF, 0, 6, 0, 0, 32, 1, 1, 0, 0, 4, 4, 1, 0, 4, 0, 1, 3, 0, 0})},
      {"closing count differs",
       WithHeader({20, 0, 0x06FF, 0, 6, 0, 0, 34, 1, 2, 0, 0, 4, 4, 2, 0, 4, 0, 4, 4, 3, 0, 0})},
      {"fill with an empty slot", WithHeader({5, 0, 0x0228, 0, 0, 3, 0, 0})},
      {"fill whose brush is a region",
       WithHeader({14, 0, 0x06FF, 0, 6, 0, 0, 22, 0, 0, 0, 0, 0, 0, 5, 0, 0x0228, 0, 0, 3, 0, 0}, 2)},
      {"frame without its sizes",
       WithHeader({14, 0, 0x06FF, 0, 6, 0, 0, 22, 0, 0, 0, 0, 0, 0, 7, 0, 0x02FC, 0, 0, 0, 0, 5, 0, 0x0429, 0, 1,
                   3, 0, 0},
                  2)},
      {"clip of a brush", WithHeader({7, 0, 0x02FC, 0, 0, 0, 0, 4, 0, 0x012C, 0, 3, 0, 0})},
  };
  for (const Case& k : cases) EXPECT_EQ(FromBytes(k.bytes), nullptr) << k.what;
  // A region record with no scans, followed by a record that uses its slot 0.
  HMETAFILE empty = FromBytes(WithHeader({14, 0, 0x06FF, 0, 6, 0, 0, 22, 0, 0, 0, 0, 0, 0, 4, 0, 0x012B, 0, 3, 0, 0}));
  EXPECT_NE(empty, nullptr) << "an empty region is well formed";
  DeleteMetaFile(empty);
}

}  // namespace
