/*
 * Checks the GDI layer's drawing rules pixel by pixel on Canvas surfaces, which the tests expect
 * to start white with a black pen. The areas covered are rectangle and fill extents, line end
 * points, raster operations, clip regions and origins, pattern brushes, block transfers, text
 * measurement, region combining and fill modes, object lifetimes and bitmap bits. The window tests
 * use Painter, whose WM_PAINT fills whatever BeginPaint allows in black. They show that painting
 * is clipped to the update area, and that pixels drawn through GetDC stay in the window's image.
 * Selected objects are restored before deletion, except where deletion while selected is itself
 * under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cwnd.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "Canvas.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0),
                   kBlue = RGB(0, 0, 255);

// Rectangle from 2,3 to 10,8 covers x 2..9 and y 3..7, because the right and bottom edges are
// excluded. The default pen outlines it in black and the selected brush fills the inside.
TEST(Drawing, ARectangleOutlinesWithThePenAndFillsWithTheBrushExcludingRightAndBottom) {
  Canvas c(20, 20);
  HBRUSH red = CreateSolidBrush(kRed);
  HBRUSH oldBrush = SelectObject(c.dc, red);
  Rectangle(c.dc, 2, 3, 10, 8);
  struct Case { int x, y; COLORREF expected; };
  for (Case k : {Case{2, 3, kBlack}, Case{9, 7, kBlack}, Case{9, 3, kBlack}, Case{10, 8, kWhite}, Case{10, 5, kWhite},
                 Case{5, 5, kRed}, Case{1, 3, kWhite}})
    EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.expected) << k.x << "," << k.y;
  // The outline is two rows of 8 pixels plus two columns of the 3 pixels between them, 22 in all.
  // The fill is the 6 by 3 interior, 18 pixels.
  EXPECT_EQ(c.Count(kBlack), 2 * 8 + 2 * 3);
  EXPECT_EQ(c.Count(kRed), 6 * 3);
  SelectObject(c.dc, oldBrush);
  DeleteObject(red);
}

TEST(Drawing, FillRectCoversExactlyTheRectangleAndLinesLeaveTheirLastPixel) {
  Canvas c(20, 20);
  RECT r{4, 4, 8, 6};
  FillRect(c.dc, &r, GetStockBrush(BLACK_BRUSH));
  // The rectangle 4,4 to 8,6 covers x 4..7 and y 4..5, a 4 by 2 block of 8 pixels.
  EXPECT_EQ(c.Count(kBlack), 8);
  EXPECT_EQ(GetPixel(c.dc, 7, 5), kBlack);
  EXPECT_EQ(GetPixel(c.dc, 8, 5), kWhite);
  MoveToEx(c.dc, 0, 10, nullptr);
  // A line from x 0 to x 6 draws 0..5 and leaves x 6 for the next segment, while the current
  // position moves to the end point.
  LineTo(c.dc, 6, 10);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(GetPixel(c.dc, x, 10), kBlack) << x;
  EXPECT_EQ(GetPixel(c.dc, 6, 10), kWhite);
  POINT at;
  GetCurrentPositionEx(c.dc, &at);
  EXPECT_EQ(at, (POINT{6, 10}));
  // A system colour index + 1 stands for that colour's brush.
  RECT s{0, 0, 2, 2};
  // The brush must paint exactly what GetSysColor reports for the same index.
  FillRect(c.dc, &s, SystemColourBrushHandle(COLOR_BTNSHADOW));
  EXPECT_EQ(GetPixel(c.dc, 1, 1), GetSysColor(COLOR_BTNSHADOW));
}

// Each line must draw its start pixel and not its end pixel, in either direction. The count is the
// larger of the x and y distances: 6 for the horizontal run, 7 for both 7-step lines, 31 for the
// 31 by 24 diagonal, and 0 when both ends coincide.
TEST(Drawing, ThinLinesDrawTheirFirstPixelAndLeaveTheirLastWhicheverWayTheyGo) {
  struct Line { int x0, y0, x1, y1, pixels; };
  // R2_NOT turns white into black, so both modes can be counted with the same black test.
  for (int mode : {R2_COPYPEN, R2_NOT}) {
    for (Line l : {Line{0, 10, 6, 10, 6}, Line{6, 10, 0, 10, 6}, Line{2, 9, 2, 2, 7}, Line{9, 9, 2, 2, 7},
                   Line{36, 36, 5, 12, 31}, Line{5, 12, 36, 36, 31}, Line{8, 8, 8, 8, 0}}) {
      Canvas c(40, 40);
      SetROP2(c.dc, mode);
      MoveToEx(c.dc, l.x0, l.y0, nullptr);
      LineTo(c.dc, l.x1, l.y1);
      const std::string line = std::to_string(l.x0) + "," + std::to_string(l.y0) + " to " + std::to_string(l.x1) +
                               "," + std::to_string(l.y1) + " mode " + std::to_string(mode);
      EXPECT_EQ(c.Count(kBlack), l.pixels) << line;
      // A zero-length line draws nothing, so its start pixel is checked only when pixels are
      // expected.
      if (l.pixels) {
        EXPECT_EQ(GetPixel(c.dc, l.x0, l.y0), kBlack) << line;
      }
      EXPECT_EQ(GetPixel(c.dc, l.x1, l.y1), kWhite) << line;
    }
  }
  // A polyline's segments meet without drawing their shared pixel twice, so
  // an inverting pen leaves no gap at the corners.
  Canvas c(20, 20);
  // Under R2_NOT a pixel drawn twice would turn back to white, so black corners show that each
  // corner is drawn once.
  SetROP2(c.dc, R2_NOT);
  POINT corner[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}};
  Polyline(c.dc, corner, 4);
  EXPECT_EQ(GetPixel(c.dc, 12, 2), kBlack);
  EXPECT_EQ(GetPixel(c.dc, 12, 12), kBlack);
  // Three 10-pixel segments each leave their last pixel to the next, giving 30 pixels. The final
  // end point 2,12 stays undrawn.
  EXPECT_EQ(c.Count(kBlack), 30);
}

// Endpoints near the limits of int must still yield the visible part: all of row 5 and the
// canvas's main diagonal.
TEST(Drawing, ALineReachingFarOutsideDrawsWhatShowsAtOnce) {
  Canvas c(20, 20);
  MoveToEx(c.dc, -2000000000, 5, nullptr);
  LineTo(c.dc, 2000000000, 5);
  MoveToEx(c.dc, 2000000000, 2000000000, nullptr);
  LineTo(c.dc, -2000000000, -2000000000);
  for (int x = 0; x < 20; ++x) {
    EXPECT_EQ(GetPixel(c.dc, x, 5), kBlack) << x;
    EXPECT_EQ(GetPixel(c.dc, x, x), kBlack) << x;
  }
  // 20 pixels on row 5 plus 20 on the diagonal, less the shared pixel 5,5, gives 39.
  EXPECT_EQ(c.Count(kBlack), 39);
}

// These three raster operations undo themselves when applied twice. So drawing the same ellipse,
// polyline and line twice must restore the canvas in each mode, gaps of the dotted pen included.
TEST(Drawing, XorAndNotDrawnTwiceRestoreThePicture) {
  Canvas c(40, 40);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT half{0, 0, 20, 40};
  FillRect(c.dc, &half, blue);
  std::vector<COLORREF> before = c.Pixels();
  HPEN dotted = CreatePen(PS_DOT, 1, kRed);
  HPEN oldPen = SelectObject(c.dc, dotted);
  HBRUSH oldBrush = SelectObject(c.dc, blue);
  POINT zigzag[] = {{1, 1}, {30, 5}, {5, 30}, {38, 38}};
  for (int mode : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
    SetROP2(c.dc, mode);
    for (int pass = 0; pass < 2; ++pass) {
      Ellipse(c.dc, 5, 5, 35, 25);
      Polyline(c.dc, zigzag, 4);
      MoveToEx(c.dc, 0, 35, nullptr);
      LineTo(c.dc, 39, 20);
      // The first pass must change something; otherwise the restore check below would pass without
      // testing anything.
      if (pass == 0) {
        EXPECT_NE(c.Pixels(), before) << "mode " << mode << " drew nothing";
      }
    }
    EXPECT_EQ(c.Pixels(), before) << "mode " << mode;
  }
  SelectObject(c.dc, oldPen);
  SelectObject(c.dc, oldBrush);
  DeleteObject(dotted);
  DeleteObject(blue);
}

TEST(Drawing, ClipRegionsLimitDrawingAndOriginsMoveIt) {
  Canvas c(30, 30);
  HRGN ellipse = CreateEllipticRgn(0, 0, 30, 30);
  // An elliptic clip is not a rectangle, so it is reported as a complex region.
  EXPECT_EQ(SelectClipRgn(c.dc, ellipse), COMPLEXREGION);
  RECT all{0, 0, 30, 30};
  FillRect(c.dc, &all, GetStockBrush(BLACK_BRUSH));
  EXPECT_EQ(GetPixel(c.dc, 15, 15), kBlack);
  // Outside the clip region, GetPixel answers CLR_INVALID rather than the pixel's colour.
  EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID) << "outside the clip";
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(c.dc, 29, 29), kWhite);
  // Viewport and window origins shift logical coordinates; clip rectangles are logical too.
  SetViewportOrgEx(c.dc, 10, 10, nullptr);
  SetWindowOrgEx(c.dc, 2, 0, nullptr);
  IntersectClipRect(c.dc, 2, 0, 4, 2);  // device (10, 10) to (12, 12)
  RECT r{0, 0, 10, 10};
  // The fill asks for logical 0..10, but only the clip square reaches the surface. Logical x 2
  // minus window origin 2 plus viewport origin 10 gives device x 10.
  FillRect(c.dc, &r, GetStockBrush(GRAY_BRUSH));
  SelectClipRgn(c.dc, nullptr);
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  SetWindowOrgEx(c.dc, 0, 0, nullptr);
  // Clip and origins are reset first so the checks read device pixels: four grey pixels at 10..11
  // in each direction.
  EXPECT_EQ(c.Count(RGB(128, 128, 128)), 4);
  EXPECT_EQ(GetPixel(c.dc, 11, 11), RGB(128, 128, 128));
  DeleteObject(ellipse);
}

TEST(Drawing, PatternBrushesTileInTheTextAndBackColours) {
  Canvas c(16, 16);
  const uint8_t checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH pattern = CreatePatternBrush(bits);
  // The fills below need the brush to keep working after its bitmap has been deleted.
  DeleteObject(bits);
  SetTextColor(c.dc, kRed);  // the pattern's 0 bits
  SetBkColor(c.dc, kBlue);   // its 1 bits
  RECT all{0, 0, 16, 16};
  FillRect(c.dc, &all, pattern);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kBlue);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), kRed);
  EXPECT_EQ(GetPixel(c.dc, 0, 1), kRed);
  EXPECT_EQ(GetPixel(c.dc, 9, 8), kRed) << "tiles repeat every 8 pixels";
  // Half of the 256 pixels take each colour.
  EXPECT_EQ(c.Count(kRed), 128);
  // Moving the brush origin one pixel right changes which pattern column falls on x 0.
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  FillRect(c.dc, &all, pattern);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kRed) << "a brush origin shifts the tiles";
  DeleteObject(pattern);

  // A pattern bitmap from a resource library keeps its pixels.
  HMODULE lib = LoadLibrary("kntestres");
  ASSERT_NE(lib, nullptr);
  // Resource 10 in the test library is expected to be an 8 by 3 bitmap, and resource 11 to be
  // absent, giving null.
  HBITMAP loaded = LoadBitmap(lib, MAKEINTRESOURCE(10));
  ASSERT_NE(loaded, nullptr);
  BITMAP info;
  GetObject(loaded, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmBitsPixel, 32) << "red pixels make it a colour bitmap";
  HDC source = CreateCompatibleDC(c.dc);
  HBITMAP oldSource = SelectObject(source, loaded);
  BitBlt(c.dc, 0, 0, 8, 3, source, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(c.dc, 1, 0), kWhite);
  EXPECT_EQ(GetPixel(c.dc, 0, 2), kRed);
  SelectObject(source, oldSource);
  DeleteDC(source);
  DeleteObject(loaded);
  EXPECT_EQ(LoadBitmap(lib, MAKEINTRESOURCE(11)), nullptr);
  FreeLibrary(lib);
}

TEST(Drawing, BlockTransfersApplyTheirRasterOperations) {
  Canvas source(4, 1), target(4, 1);
  SetPixel(source.dc, 0, 0, RGB(0xF0, 0x0F, 0xFF));
  SetPixel(source.dc, 1, 0, kBlack);
  struct Case { DWORD rop; COLORREF destination, expected; };
  // Worked for SRCAND: F0 & 3C = 30, 0F & FF = 0F, FF & 00 = 00. SRCINVERT with white XORs each
  // channel with FF, and DSTINVERT turns 12 into ED.
  const Case cases[] = {
      {SRCCOPY, kRed, RGB(0xF0, 0x0F, 0xFF)},
      {SRCAND, RGB(0x3C, 0xFF, 0x00), RGB(0x30, 0x0F, 0x00)},
      {SRCPAINT, RGB(0x0F, 0x00, 0x00), RGB(0xFF, 0x0F, 0xFF)},
      {SRCINVERT, RGB(0xFF, 0xFF, 0xFF), RGB(0x0F, 0xF0, 0x00)},
      {NOTSRCCOPY, kRed, RGB(0x0F, 0xF0, 0x00)},
      {DSTINVERT, RGB(0x12, 0x34, 0x56), RGB(0xED, 0xCB, 0xA9)},
      {BLACKNESS, kRed, kBlack},
      {WHITENESS, kRed, kWhite},
  };
  for (const Case& k : cases) {
    SetPixel(target.dc, 0, 0, k.destination);
    BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, k.rop);
    EXPECT_EQ(GetPixel(target.dc, 0, 0), k.expected) << std::hex << k.rop;
  }
  // Transfers out of a monochrome bitmap draw its 0 bits in the text colour and its 1 bits in the back colour.
  HBITMAP mono = CreateBitmap(2, 1, 1, 1, std::vector<uint8_t>{0x40, 0}.data());
  HDC monoDc = CreateCompatibleDC(nullptr);
  HBITMAP old = SelectObject(monoDc, mono);
  SetTextColor(target.dc, kRed);
  SetBkColor(target.dc, kBlue);
  BitBlt(target.dc, 0, 0, 2, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(target.dc, 0, 0), kRed);
  EXPECT_EQ(GetPixel(target.dc, 1, 0), kBlue);
  // StretchBlt scales: one source pixel fills the whole target.
  StretchBlt(target.dc, 0, 0, 4, 1, source.dc, 1, 0, 1, 1, SRCCOPY);
  // Source pixel 1 is black, and stretching it fills all four target pixels.
  EXPECT_EQ(target.Count(kBlack), 4);
  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(Drawing, TextExtentsAreNonZeroAndMatchWhatIsDrawn) {
  Canvas c(200, 40);
  SIZE one, two;
  ASSERT_TRUE(GetTextExtentPoint32(c.dc, "Hello", 5, &one));
  GetTextExtentPoint32(c.dc, "HelloHello", 10, &two);
  EXPECT_GT(one.cx, 0);
  EXPECT_GT(one.cy, 0);
  // Twice the text must measure twice the width, with one pixel allowed for rounding.
  EXPECT_NEAR(two.cx, 2 * one.cx, 1);
  EXPECT_EQ(two.cy, one.cy);
  TEXTMETRIC tm;
  GetTextMetrics(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, one.cy);
  // The cell height is ascent plus descent, the same height the extent reports.
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  SetBkMode(c.dc, TRANSPARENT);
  TextOut(c.dc, 10, 5, "Hello", 5);
  int inside = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      // A pixel counts as inside when it falls in the box at the drawing origin 10,5 with the
      // measured extent. Every drawn pixel must be inside, so the extent is never smaller than the
      // ink.
      bool in = x >= 10 && x < 10 + one.cx && y >= 5 && y < 5 + one.cy;
      if (GetPixel(c.dc, x, y) != kWhite) {
        (in ? inside : outside)++;
      }
    }
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // An opaque background fills the text's cell; updating the position moves it to the text's end.
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, kBlue);
  // TA_UPDATECP makes TextOut ignore its 0,0, draw at the current position 100,20, and then
  // advance that position by the string's width.
  SetTextAlign(c.dc, TA_UPDATECP);
  MoveToEx(c.dc, 100, 20, nullptr);
  TextOut(c.dc, 0, 0, "Hello", 5);
  POINT at;
  GetCurrentPositionEx(c.dc, &at);
  EXPECT_EQ(at, (POINT{100 + one.cx, 20}));
  // The opaque cell is one.cx by one.cy, and more than half of it must show the blue back colour
  // around the glyphs.
  EXPECT_GT(c.Count(kBlue), one.cx * one.cy / 2);
}

TEST(Regions, CombineAndTestByFillMode) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
  struct Case { int mode, result; POINT in, notIn; };
  // AND of the two overlapping squares is the 5 by 5 square, a single rectangle. OR, XOR and DIFF
  // each leave a non-rectangular shape.
  for (Case k : {Case{RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}}, Case{RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
                 Case{RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}}, Case{RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}}}) {
    EXPECT_EQ(CombineRgn(out, a, b, k.mode), k.result) << k.mode;
    EXPECT_TRUE(PtInRegion(out, k.in.x, k.in.y)) << k.mode;
    EXPECT_FALSE(PtInRegion(out, k.notIn.x, k.notIn.y)) << k.mode;
  }
  HRGN far = CreateRectRgn(50, 50, 60, 60);
  // Regions that do not touch intersect to an empty region.
  EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(b, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{5, 5, 15, 15}));
  // A star's middle is outside under the alternate rule and inside under winding.
  POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}};
  HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE), winding = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alternate, 50, 50));
  EXPECT_TRUE(PtInRegion(winding, 50, 50));
  // 50,10 lies in the star's top point, which is covered once, so the alternate rule also includes
  // it.
  EXPECT_TRUE(PtInRegion(alternate, 50, 10));
  for (HRGN r : {a, b, out, far, alternate, winding}) DeleteObject(r);
}

TEST(Objects, AnObjectDeletedWhileSelectedLivesUntilDeselected) {
  Canvas c(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HPEN old = SelectObject(c.dc, red);
  // DeleteObject succeeds while the pen is selected, yet the pen keeps drawing red until it is
  // deselected.
  EXPECT_TRUE(DeleteObject(red));
  SetPixel(c.dc, 0, 0, kWhite);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 2, 0);
  EXPECT_EQ(GetPixel(c.dc, 0, 0), kRed);
  EXPECT_EQ(SelectObject(c.dc, old), nullptr) << "the pen is gone once deselected";
  // A bitmap compatible with the 32-bit canvas has 32 bits a pixel.
  HBITMAP b = CreateCompatibleBitmap(c.dc, 2, 2);
  BITMAP info;
  GetObject(b, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  HDC other = CreateCompatibleDC(nullptr);
  // The canvas bitmap is still selected into the canvas context, so selecting it into another
  // context fails.
  EXPECT_EQ(SelectObject(other, c.bitmap), nullptr) << "a bitmap is selected into one context at a time";
  HBITMAP fromMono = CreateCompatibleBitmap(other, 2, 2);
  GetObject(fromMono, sizeof info, &info);
  EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory context is monochrome, as on Windows";
  DeleteDC(other);
  DeleteObject(b);
  DeleteObject(fromMono);
}

TEST(Objects, BitmapBitsRoundTripInTheCreationLayout) {
  const uint8_t colour[8] = {0x10, 0x20, 0x30, 0, 0xFF, 0xFF, 0xFF, 0};
  HBITMAP b = CreateBitmap(2, 1, 1, 32, colour);
  uint8_t out[8] = {};
  // Two pixels of 4 bytes each make 8 bytes.
  EXPECT_EQ(GetBitmapBits(b, sizeof out, out), 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(colour, colour + 8));
  EXPECT_EQ(GetBitmapBits(b, 7, out), 0) << "a buffer too small gets nothing";
  const uint8_t other[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(SetBitmapBits(b, sizeof other, other), 8);
  GetBitmapBits(b, sizeof out, out);
  EXPECT_EQ(out[4], 4);
  // A 4 by 2 monochrome bitmap uses one byte of 4 bits per row, padded to two bytes, 4 bytes in
  // all.
  const uint8_t mono[4] = {0xA0, 0, 0x50, 0};
  HBITMAP m = CreateBitmap(4, 2, 1, 1, mono);
  uint8_t monoOut[4];
  EXPECT_EQ(GetBitmapBits(m, sizeof monoOut, monoOut), 4);
  EXPECT_EQ(std::vector<uint8_t>(monoOut, monoOut + 4), std::vector<uint8_t>(mono, mono + 4));
  DeleteObject(b);
  DeleteObject(m);
}

// Paints through the window procedure: fills everything it is given in black.
class Painter : public CWnd {
 public:
  // Counts WM_PAINT deliveries so a test can tell whether an update led to a paint.
  int paints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_PAINT) return CWnd::WindowProc(message, wParam, lParam);
    ++paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    // The 1000 by 1000 fill is larger than any test window, so the clip that BeginPaint sets, not
    // this rectangle, decides what is painted.
    RECT all{0, 0, 1000, 1000};
    FillRect(dc, &all, GetStockBrush(BLACK_BRUSH));
    EndPaint(m_hWnd, &ps);
    return 0;
  }
};

TEST(WindowDrawing, PaintIsClippedToTheUpdateAreaAndTheBackingImageKeepsDrawing) {
  Painter w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0));
  // A new window starts wholly invalid, so the first UpdateWindow paints it all black once.
  UpdateWindow(w.m_hWnd);
  EXPECT_EQ(w.paints, 1);
  HDC dc = w.GetDC();
  RECT all{0, 0, 40, 30};
  // Drawing through GetDC validates nothing; the white must stay in the window's image.
  FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
  w.ReleaseDC(dc);
  RECT part{10, 10, 20, 15};
  // FALSE keeps the background from being erased, so only the painter's black can change the part.
  w.InvalidateRect(&part, FALSE);
  w.UpdateWindow();
  EXPECT_EQ(w.paints, 2);
  UpdateWindow(w.m_hWnd);
  EXPECT_EQ(w.paints, 2) << "painting validated the area";
  dc = w.GetDC();
  EXPECT_EQ(GetPixel(dc, 10, 10), kBlack);
  EXPECT_EQ(GetPixel(dc, 19, 14), kBlack);
  // 20,14 lies just right of the part, because the right edge is excluded.
  EXPECT_EQ(GetPixel(dc, 20, 14), kWhite);
  EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
  w.ReleaseDC(dc);
  w.DestroyWindow();
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID) << "a released context draws nowhere";
}

TEST(WindowDrawing, ScrollingMovesPixelsAndInvalidatesWhatIsUncovered) {
  Painter w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "scroll", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, 0));
  // With the window validated first, only the area uncovered by the scroll is pending afterwards.
  ValidateRect(w.m_hWnd, nullptr);
  HDC dc = w.GetDC();
  RECT all{0, 0, 40, 30}, mark{0, 0, 2, 2};
  FillRect(dc, &all, GetStockBrush(WHITE_BRUSH));
  FillRect(dc, &mark, GetStockBrush(BLACK_BRUSH));
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  // Shifting by 10,5 moves the 2 by 2 mark to x 10..11, y 5..6. It uncovers an L-shaped strip
  // along the left and top edges, which is why the region is complex and its box is the whole
  // client area.
  EXPECT_EQ(ScrollWindowEx(w.m_hWnd, 10, 5, nullptr, nullptr, uncovered, &box, SW_INVALIDATE), COMPLEXREGION);
  EXPECT_EQ(GetPixel(dc, 10, 5), kBlack);
  EXPECT_EQ(GetPixel(dc, 11, 6), kBlack);
  EXPECT_EQ(GetPixel(dc, 12, 7), kWhite);
  EXPECT_EQ(box, (RECT{0, 0, 40, 30}));
  // 5,20 is in the left strip and 20,2 in the top strip; 20,20 holds moved content.
  EXPECT_TRUE(PtInRegion(uncovered, 5, 20));
  EXPECT_TRUE(PtInRegion(uncovered, 20, 2));
  EXPECT_FALSE(PtInRegion(uncovered, 20, 20));
  RECT update;
  // SW_INVALIDATE added the uncovered area to the update region.
  EXPECT_TRUE(GetUpdateRect(w.m_hWnd, &update, FALSE));
  w.ReleaseDC(dc);
  DeleteObject(uncovered);
  w.DestroyWindow();
}

TEST(Drawing, DrawTextMeasuresWrapsAndDropsPrefixes) {
  Canvas c(200, 100);
  SIZE word;
  GetTextExtentPoint32(c.dc, "Open", 4, &word);
  RECT r{0, 0, 1000, 0};
  // A length of -1 reads up to the terminating null; the ampersand prefix is left out of the
  // measured width.
  int h = DrawText(c.dc, "&Open", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, word.cx) << "the ampersand is not shown";
  EXPECT_EQ(h, word.cy);
  RECT narrow{0, 0, word.cx + 2, 0};
  // With room for one word plus 2 pixels, word breaking gives three lines.
  EXPECT_EQ(DrawText(c.dc, "Open Open Open", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 3 * word.cy);
  RECT twoLines{0, 0, 1000, 0};
  EXPECT_EQ(DrawText(c.dc, "a\nb", -1, &twoLines, DT_CALCRECT), 2 * word.cy);
  RECT box{10, 10, 60, 30};
  SetBkMode(c.dc, TRANSPARENT);
  // The text is wider than the 50-pixel box, and DrawText clips to it, so 61,20, just past the
  // box's right edge, stays white.
  DrawText(c.dc, "WWWWWWWWWWWWWWWWWWWWWW", -1, &box, DT_SINGLELINE | DT_VCENTER);
  EXPECT_EQ(GetPixel(c.dc, 61, 20), kWhite) << "clipped to the rectangle";
  EXPECT_GT(c.Count(kBlack), 0);
}

TEST(Drawing, ExtTextOutFillsAndClipsToItsRectangle) {
  Canvas c(100, 30);
  SetBkColor(c.dc, kBlue);
  RECT r{0, 0, 12, 20};
  // ETO_OPAQUE fills the rectangle with the back colour, and ETO_CLIPPED keeps the glyphs inside
  // it even though the text starting at 2,2 runs far past x 12.
  ExtTextOut(c.dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8);
  EXPECT_EQ(GetPixel(c.dc, 11, 19), kBlue);
  for (int y = 0; y < 30; ++y)
    for (int x = 12; x < 100; ++x) ASSERT_EQ(GetPixel(c.dc, x, y), kWhite) << x << "," << y;
}

TEST(Drawing, AFocusFrameDrawnTwiceIsGone) {
  Canvas c(20, 20);
  std::vector<COLORREF> before = c.Pixels();
  RECT r{2, 2, 12, 9};
  // DrawFocusRect inverts a dotted frame: 2,2 turns black, 3,2 is a gap between dots, and the
  // interior is left alone. The second call inverts the same pixels back.
  DrawFocusRect(c.dc, &r);
  EXPECT_EQ(GetPixel(c.dc, 2, 2), kBlack);
  EXPECT_EQ(GetPixel(c.dc, 3, 2), kWhite);
  EXPECT_EQ(GetPixel(c.dc, 5, 5), kWhite);
  DrawFocusRect(c.dc, &r);
  EXPECT_EQ(c.Pixels(), before);
}

}  // namespace
