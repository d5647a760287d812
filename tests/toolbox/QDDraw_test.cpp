/*
 * Checks the drawing calls against a real memory device context. The fixture builds a white 40 by
 * 40 bitmap, makes a fresh GrafPort current over it, and each test draws through the port's calls
 * and reads pixels back with GetPixel. Suite set-up initialises the application, the resource
 * library and the pattern brushes once, so pattern numbers resolve in every test. Tear-down
 * detaches the context from the port before deleting the pen, the bitmap and the context. Two
 * tests without the fixture cover the tick clock and key states, and the current-port bookkeeping
 * over a real window.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fonts.h"
#include "GetResource.h"
#include "KeyStates.h"
#include "ProgramPalette.h"
#include "TextBox.h"
#include "ToolboxSubstitutes.h"
#include "platform/keystate.h"
#include "GrafPort.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "platform/application.h"
#include "platform/cwnd.h"
#include "platform/gdi.h"
#include "platform/module.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Builds a rectangle from left, top, right, bottom in that order. The tests treat right and bottom
// as exclusive, so R(10, 10, 20, 20) covers x and y from 10 to 19.
ZN_CRect R(int16_t l, int16_t t, int16_t r, int16_t b) { return RectFromLTRB(l, t, r, b); }

// A port drawing into a white 40 x 40 memory bitmap.
class DrawingTest : public ::testing::Test {
protected:
  HDC dc = nullptr;
  // The bitmap is created per test and deleted in TearDown only after old is selected back, since
  // GDI will not delete a bitmap still selected into a context.
  HBITMAP bitmap = nullptr;
  // The bitmap the new context held first, kept so it can be restored before the context is
  // deleted.
  HBITMAP old = nullptr;
  // A new port for every test, because gtest constructs the fixture again for each test.
  GrafPort port;

  // Runs once before the first SetUp of the suite; the library and brushes it sets up stay for
  // every test that follows.
  static void SetUpTestSuite() {
    InitApplication(0, nullptr);
    SetResourceLibrary1(LoadLibrary("kndll"));
    LoadPatternBrushes();
  }
  void SetUp() override {
    // The screen context is only a template for the compatible context and bitmap, so it is
    // released at once.
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    // Every test starts from all-white pixels, which the white expectations rely on.
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    // The port is made current before the context is handed to it, and PenNormal gives each test
    // the default pen.
    SetPort(&port);
    SetCurrentDC(dc);
    PenNormal();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, unhooking the context from the port before any object in it
    // is deleted.
    SetCurrentDC(nullptr);
    SetPort(nullptr);
    // The pen the port made belongs to whoever gave it the context.
    DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Reads one pixel of the memory bitmap, for comparison against kWhite, kBlack or a system
  // colour.
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// For both a stock brush and a bitmap pattern, R(10, 10, 20, 20) must paint (10, 10) and (19, 19)
// but leave column 20, row 20 and column 9 white. The system colour pattern
// kFirstSystemColourPattern + 1 must paint GetSysColor(1).
TEST_F(DrawingTest, FillRectCoversLeftAndTopButNotRightAndBottom) {
  for (int16_t pattern : {kBlackPattern, static_cast<int16_t>(kFirstBitmapPattern)}) {  // stock brush, bitmap 10
    // Repaints white before each pattern, so the second is not judged on the first one's pixels.
    PatBlt(dc, 0, 0, 40, 40, WHITENESS);
    FillRect(R(10, 10, 20, 20), pattern);
    EXPECT_EQ(At(10, 10), kBlack) << pattern;
    EXPECT_EQ(At(19, 19), kBlack) << pattern;
    EXPECT_EQ(At(20, 15), kWhite) << pattern;
    EXPECT_EQ(At(15, 20), kWhite) << pattern;
    EXPECT_EQ(At(9, 15), kWhite) << pattern;
  }
  FillRect(R(0, 0, 5, 5), kWhitePattern);
  EXPECT_EQ(At(2, 2), kWhite);
  FillRect(R(0, 0, 5, 5), kFirstSystemColourPattern + 1);
  EXPECT_EQ(At(2, 2), GetSysColor(1));
}

// Bitmap 11 is drawn in red on blue: neighbours along a row differ, each is one of the two
// colours, and (0, 0) matches its diagonal neighbour (1, 1).
TEST_F(DrawingTest, BitmapPatternsShowInTheForeColourOnTheBackColour) {
  RGBForeColor(DeviceToRGBColor(RGB(255, 0, 0)));
  RGBBackColor(DeviceToRGBColor(RGB(0, 0, 255)));
  FillRect(R(0, 0, 8, 8), kFirstBitmapPattern + 1);  // bitmap 11, the checkerboard
  EXPECT_NE(At(0, 0), At(1, 0));
  for (int x = 0; x < 2; ++x) {
    const COLORREF c = At(x, 0);
    EXPECT_TRUE(c == RGB(255, 0, 0) || c == RGB(0, 0, 255)) << std::hex << c;
  }
  EXPECT_EQ(At(0, 0), At(1, 1));
}

// A line from (5, 5) to (15, 5) must ink its end pixel 15 but not 16, and the pen must rest at the
// packed end point.
TEST_F(DrawingTest, LinesIncludeTheirLastPixelAndXorFeedbackRestores) {
  MoveTo(5, 5);
  LineTo(15, 5);
  EXPECT_EQ(At(15, 5), kBlack);
  EXPECT_EQ(At(16, 5), kWhite);
  int32_t pen = 0;
  GetPen(pen);
  EXPECT_EQ(pen, PackPoint(15, 5));

  // With the black pen, not-XOR inverts: white becomes NOT(0xFFFFFF XOR 0) = black, and black
  // becomes NOT(0 XOR 0) = white, so a second identical frame restores every pixel.
  PenMode(R2_NOTXORPEN);
  FrameRect(R(20, 20, 30, 30));
  EXPECT_EQ(At(20, 20), kBlack);
  FrameRect(R(20, 20, 30, 30));
  EXPECT_EQ(At(20, 20), kWhite);
  PenNormal();

  HidePen();
  LineTo(5, 35);  // a hidden pen only moves
  EXPECT_EQ(At(5, 30), kWhite);
  ShowPen();
}

// Over a background black at x < 20 and white beyond, each line drawn in an inverting mode must
// flip its end pixel. Drawing it a second time must restore all 1600 pixels, which fails if the
// end pixel is skipped or hit twice. The zero-length line (10, 10) to (10, 10) is included.
TEST_F(DrawingTest, InvertingLinesDrawnTwiceRestoreEveryPixelTheirLastOneToo) {
  PatBlt(dc, 0, 0, 20, 40, BLACKNESS);  // half black, half white
  struct Line { int16_t x0, y0, x1, y1; };
  for (int16_t size : {1, 3}) {  // a thin pen, and a wide one whose round end covers the last pixel
    PenSize(size, size);
    for (int32_t mode : {R2_NOT, R2_NOTXORPEN}) {  // the black pen's not-XOR inverts as R2_NOT does
      PenMode(mode);
      for (Line l : {Line{2, 3, 37, 3}, Line{30, 2, 30, 30}, Line{36, 36, 5, 12}, Line{10, 10, 10, 10}}) {
        const std::string what = "pen " + std::to_string(size) + " mode " + std::to_string(mode);
        MoveTo(l.x0, l.y0);
        LineTo(l.x1, l.y1);
        // For the line ending at (37, 3), the end lies in the white half, so that pixel must no
        // longer be white.
        EXPECT_NE(At(l.x1, l.y1), l.x1 < 20 ? kBlack : kWhite) << what << " line to " << l.x1 << "," << l.y1 << ": the last pixel is drawn";
        MoveTo(l.x0, l.y0);
        LineTo(l.x1, l.y1);
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), x < 20 ? kBlack : kWhite) << what << " at " << x << "," << y;
        int32_t pen = 0;
        GetPen(pen);
        // After the second draw the pen must rest at the line's end, however wide the pen and
        // whatever the mode.
        EXPECT_EQ(pen, PackPoint(l.x1, l.y1));
      }
    }
  }
  PenNormal();
}

// For R(10, 10, 20, 16), the highlight covers the left column 10 and the top row 10. The shadow
// covers the right column 19 and the bottom row 15, including the corner (10, 15). Pixels outside
// (x 9, x 20, y 16) and inside (15, 12) stay white.
TEST_F(DrawingTest, A3DFrameLightsItsTopLeftAndShadesItsBottomRightInsideItsRectangle) {
  Draw3DFrame(R(10, 10, 20, 16));
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shade = GetSysColor(COLOR_BTNSHADOW);
  struct Case { int x, y; COLORREF expected; };
  for (Case k : {Case{10, 12, light}, Case{15, 10, light}, Case{19, 10, shade}, Case{19, 15, shade},
                 Case{10, 15, shade}, Case{9, 15, kWhite}, Case{20, 15, kWhite}, Case{19, 16, kWhite},
                 Case{15, 12, kWhite}})
    EXPECT_EQ(At(k.x, k.y), k.expected) << k.x << "," << k.y;
}

// EraseRect fills with the back colour: first the default white, then black, then (0, 128, 0).
// InvertRect then flips each channel: 255 - 0 = 255 and 255 - 128 = 127 give (255, 127, 255).
TEST_F(DrawingTest, EraseUsesTheBackColour) {
  FillRect(R(0, 0, 40, 40), kBlackPattern);
  EraseRect(R(0, 0, 10, 10));
  EXPECT_EQ(At(5, 5), kWhite);
  RGBBackColor(DeviceToRGBColor(kBlack));
  PatBlt(dc, 0, 0, 40, 40, WHITENESS);
  EraseRect(R(0, 0, 10, 10));
  EXPECT_EQ(At(5, 5), kBlack);
  RGBBackColor(DeviceToRGBColor(RGB(0, 128, 0)));
  EraseRect(R(10, 10, 20, 20));
  EXPECT_EQ(At(15, 15), RGB(0, 128, 0));
  InvertRect(R(10, 10, 20, 20));
  EXPECT_EQ(At(15, 15), RGB(255, 127, 255));
}

// Lines drawn between OpenPoly and ClosePoly are recorded, not drawn. Five points are kept, and
// the bounding box reaches back to the starting pen location (0, 0).
TEST_F(DrawingTest, RecordedPolygonKeepsItsPointsAndFills) {
  MoveTo(0, 0);  // the pen location the polygon starts from
  PolyHandle poly = OpenPoly();
  MoveTo(10, 10);
  LineTo(30, 10);
  LineTo(30, 30);
  LineTo(10, 30);
  LineTo(10, 10);
  ClosePoly();
  EXPECT_EQ(At(20, 10), kWhite);  // nothing drawn while recording
  EXPECT_EQ((*poly)->GetSize(), 5);
  // The expected size is 12 bytes plus 8 per recorded point: 12 + 40 = 52 for five points.
  EXPECT_EQ((*poly)->polySize, 12 + 8 * 5);
  EXPECT_EQ((*poly)->polyBBox, R(0, 0, 30, 30));  // the box starts at (0, 0)
  FillPoly(poly, kBlackPattern);
  EXPECT_EQ(At(20, 20), kBlack);
  EXPECT_EQ(At(35, 35), kWhite);
  EXPECT_EQ((*poly)->GetPoint(9).x, 0);
  KillPoly(poly);
}

// Each 16-bit component keeps only its high byte, so 0x1234 reads back as 0x1200.
// SelectProgramPalette must select a different palette the first time and the same one on a second
// call.
TEST_F(DrawingTest, ColoursKeepTheirHighBytes) {
  RGBForeColor(RGBColor{0x1234, 0x5678, 0x9ABC});
  RGBColor back;
  GetForeColor(back);
  EXPECT_EQ(back, (RGBColor{0x1200, 0x5600, 0x9A00}));
  const HGDIOBJ before = GetCurrentObject(dc, OBJ_PAL);
  SelectProgramPalette(dc);
  const HGDIOBJ program = GetCurrentObject(dc, OBJ_PAL);
  EXPECT_NE(program, before);
  SelectProgramPalette(dc);  // made once
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), program);
}

// Setting a text style writes the size and face into the port. TextBox with false only measures:
// the height exceeds one 12-point line and no pixel changes. With true it inks.
TEST_F(DrawingTest, TextBoxMeasuresWithoutDrawingAndStylesGoToThePort) {
  TextStyle style;
  style.tsFont = GetFontNumber(ToolkitDefaultFontName().c_str());
  style.tsSize = 12;
  style.tsFace = kBold;
  SetPortTextStyle(&style);
  EXPECT_EQ(port.fTxSize, 12);
  EXPECT_EQ(port.fTxFace, kBold);
  TextStyle back;
  GetPortTextStyle(back);
  EXPECT_TRUE(back.SameFont(style));
  FontInfo info;
  GetStyleFontInfo(style, info);
  EXPECT_GT(info.ascent, 0);

  const char text[] = "several words that wrap over lines";
  // sizeof text - 1 leaves out the terminating NUL.
  const int16_t height = TextBox(dc, text, sizeof text - 1, R(0, 0, 40, 40), kJustifyLeft, false);
  EXPECT_GT(height, 12);  // more than one line
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), kWhite) << x << "," << y;
  TextBox(dc, text, sizeof text - 1, R(0, 0, 40, 40), kJustifyLeft, true);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) inked += At(x, y) != kWhite;
  EXPECT_GT(inked, 0);
  // Puts the system font back, so the bold 12-point style does not reach later tests.
  SelectSystemFont();
}

// With false the 2 x 2 source is copied as is; with true it is stretched into a 4 x 4 rectangle.
// Destination (11, 11) then comes from source (0, 0), which is black; (12, 11) from (1, 0), which
// is white; (13, 13) from (1, 1), which is black.
TEST_F(DrawingTest, BlitBitmapCopiesOrStretches) {
  const uint32_t pixels[4] = {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000};  // a 2 x 2 checkerboard
  HBITMAP source = CreateBitmap(2, 2, 1, 32, pixels);
  BlitBitmap(source, dc, R(0, 0, 2, 2), false, SRCCOPY, R(0, 0, 2, 2));
  EXPECT_EQ(At(0, 0), kBlack);
  EXPECT_EQ(At(1, 0), kWhite);
  BlitBitmap(source, dc, R(10, 10, 14, 14), true, SRCCOPY, R(0, 0, 2, 2));
  EXPECT_EQ(At(11, 11), kBlack);  // each source pixel covers 2 x 2
  EXPECT_EQ(At(12, 11), kWhite);
  EXPECT_EQ(At(13, 13), kBlack);
  DeleteObject(source);
}

// With an injected clock, 1000 ms later TickCount has advanced 60, which is 60 ticks a second.
// Control counts as the command key. Control plus the decimal key makes UserWantsToStop true.
TEST(ToolboxSubstitutes, TicksAndKeys) {
  DWORD now = 5000;
  SetMillisecondClock([&] { return now; });
  const int32_t before = TickCount();
  now += 1000;
  EXPECT_EQ(TickCount() - before, 60);
  // An empty function replaces the injected clock, so later tests no longer read now.
  SetMillisecondClock({});
  NoteKeyState(VK_CONTROL, true);
  EXPECT_TRUE(ControlKeyDown());
  EXPECT_EQ(CommandKeyDown(), ControlKeyDown());
  NoteKeyState(VK_DECIMAL, true);
  EXPECT_TRUE(UserWantsToStop());
  NoteKeyState(VK_CONTROL, false);
  NoteKeyState(VK_DECIMAL, false);
  EXPECT_EQ(CommandKeyDown(), ControlKeyDown());
}

// A port going out of scope stops being the current port. A window port joins the port list, gets
// a context for its window, and its rectangle is 50 wide like the window.
TEST(GrafPort, CurrentPortFollowsSetPortAndDeletion) {
  InitApplication(0, nullptr);
  {
    GrafPort alone;
    SetPort(&alone);
    EXPECT_EQ(GetPort(), &alone);
    // A plain port has no window, so no context is current.
    EXPECT_EQ(GetCurrentDC(), nullptr);  // no window, no context
  }
  EXPECT_EQ(GetPort(), nullptr);

  CWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "port", WS_POPUP | WS_VISIBLE, 100, 100, 50, 40, nullptr, 0));
  {
    TWindowPort port(&window);
    EXPECT_EQ(FirstPort(), &port);
    SetPort(&port);
    ASSERT_NE(GetCurrentDC(), nullptr);
    EXPECT_EQ(GetCurrentWindow(), window.m_hWnd);
    ZN_CRect r;
    port.GetPortRect(r);
    EXPECT_EQ(r.right - r.left, 50);
    FillRect(R(0, 0, 5, 5), kBlackPattern);
    EXPECT_EQ(GetPixel(GetCurrentDC(), 2, 2), kBlack);
    GrafPtr found = nullptr;
    // Screen point (110, 110) lies 10 pixels inside the window placed at (100, 100), so it hits
    // the content of this port.
    EXPECT_EQ(MacFindWindow(PackPoint(110, 110), &found), kInContent);
    EXPECT_EQ(found, &port);
    SetPort(nullptr);
    EXPECT_EQ(GetCurrentDC(), nullptr);
  }
  // Destroying the window port took it off the list, which is empty again.
  EXPECT_EQ(FirstPort(), nullptr);
  window.DestroyWindow();
}

}  // namespace
