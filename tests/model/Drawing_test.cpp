#include <gtest/gtest.h>

#include "Fonts.h"
#include "ModelDoubles.h"
#include "PointTableDouble.h"
#include "GrafPort.h"
#include "QDDraw.h"
#include "TDrawWorld.h"
#include "TOval.h"
#include "TPoint.h"
#include "TPolygon.h"
#include "TRectangle.h"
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

// Bodies draw in body coordinates through their placement: (x, y) lands on
// the screen point (x, -y) while no world gives another transform.
TEST_F(Drawing, AFilledRectangleIsFramedAndPatternedInside) {
  LoadPatternBrushes();
  auto* r = new TRectangle;
  r->Initialize();
  r->SetSize({20, 10});
  r->ComputeBoundingRadius();
  r->SetPose({20, -20, 0});  // screen h 10 to 30, v 15 to 25
  r->SetPopupProperty(FourCC("fiPa"), 2);  // the checked pattern
  const ZN_CRect all{0, 0, kHeight, kWidth};
  r->Draw(all, 0);
  EXPECT_EQ(GetPixel(dc, 10, 20), kBlack);  // the left side
  EXPECT_EQ(GetPixel(dc, 20, 15), kBlack);  // the top side
  const int inside = Count(kBlack, 12, 17, 28, 24);
  EXPECT_GT(inside, 20);                    // the checked pattern
  EXPECT_LT(inside, 16 * 7);                // but not solid
  EXPECT_EQ(Count(kBlack, 40, 0, kWidth, kHeight), 0);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, 12), 0);
  delete r;
  FreePatternBrushes();
}

TEST_F(Drawing, ACircleShowsItsRadiusLineUntilItIsTurnedOff) {
  auto* c = new TOval;
  c->Initialize();
  c->SetSize({20, 20});
  c->ComputeBoundingRadius();
  c->SetPose({40, -20, 0});
  c->SetPopupProperty(FourCC("fiPa"), 0);  // not filled
  const ZN_CRect all{0, 0, kHeight, kWidth};
  c->Draw(all, 0);
  EXPECT_EQ(Count(kBlack, 42, 20, 49, 21), 7);  // the line from the centre towards (r, 0)
  EXPECT_EQ(Count(kBlack, 32, 20, 39, 21), 0);  // nothing on the other side
  PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
  c->SetBoolProperty(FourCC("shwO"), 0);
  c->Draw(all, 0);
  EXPECT_EQ(Count(kBlack, 42, 20, 49, 21), 0);
  EXPECT_GT(Count(kBlack, 0, 0, kWidth, kHeight), 20);  // the rim is still drawn
  delete c;
}

TEST_F(Drawing, APointDrawsItsIconCentredOnItsPosition) {
  LoadDrawingIcons();
  auto* r = new TRectangle;
  r->Initialize();
  r->SetSize({200, 200});
  r->ComputeBoundingRadius();
  r->SetPopupProperty(FourCC("fiPa"), 0);
  r->SetPopupProperty(FourCC("thik"), 0);
  auto* p = new TPoint;
  p->Initialize();
  p->SetBody(r);
  p->SetLocalPose({40, -20, 0});
  const ZN_CRect all{0, 0, kHeight, kWidth};
  p->Draw(all, 0);
  EXPECT_GT(Count(kBlack, 30, 10, 50, 30), 4);
  EXPECT_EQ(Count(kBlack, 0, 0, 20, kHeight), 0);
  p->SetBody(nullptr);
  delete p;
  delete r;
  FreeDrawingIcons();
}

// Selecting inverts a 5-by-5 square at each corner; deselecting inverts it back.
TEST_F(Drawing, SelectionHandlesInvertSquaresAtTheCorners) {
  auto* r = new TRectangle;
  r->Initialize();
  r->SetSize({20, 10});
  r->ComputeBoundingRadius();
  r->SetPose({20, -20, 0});  // corners at h 10 and 30, v 15 and 25
  const ZN_CRect all{0, 0, kHeight, kWidth};
  r->DrawHandles(all, 0, 1);
  for (auto [h, v] : {std::pair{10, 15}, {30, 25}, {30, 15}, {10, 25}}) {
    EXPECT_EQ(Count(kBlack, h - 2, v - 2, h + 3, v + 3), 25) << h << "," << v;
    EXPECT_EQ(GetPixel(dc, h + 3, v), kWhite);
  }
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 100);
  r->DrawHandles(all, 1, 1);  // the same state draws nothing
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 100);
  r->DrawHandles(all, 1, 0);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 0);
  // A body without a size has no handles.
  r->SetSize({0, 0});
  r->ComputeBoundingRadius();
  r->InvalidateCaches();
  r->DrawHandles(all, 0, 1);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 0);
  delete r;
}

TEST_F(Drawing, ASelectedPointIsHighlightedByAThreeByThreeSquare) {
  auto* r = new TRectangle;
  r->Initialize();
  r->SetSize({200, 200});
  r->ComputeBoundingRadius();
  auto* p = new TPoint;
  p->Initialize();
  p->SetBody(r);
  p->SetLocalPose({40, -20, 0});
  const ZN_CRect all{0, 0, kHeight, kWidth};
  p->DrawHandles(all, 0, 1);
  EXPECT_EQ(Count(kBlack, 39, 19, 42, 22), 9);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 9);
  p->DrawHandles(all, 1, 0);
  EXPECT_EQ(Count(kBlack, 0, 0, kWidth, kHeight), 0);
  p->SetBody(nullptr);
  delete p;
  delete r;
}

// A world whose view can always be drawn into: the test's port.
class DrawableWorld : public TDrawWorld {
public:
  bool BeginViewDrawing() override {
    ++drawings;
    return true;
  }
  int drawings = 0;
};

// Vertex editing draws the selected vertex's handle and the centre mark in
// the inverting pen, and drawing them again takes them away.
TEST_F(Drawing, VertexEditingDrawsItsHighlightInvertedAndTakesItAway) {
  SetFrameHistoryFactory(MakeRecordingHistory);
  auto* world = new DrawableWorld;
  world->Initialize();
  auto* table = new VectorPointTable;
  table->Initialize();
  table->rows = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  auto* polygon = new TPolygon;
  polygon->Initialize();
  world->Connect(polygon);
  polygon->SetVertexTable(table);
  polygon->ComputeBoundingRadius();
  polygon->SetPose({30, -20, 0});
  polygon->SelectVertex(1);
  // The selected vertex sits at (30, 20) on the screen: its 7 x 7 handle is inverted.
  polygon->SetVertexEditing(1);
  EXPECT_GT(Count(kBlack, 27, 17, 34, 24), 20);
  polygon->SetVertexEditing(1);
  EXPECT_EQ(world->drawings, 1);
  polygon->SetVertexEditing(0);
  EXPECT_EQ(Count(kBlack, 26, 16, 35, 25), 0);
  EXPECT_EQ(world->drawings, 2);
  EXPECT_FALSE(polygon->IsEditingVertices());
  // Disconnecting disposes of an object; the table goes with its last link.
  polygon->DisconnectAll();
  table->DisconnectAll();
  delete world;
  SetFrameHistoryFactory(nullptr);
}

}  // namespace
