#include <gtest/gtest.h>

#include "Fonts.h"
#include "GrafPort.h"
#include "QDDraw.h"
#include "TThing.h"
#include "platform/gdi.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
constexpr int kWidth = 80, kHeight = 40;

class LabelledThing : public TThing {
public:
  void GetLabelPoint(ZN_CPoint& point) override { point = ZN_CPoint(10, 12); }
};

// A port drawing into a memory bitmap.
class Drawing : public ::testing::Test {
protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    SetPort(&port);
    SetCurrentDC(dc);
    PenNormal();
    gDefaultTextStyle.tsSize = 12;
    gDefaultTextStyle.tsFont = GetFontNumber(ToolkitDefaultFontName().c_str());
  }
  void TearDown() override {
    SetCurrentDC(nullptr);
    SetPort(nullptr);
    DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  int Count(COLORREF colour, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = top; y < bottom; ++y) n += GetPixel(dc, x, y) == colour;
    return n;
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr, old = nullptr;
  GrafPort port;
};

TEST_F(Drawing, TheLabelStartsSixPixelsRightOfTheLabelPoint) {
  auto* thing = new LabelledThing;
  thing->Initialize();
  thing->SetName(Str255::FromCString("WWW"));
  const ZN_CRect all{0, 0, kHeight, kWidth};
  thing->Draw(all, 0);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 0);  // label hidden
  thing->SetNameShown(1);
  thing->Draw(all, 1);  // flag 1 leaves the label out
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 0);
  thing->Draw(all, 0);
  EXPECT_GT(Count(kBlack, 16, 0, kWidth, kHeight), 10);
  EXPECT_EQ(Count(kBlack, 0, 0, 16, kHeight), 0);
  thing->DisconnectAll();
}

TEST_F(Drawing, TheCentreMarkInvertsWhatLiesUnderItsText) {
  auto* thing = new TThing;
  thing->Initialize();
  // Black below the text's place: the text shows white there; white elsewhere stays white.
  PatBlt(dc, 40, 0, kWidth - 40, kHeight, BLACKNESS);
  thing->DrawCentreMark(ZN_CPoint(10, 10));
  EXPECT_EQ(GetPixel(dc, 5, 10), kBlack);  // the cross, 5 pixels before the point
  EXPECT_EQ(GetPixel(dc, 19, 10), kBlack);  // and 9 after
  EXPECT_EQ(GetPixel(dc, 10, 19), kBlack);
  EXPECT_EQ(GetPixel(dc, 20, 10), kWhite);
  EXPECT_GT(Count(kBlack, 13, 13, 40, kHeight), 5);  // text on white: black
  EXPECT_EQ(Count(kBlack, 0, 20, 12, kHeight), 0);   // nothing left of the text
  PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
  thing->DrawCentreMark(ZN_CPoint(10, 10));
  EXPECT_GT(Count(kWhite, 13, 13, kWidth, kHeight), 5);  // text on black: white
  EXPECT_EQ(Count(kWhite, 0, 0, kWidth, 12), 0);         // the screen above the text is unchanged
  thing->DisconnectAll();
}

}  // namespace
