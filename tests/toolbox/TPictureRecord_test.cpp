/*
 * Checks recording and playback of pictures by comparing them with direct drawing on 40 by 40
 * bitmaps. Shapes are drawn straight into one surface, then recorded between OpenPicture and
 * ClosePicture and played into another, and the pixels must agree. Other tests cover abandoning a
 * recording through SetPort, what selection answers while recording, shared bitmap pictures from
 * the resource libraries, icons kept as mask and image, and frames derived from metafile extents.
 * SetUpTestSuite initialises the application once; Use aims the port and the current DC at a
 * surface, and TearDown clears both.
 */
#include "TPictureRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GrafPort.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "RGBColor.h"
#include "ResourceLibraries.h"
#include "platform/application.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// These match GetPixel's results on the screen-compatible bitmaps.
constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);

// Arguments are left, top, right, bottom.
ZN_CRect R(int16_t l, int16_t t, int16_t r, int16_t b) { return RectFromLTRB(l, t, r, b); }

// A 40 x 40 bitmap filled with blue, and a port drawing into it.
struct Surface {
  // Compatible with the screen so GetPixel answers in the same format as the RGB constants; the
  // blue fill marks every pixel that drawing leaves untouched.
  Surface() {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 40, 40};
    platform::FillRect(dc, &all, blue);
    DeleteObject(blue);
  }
  ~Surface() {
    // Selecting a stock pen hands back whatever pen drawing left selected, which is then deleted;
    // the original bitmap is restored before ours is deleted, since GDI will not delete a bitmap
    // still selected into a DC.
    DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> p;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) p.push_back(GetPixel(dc, x, y));
    return p;
  }
  HDC dc;
  HBITMAP bitmap, old;
};

class PictureTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitApplication(0, nullptr); }
  // PenNormal resets pen state so that the direct and the recorded runs start alike.
  void Use(Surface& s) {
    SetPort(&port);
    SetCurrentDC(s.dc);
    PenNormal();
  }
  void TearDown() override {
    SetCurrentDC(nullptr);
    SetPort(nullptr);
  }
  GrafPort port;
};

// Mixes colour changes, frames, a pattern fill, absolute and relative line moves, so the recording
// must carry both colour and pen position.
void Shapes() {
  RGBForeColor(DeviceToRGBColor(kRed));
  FrameOval(R(4, 4, 20, 16));
  RGBForeColor(DeviceToRGBColor(RGB(0, 0, 0)));
  FrameRect(R(22, 2, 38, 12));
  FillRect(R(24, 20, 30, 26), kBlackPattern);
  MoveTo(2, 30);
  LineTo(36, 36);
  Line(0, -10);
}

TEST_F(PictureTest, APictureDrawsLikeItsDrawingAndLeavesItsBlankPartsAlone) {
  Surface direct, drawn;
  Use(direct);
  Shapes();
  Use(drawn);
  // Recording swaps in a separate DC, and ClosePicture restores the surface's.
  PicHandle picture = OpenPicture(R(0, 0, 40, 40));
  EXPECT_TRUE(IsRecordingPicture());
  EXPECT_NE(GetCurrentDC(), drawn.dc);
  Shapes();
  ClosePicture();
  EXPECT_FALSE(IsRecordingPicture());
  EXPECT_EQ(GetCurrentDC(), drawn.dc);
  ASSERT_NE(picture->fMetafile, nullptr);
  EXPECT_EQ(GetPixel(drawn.dc, 10, 10), kBlue);  // recording drew nothing
  DrawPicture(picture, R(0, 0, 40, 40));
  EXPECT_EQ(drawn.Pixels(), direct.Pixels());
  // (4, 10) lies on the left edge of the oval frame spanning 4..20, (25, 21) is inside the fill
  // spanning 24..30 by 20..26, and (12, 10) is inside the unfilled oval.
  EXPECT_EQ(GetPixel(drawn.dc, 4, 10), kRed);
  EXPECT_EQ(GetPixel(drawn.dc, 25, 21), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(drawn.dc, 12, 10), kBlue);
  delete picture;
}

// Shapes that the drawing operations make from regions.
TEST_F(PictureTest, RegionShapesAreRecordedIntoThePicture) {
  LoadPatternBrushes();  // the back-colour fill is pattern bitmap 10
  auto shapes = [] {
    RGBBackColor(DeviceToRGBColor(kRed));
    FillRoundRect(R(22, 22, 38, 38), 6, 6);
    RGBBackColor(DeviceToRGBColor(RGB(255, 255, 255)));
    InvertOval(R(4, 4, 20, 16));
  };
  Surface direct, drawn;
  Use(direct);
  shapes();
  Use(drawn);
  PicHandle picture = OpenPicture(R(0, 0, 40, 40));
  shapes();
  ClosePicture();
  ASSERT_NE(picture->fMetafile, nullptr);
  // Plays the metafile straight into the DC, without DrawPicture's placement.
  PlayMetaFile(drawn.dc, picture->fMetafile);
  EXPECT_EQ(drawn.Pixels(), direct.Pixels());
  EXPECT_EQ(GetPixel(drawn.dc, 30, 30), kRed);
  EXPECT_EQ(GetPixel(drawn.dc, 22, 22), kBlue) << "the rounded corner is left out";
  // Inverting blue (0, 0, 255) gives yellow (255, 255, 0).
  EXPECT_EQ(GetPixel(drawn.dc, 12, 10), RGB(255, 255, 0)) << "blue inverted";
  EXPECT_EQ(GetPixel(drawn.dc, 4, 4), kBlue);
  delete picture;
  // Pairs with LoadPatternBrushes above.
  FreePatternBrushes();
}

TEST_F(PictureTest, SettingThePortAbandonsTheRecording) {
  Surface s;
  Use(s);
  PicHandle picture = OpenPicture(R(0, 0, 40, 40));
  PaintOval(R(4, 4, 20, 16));
  // Setting the port while recording discards the recording: no metafile is kept and the reference
  // DC is cleared.
  SetPort(&port);
  EXPECT_FALSE(IsRecordingPicture());
  EXPECT_EQ(GetReferenceDC(), nullptr);
  EXPECT_EQ(picture->fMetafile, nullptr);
  SetCurrentDC(s.dc);
  DrawPicture(picture, R(0, 0, 40, 40));
  // The empty picture draws nothing, so the spot inside the painted oval stays blue.
  EXPECT_EQ(GetPixel(s.dc, 12, 10), kBlue);
  delete picture;
}

TEST_F(PictureTest, SelectionsWhileRecordingAnswerWhatTheyReplace) {
  Surface s;
  Use(s);
  PicHandle picture = OpenPicture(R(0, 0, 40, 40));
  HPEN first = CreatePen(PS_SOLID, 1, kRed), second = CreatePen(PS_SOLID, 2, kBlue);
  PortSelectObject(GetCurrentDC(), ToGdiObject(first));
  // While recording, selection answers the object it replaced, like SelectObject.
  EXPECT_EQ(PortSelectObject(GetCurrentDC(), ToGdiObject(second)), ToGdiObject(first));
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  // For a region, it answers a region kind, as SelectObject does.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(PortSelectObject(GetCurrentDC(), ToGdiObject(region))),
            static_cast<uintptr_t>(SIMPLEREGION));
  PortSelectObject(GetCurrentDC(), GetStockObject(BLACK_PEN));  // closing deletes the pen still selected
  ClosePicture();
  DeleteObject(first);
  DeleteObject(second);
  DeleteObject(region);
  delete picture;
}

TEST_F(PictureTest, BitmapPicturesComeFromTheResourceLibrariesAndAreShared) {
  ScopedResourceLibraries libraries = ScopedResourceLibraries::WithFixtures();
  PicHandle picture = LoadPictureBitmap(600);
  ASSERT_NE(picture, nullptr);
  // A second load answers the same shared handle; number 601 finds nothing.
  EXPECT_EQ(LoadPictureBitmap(600), picture);
  EXPECT_EQ(LoadPictureBitmap(601), nullptr);
  KillPicture(picture);  // shared: it stays
  Surface s;
  Use(s);
  DrawPicture(picture, R(2, 2, 34, 34));
  EXPECT_EQ(GetPixel(s.dc, 2, 2), kRed);
  // The bitmap is stretched over 2..34, so (33, 33) lies inside it and (35, 35) outside.
  EXPECT_EQ(GetPixel(s.dc, 33, 33), kRed);
  EXPECT_EQ(GetPixel(s.dc, 35, 35), kBlue);
  // With the flag the bitmap comes from the class library's module only.
  Surface other;
  Use(other);
  AfxSetResourceHandle(GetResourceLibrary3());
  // Library 3 lacks the bitmap, so nothing is drawn; library 1 has it.
  DrawPicture(picture, R(2, 2, 34, 34), true);
  EXPECT_EQ(GetPixel(other.dc, 2, 2), kBlue);
  AfxSetResourceHandle(GetResourceLibrary1());
  DrawPicture(picture, R(2, 2, 34, 34), true);
  EXPECT_EQ(GetPixel(other.dc, 2, 2), kRed);
  AfxSetResourceHandle(nullptr);
}

TEST_F(PictureTest, IconsAreKeptInRecordedPicturesAsMaskAndImage) {
  ScopedResourceLibraries libraries = ScopedResourceLibraries::WithFixtures();
  HICON icon = LoadIcon(GetResourceLibrary1(), "CornerIcon");
  ASSERT_NE(icon, nullptr);
  Surface s;
  Use(s);
  PicHandle picture = OpenPicture(R(0, 0, 40, 40));
  PlotIconAt(icon, 20, 20);  // its top-left at (4, 4)
  ClosePicture();
  Use(s);
  DrawPicture(picture, R(0, 0, 40, 40));
  // The icon's image part lands in green over its mask.
  EXPECT_EQ(GetPixel(s.dc, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(s.dc, 12, 12), kBlue);  // the icon's transparent part leaves what was there
  KillPicture(picture);
  DestroyIcon(icon);
}

// Frames come from the extents as in a METAFILEPICT. Positive extents give a size: 2540 by 1270
// gives 96 by 48. Negative extents give only a ratio: 2:1 gives 320 by 160, and 1:1 gives 240 by
// 240. Zero gives 320 by 240.
TEST(PictureRecord, OutsideMetafilesGetAFrameFromTheirExtents) {
  InitApplication(0, nullptr);
  HDC mf = CreateMetaFile(nullptr);
  Rectangle(mf, 0, 0, 10, 10);
  HMETAFILE metafile = CloseMetaFile(mf);
  struct Case {
    int32_t x, y;
    ZN_CRect frame;
  };
  for (Case k : {Case{-1000, -500, R(0, 0, 320, 160)}, Case{-100, -100, R(0, 0, 240, 240)},
                 Case{2540, 1270, R(0, 0, 96, 48)}, Case{0, 0, R(0, 0, 320, 240)}}) {
    TPictureRecord picture(MM_ANISOTROPIC, k.x, k.y, metafile);
    EXPECT_EQ(picture.fFrame, k.frame) << k.x << "," << k.y;
    EXPECT_NE(picture.fMetafile, nullptr);
    // The record holds its own metafile, so the caller's can be deleted afterwards.
    EXPECT_NE(picture.fMetafile, metafile);
  }
  DeleteMetaFile(metafile);
}

}  // namespace
