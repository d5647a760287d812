// The object templates of the outline tools, read with the table class of
// the data tables: polygons and curved polygons with their empty vertex
// table, the line, and the curved slots with their spline point and
// control-point table.
#include <gtest/gtest.h>

#include "ModelDoubles.h"
#include "ObjectSets.h"
#include "TCurvPoly.h"
#include "TCurvedSlot.h"
#include "TDrawWorld.h"
#include "TLine.h"
#include "TSplinePoint.h"
#include "TTable.h"
#include "TZeroMass.h"

// Loads outline-tool templates by number into a TDrawWorld and checks the class, menu command,
// style and tables of each main object. SetUp connects a TZeroMass numbered 0 to the world before
// any test loads a template. Load reads a template's objects, takes target link 0 as the main
// object, then finishes and frees the reader, answering null when no reader is made. Each test
// casts the loaded link only after asserting its class with IsMemberClass.
class OutlineTemplates : public WorldTest<TDrawWorld> {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    auto* background = new TZeroMass;
    background->Initialize();
    background->SetNumber(0);
    world->Connect(background);
  }
  // The template's main object.
  TLink* Load(int16_t number) {
    TObjectReader* reader = LoadTemplateObjects(number, world, nullptr, nullptr);
    if (!reader) return nullptr;
    // Target link 0 is read before FinishAndFree releases the reader; only the link is used
    // afterwards.
    TLink* made = reader->GetTargetLink(0);
    reader->FinishAndFree(nullptr);
    return made;
  }
};

TEST_F(OutlineTemplates, PolygonsReferToAnEmptyTwoColumnTable) {
  for (int16_t number : {2511, 2557}) {
    SCOPED_TRACE(number);
    TLink* made = Load(number);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsMemberClass(TPolygon::kClassId));
    auto* polygon = static_cast<TPolygon*>(made);
    // Both numbers give polygons, but only 2557 is also a curved polygon: 2511 expects false, 2557
    // true.
    EXPECT_EQ(polygon->IsMemberClass(TCurvPoly::kClassId), number == 2557);
    EXPECT_EQ(polygon->GetMenuCommand(), number);
    TPointTable* table = polygon->GetVertexTable();
    ASSERT_NE(table, nullptr);
    // The vertex table must be of the data tables' TTable class, not just any TPointTable.
    EXPECT_NE(dynamic_cast<TTable*>(table), nullptr);
    EXPECT_EQ(table->ColumnCount(), 2);
    EXPECT_EQ(table->CountRows(), 0);
    EXPECT_TRUE(polygon->IsShown());
  }
}

TEST_F(OutlineTemplates, TheLineIsShownWithStyleOne) {
  TLink* made = Load(2549);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(made->IsMemberClass(TLine::kClassId));
  auto* line = static_cast<TLine*>(made);
  EXPECT_EQ(line->GetMenuCommand(), 2549);
  EXPECT_EQ(line->GetStyleValue(), 1);
  EXPECT_TRUE(line->IsShown());
}

// Open and closed, plain and keyed, with one pin or none.
TEST_F(OutlineTemplates, CurvedSlotsHoldTheirSplinePointPinAndTable) {
  const struct {
    int16_t number;
    int32_t curve;
    bool keyed;
    int32_t points;
    // Keyed and closed two-point slots report 2546, the plain open slot's command, and the
    // one-point slots report 2548.
    int16_t menuCommand;
  } cases[] = {{2546, kOpenCurve, false, 2, 2546},   {2547, kOpenCurve, true, 2, 2546},
               {2553, kClosedCurve, false, 2, 2546}, {2554, kClosedCurve, true, 2, 2546},
               {2548, kOpenCurve, false, 1, 2548},   {2555, kClosedCurve, false, 1, 2548}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.number);
    TLink* made = Load(k.number);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsMemberClass(TCurvedSlot::kClassId));
    auto* slot = static_cast<TCurvedSlot*>(made);
    EXPECT_EQ(slot->GetCurveType(), k.curve);
    ASSERT_EQ(slot->PointCount(), k.points);
    // Points are counted from 1 here, and point 1 is the spline point in every case.
    EXPECT_TRUE(slot->PointAt(1)->IsMemberClass(TSplinePoint::kClassId));
    EXPECT_EQ(slot->IsLocked(), k.keyed ? 1 : 0);
    // Only two-point slots have a second point; its square flag follows keyed, as the lock does.
    if (k.points == 2) {
      EXPECT_EQ(slot->PointAt(2)->IsSquare(), k.keyed ? 1 : 0);
    }
    EXPECT_EQ(slot->GetMenuCommand(), k.menuCommand);
    TPointTable* table = slot->GetControlPoints();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->ColumnCount(), 2);
    EXPECT_EQ(table->CountRows(), 0);
  }
}
