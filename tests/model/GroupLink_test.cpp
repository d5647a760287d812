// The read-time conversion of older polygons and curved slots: vertices,
// centre of mass and the points on a polygon, formulas naming its position,
// the curved slot's control points, and one recompute with one message.
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "PointTableDouble.h"
#include "TCurvedSlot.h"
#include "TGroupLink.h"
#include "TPolygon.h"
#include "platform/message_box.h"

namespace {

// Only the class id differs from GridWorld; SetUp needs a world that reports the world class.
class RecordedWorld : public GridWorld {
  ZN_CLASS_ID(GridWorld, kWorldClassId)
};

// Copies by the stored length, so the formula text needs no terminator.
std::string FormulaText(const TFormulaValue* value) { return {value->TextPtr(), static_cast<size_t>(value->TextLength())}; }

// Counted through CountRecompute, which SetUp installs as the poster after resetting the count.
int gRecomputes = 0;
void CountRecompute(TModelRoot*) { ++gRecomputes; }

}  // namespace

class Conversion : public ConstraintWorld {
protected:
  void SetUp() override {
    ConstraintWorld::SetUp();
    // The conversion needs a world of the world class: the fixture's is replaced.
    world->Disconnect(background);
    // The background is disconnected before either object is deleted, and a new one is made on the
    // new world.
    delete background;
    delete world;
    world = recorded = new RecordedWorld;
    world->Initialize();
    background = Make<TZeroMass>(0);
    gRecomputes = 0;
    TGroupLinkB::SetRecomputePoster(CountRecompute);
    // Every message box is answered OK and counted. TearDown removes this responder and the poster
    // before anything is deleted.
    platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest&) {
      ++messages;
      return platform::IDOK;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxResponder(nullptr);
    TGroupLinkB::SetRecomputePoster(nullptr);
    // The world's own history goes back in before the recording one is deleted, but only when
    // GiveWorldFrames ran.
    if (history) world->StoreActiveHistory(ownHistory);
    delete history;
    ConstraintWorld::TearDown();
  }
  void GiveWorldFrames() {
    history = new RecordingHistory;
    history->Initialize();
    // With last at 5 and FirstFrame 0 the world has recorded frames. Without this, the third test
    // expects no recompute and no message.
    history->last = 5;
    ownHistory = world->GetHistory();
    world->StoreActiveHistory(history);
  }
  // An older polygon: a unit square table and the reference-point offset of record 5027.
  TPolygon* OlderPolygon(int16_t number, Vector2D offset) {
    // The table's number is the polygon's plus 100, so polygon 4 gets table 104.
    auto* table = Make<VectorPointTable>(static_cast<int16_t>(number + 100));
    table->rows = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    auto* polygon = Make<TPolygon>(number);
    polygon->SetVertexTable(table);
    // The record is the tag item and five doubles. The first three are zero and the last two are
    // the offset's x and y.
    std::vector<LogItem> items{{tagUIPolyOffset, 'T', tagUIPolyOffset}};
    for (int i = 0; i < 3; ++i) items.push_back({tagUIPolyOffset, 'D'});
    items.push_back({tagUIPolyOffset, 'D'});
    items.back().number = offset.x;
    items.push_back({tagUIPolyOffset, 'D'});
    items.back().number = offset.y;
    ItemLogReader older(items);
    older.ReadInto(polygon);
    return polygon;
  }
  void Convert() {
    // Every link of the world goes into one list, which a single TGroupLinkB prepares and applies.
    // The conversion is deleted and the list freed afterwards.
    auto* objects = new TObjectList;
    objects->IObjectList();
    world->EachLinkDo([&](TLink* l) { objects->InsertLast(l); });
    TGroupLinkB* conversion = TGroupLinkB::Make(world);
    conversion->Prepare();
    conversion->Apply(objects, 0);
    delete conversion;
    objects->Free();
  }
  RecordedWorld* recorded = nullptr;
  RecordingHistory* history = nullptr;
  TFrameHistory* ownHistory = nullptr;
  int messages = 0;
};

// With offset (1, 2), each position drops by the offset. Vertex 4 (0, 1) becomes (0, -1), the
// centre (0.5, 0.5) becomes (-0.5, -1.5) and the point (3, 3) becomes (2, 1). Only the formula
// naming polygon 4's mass gains ".cofm"; the one naming mass[14] stays as it was.
TEST_F(Conversion, OlderPolygonKeepsItsPointsAndFormulasFollowTheCentre) {
  GiveWorldFrames();
  TPolygon* polygon = OlderPolygon(4, {1, 2});
  TFormulaValue *comX = nullptr, *comY = nullptr;
  polygon->GetCentreOfMassFields(comX, comY);
  comX->SetConstant(0.5);
  comY->SetConstant(0.5);
  TPoint* point = PointOn(polygon, 5, 3, 3);
  FormulaLink* user = FormulaLink::Make(6);
  world->Connect(user);
  user->SetFormula("mass[4].px*2+vertex[4]");
  FormulaLink* other = FormulaLink::Make(7);
  world->Connect(other);
  other->SetFormula("vertex[4]+mass[14].p");

  Convert();
  const Vector2D v = polygon->GetVertexTable()->GetRow(3);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, -1);
  EXPECT_EQ(comX->GetValue(), -0.5);
  EXPECT_EQ(comY->GetValue(), -1.5);
  EXPECT_EQ(point->GetLocalPosition().x, 2);
  EXPECT_EQ(point->GetLocalPosition().y, 1);
  EXPECT_EQ(FormulaText(user->value), "mass[4].cofm.px*2+vertex[4]");
  EXPECT_EQ(FormulaText(other->value), "vertex[4]+mass[14].p");
  EXPECT_EQ(polygon->GetReferenceOffset().x, 0);
  EXPECT_EQ(gRecomputes, 1);
  EXPECT_EQ(messages, 1);
}

// The slot's record is a tag item and five zero doubles. Three converted objects still give one
// recompute and one message in all.
TEST_F(Conversion, TwoPolygonsAndASlotPostOneRecomputeAndOneMessage) {
  GiveWorldFrames();
  OlderPolygon(4, {1, 2});
  OlderPolygon(8, {-1, 0});
  auto* table = Make<VectorPointTable>(30);
  table->rows = {{0, 0}, {1, 1}, {2, 0}};
  auto* slot = Make<TCurvedSlot>(31);
  slot->SetControlPoints(table);
  ItemLogReader legacy({{tagUICurvedSlotLegacy, 'T', tagUICurvedSlotLegacy}, {tagUICurvedSlotLegacy, 'D'},
                        {tagUICurvedSlotLegacy, 'D'}, {tagUICurvedSlotLegacy, 'D'}, {tagUICurvedSlotLegacy, 'D'},
                        {tagUICurvedSlotLegacy, 'D'}});
  legacy.ReadInto(slot);
  Convert();
  EXPECT_EQ(gRecomputes, 1);
  EXPECT_EQ(messages, 1);
}

// No recorded frames here. The square's second vertex (1, 0) still moves by the offset's x of 1 to
// -1, and a second Convert leaves it at -1.
TEST_F(Conversion, WithoutRecordedFramesNothingIsPostedOrShown) {
  TPolygon* polygon = OlderPolygon(4, {1, 2});
  Convert();
  EXPECT_EQ(polygon->GetVertexTable()->GetRow(1).x, -1);
  EXPECT_EQ(gRecomputes, 0);
  EXPECT_EQ(messages, 0);
  Convert();
  EXPECT_EQ(polygon->GetVertexTable()->GetRow(1).x, -1) << "a converted polygon is not converted again";
}
