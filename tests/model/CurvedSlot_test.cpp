// Curved slots and spline points on the real engine's curves: copying the
// sampled curve and its point limit, closing by moving the last control
// point onto the first, pins put on the curve, the sample cap, the records
// and their bad input, and the spline point's answers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ConstraintFixture.h"
#include "DXFText.h"
#include "Menus.h"
#include "PointTableDouble.h"
#include "TAttrKey.h"
#include "TCurvedSlot.h"
#include "TPointText.h"

namespace {

// Only line ends are counted; points, numbers and tabs are dropped, and TakeText hands back an
// empty handle.
class LineCounter : public TPointTextWriter {
public:
  void WritePoint(const Vector2D&, FormulaDimension) override {}
  void WriteNumber(double, FormulaDimension) override {}
  void WriteTabs(int16_t) override {}
  void WriteLineEnd() override { ++lines; }
  Handle TakeText() override { return NewHandle(0); }
  int lines = 0;
};

std::vector<Vector2D> CirclePoints(int n, double radius) {
  std::vector<Vector2D> points;
  for (int i = 0; i < n; ++i)
    points.push_back({radius * std::cos(2 * std::numbers::pi * i / n), radius * std::sin(2 * std::numbers::pi * i / n)});
  return points;
}

}  // namespace

class CurvedSlots : public ConstraintWorld {
protected:
  // A slot on the background whose curve runs through the points, and a pin on a circle at the pin position.
  TCurvedSlot* SlotThrough(std::vector<Vector2D> points, int32_t type = kOpenCurve, Vector2D pin = {0, 5}) {
    // SlotThrough uses numbers 30 to 34: the table is 30, the spline point 31, the circle 32, the
    // pin point 33 and the slot 34. Later tests refer to the circle by 32.
    table = Make<VectorPointTable>(30);
    table->rows = std::move(points);
    spline = Make<TSplinePoint>(31);
    spline->SetBody(background);
    spline->SetLocalPose({0, 0, 0});
    TPoint* runner = PointOn(Circle(32, pin.x, pin.y), 33);
    pinPoint = runner;
    auto* slot = Join<TCurvedSlot>(34, {spline, runner});
    slot->SetControlPoints(table);
    slot->SetCurveType(type);
    return slot;
  }
  VectorPointTable* table = nullptr;
  TSplinePoint* spline = nullptr;
  TPoint* pinPoint = nullptr;
};

TEST_F(CurvedSlots, CopiedCurveRoomAndLimit) {
  struct Case {
    int points;
    int32_t type;
    int lines;  // -1: the copy fails with too many points
  };
  // Each control point writes 11 lines when the curve is closed; an open curve writes 10 fewer,
  // since its last point writes only one. So 4 closed points give 44 lines and 4 open give 34, and
  // 291 open give 3191. Beyond 290 closed or 291 open points the copy fails.
  const Case cases[] = {
      {4, kClosedCurve, 44}, {4, kOpenCurve, 34}, {290, kClosedCurve, 3190},
      {291, kClosedCurve, -1}, {291, kOpenCurve, 3191}, {292, kOpenCurve, -1},
  };
  int16_t number = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << (c.type == kClosedCurve ? " closed" : " open"));
    TCurvedSlot* slot = Make<TCurvedSlot>(number++);
    auto* points = Make<VectorPointTable>(number++);
    points->rows = CirclePoints(c.points, 10);
    slot->SetControlPoints(points);
    slot->SetCurveType(c.type);
    slot->SetBoolProperty(FourCC("iiPt"), 1);
    LineCounter writer;
    // FailureOf returns 1 when the write finishes without a failure.
    const int16_t error = FailureOf([&] { slot->WriteVerticesToList(writer); });
    if (c.lines < 0) {
      EXPECT_EQ(error, kTooManyCurvePoints);
    } else {
      EXPECT_EQ(error, 1);
      EXPECT_EQ(writer.lines, c.lines);
    }
  }
}

TEST_F(CurvedSlots, PointsPerSegmentStayInRange) {
  TCurvedSlot* slot = Make<TCurvedSlot>(40);
  // The typed count is clamped: 0 and −5 become 1, 25 is kept as it is, and 30000 is cut to 1000.
  for (auto [typed, kept] : {std::pair<int16_t, int32_t>{0, 1}, {-5, 1}, {25, 25}, {30000, 1000}}) {
    slot->SetShortProperty(FourCC("iPti"), typed);
    EXPECT_EQ(slot->GetPointsPerSegment(), kept);
  }
}

TEST_F(CurvedSlots, MovingTheLastPointOntoTheFirstClosesTheCurve) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {1, 1}, {2, 0}, {1, -1}});
  EXPECT_EQ(slot->GetCurveType(), kOpenCurve);
  // Moving control point 4 onto (0, 0), where the first point lies, closes the curve in both the
  // slot and its spline point. The slot then turns polar, so its first field is titled "Radius".
  slot->MoveControlPoint(4, {0, 0});
  EXPECT_EQ(slot->GetCurveType(), kClosedCurve);
  EXPECT_EQ(spline->GetCurveType(), kClosedCurve);
  EXPECT_TRUE(slot->IsPolar());
  Str255 title;
  int16_t enabled = 0;
  slot->GetStringProperty(FourCC("ppt1"), title, enabled);
  EXPECT_EQ(std::string(title.Text(), static_cast<size_t>(title.Length())), "Radius");
}

TEST_F(CurvedSlots, AssemblingPutsThePinOnTheCurve) {
  // The pin starts at (0, 3) above a curve through (−2, 0), (0, 1) and (2, 0); assembly must bring
  // it to the curve's top at (0, 1).
  TCurvedSlot* slot = SlotThrough({{-2, 0}, {0, 1}, {2, 0}}, kOpenCurve, {0, 3});
  slot->AssemblePoints(0, nullptr);
  Vector2D at;
  pinPoint->GetPosition(at);
  EXPECT_NEAR(at.x, 0, 1e-3);
  EXPECT_NEAR(at.y, 1, 1e-3);
}

TEST_F(CurvedSlots, SamplesStayWithinTheCap) {
  // Long enough to need far more than 4062 samples at the first tolerances.
  TCurvedSlot* slot = SlotThrough(CirclePoints(8, 50000), kClosedCurve);
  const auto& samples = slot->Samples();
  EXPECT_FALSE(slot->SamplingFailed());
  EXPECT_GT(samples.size(), 8u);
  EXPECT_LE(samples.size(), static_cast<size_t>(kMaxCurveSamples));
  // A curve that no coarser chord brings under the cap gives up after a bounded number of tries.
  TCurvedSlot* dense = Make<TCurvedSlot>(60);
  auto* points = Make<VectorPointTable>(61);
  points->rows = CirclePoints(400, 5000);
  dense->SetControlPoints(points);
  dense->SetCurveType(kClosedCurve);
  // For 400 points on a circle of radius 5000, every try fails, so the samples are empty and the
  // failure flag is set.
  EXPECT_TRUE(dense->Samples().empty());
  EXPECT_TRUE(dense->SamplingFailed());
}

TEST_F(CurvedSlots, RecordsAndTheirBadInput) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {1, 1}, {2, 0}});
  ItemLogWriter writer;
  slot->ListTags(writer);
  auto record = writer.Record(tagUICurvedSlot);
  ASSERT_GE(record.size(), 4u);

  // A 5024 record that names an object which is not a table keeps no table.
  TCurvedSlot* copy = Make<TCurvedSlot>(50);
  std::vector<LogItem> items{LogItem(tagUICurvedSlot, 'T', tagUICurvedSlot)};
  items.insert(items.end(), record.begin(), record.end());
  // Every short item equal to the table's number, 30, is rewritten to 32, the circle, so the
  // reference names an object that is not a table.
  for (LogItem& item : items)
    if (item.kind == 'S' && item.integer == table->GetNumber()) item.integer = 32;  // the circle
  ItemLogReader reader(items);
  reader.world = world;
  reader.ReadInto(copy);
  reader.ResolveReferences();
  EXPECT_EQ(copy->GetControlPoints(), nullptr);

  // The older record's pose is dropped and its vector kept; the copy table's count is clamped.
  ItemLogReader legacy({{tagUICurvedSlotLegacy, 'T', tagUICurvedSlotLegacy}, {tagUICurvedSlotLegacy, 'D'},
                        {tagUICurvedSlotLegacy, 'D'}, {tagUICurvedSlotLegacy, 'D'}, {tagUICurvedSlotLegacy, 'D'},
                        {tagUICurvedSlotLegacy, 'D'}, {tagUICurvedSlotCopyTable, 'T', tagUICurvedSlotCopyTable},
                        {tagUICurvedSlotCopyTable, 'L', 99999}, {tagUICurvedSlotCopyTable, 'S', 1}});
  EXPECT_TRUE(legacy.ReadInto(copy).empty());
  EXPECT_EQ(copy->GetPointsPerSegment(), kMostPointsPerSegment);
}

TEST_F(CurvedSlots, SplinePointStaysRoundAndFollowsItsAngle) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {1, 1}, {2, 0}}, kClosedCurve);
  EXPECT_EQ(spline->IsSquare(), 0);
  EXPECT_EQ(spline->CurveKind(), 4);
  EXPECT_EQ(slot->IsLocked(), 0) << "a spline point does not lock the slot";
  // Under the pose (1, 0, π/2), the inverse frame takes world (1, 2) to (0, 2) by removing the
  // offset, then rotates it by −π/2 to (2, 0).
  spline->SetLocalPose({1, 0, std::numbers::pi / 2});
  Transform2D inverse;
  spline->GetInverseFrame(inverse);
  const Vector2D curve = ApplyTransformToVector(inverse, {1, 2});
  EXPECT_NEAR(curve.x, 2, 1e-12);
  EXPECT_NEAR(curve.y, 0, 1e-12);
}

TEST_F(CurvedSlots, DXFPolylineGoesThroughTheSamples) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {1, 1}, {2, 0}}, kOpenCurve);
  auto* writer = new TextDXFWriter;
  ASSERT_TRUE(slot->CanDoObjectCommand(kDXFExportA));
  slot->DoObjectCommand(writer, kDXFEntityPass);
  const std::string& text = writer->text;
  // The output must start with a POLYLINE header, hold one VERTEX entity per sample and end with
  // SEQEND.
  EXPECT_EQ(text.rfind("0\nPOLYLINE\n8\nLAYER_1\n66\n1\n70\n0\n", 0), 0u);
  size_t vertices = 0;
  // Each search resumes one character past the previous hit, so every "VERTEX" is counted once.
  for (size_t at = text.find("VERTEX"); at != std::string::npos; at = text.find("VERTEX", at + 1)) ++vertices;
  EXPECT_EQ(vertices, slot->Samples().size());
  EXPECT_EQ(text.substr(text.size() - 9), "0\nSEQEND\n");
  delete writer;
}

TEST_F(CurvedSlots, PlacingADrawnSlotMovesItsFrameToTheFirstPoint) {
  TCurvedSlot* slot = SlotThrough({{5, 5}, {6, 6}, {7, 5}}, kOpenCurve, {9, 9});
  // Finishing the edit moves the spline point's frame to the first control point, (5, 5), and
  // shifts the table by −(5, 5), giving (0, 0), (1, 1) and (2, 0); the pin, which started at (9,
  // 9), is expected at x = 5.
  slot->FinishVertexEdit();
  Vector2D at;
  spline->GetPosition(at);
  EXPECT_NEAR(at.x, 5, 1e-12);
  EXPECT_NEAR(at.y, 5, 1e-12);
  pinPoint->GetPosition(at);
  EXPECT_NEAR(at.x, 5, 1e-12);
  ASSERT_EQ(table->rows.size(), 3u);
  EXPECT_NEAR(table->rows[0].x, 0, 1e-12);
  EXPECT_NEAR(table->rows[1].x, 1, 1e-12);
  EXPECT_NEAR(table->rows[1].y, 1, 1e-12);
  EXPECT_NEAR(table->rows[2].x, 2, 1e-12);
}

TEST_F(CurvedSlots, SplinePointRecordNamingANonTableKeepsNoTable) {
  auto* point = Make<TSplinePoint>(70);
  Circle(71, 0, 0);
  // The record gives a closed curve type and names object 71, the circle. After the references are
  // resolved no table is kept but the curve type is, and the record written back has 2 items, with
  // −1 in place of a table reference.
  ItemLogReader reader({{tagEngSplinePoint, 'T', tagEngSplinePoint}, {tagEngSplinePoint, 'L', kClosedCurve},
                        {tagEngSplinePoint, 'S', 71}});
  reader.world = world;
  EXPECT_TRUE(reader.ReadInto(point).empty());
  reader.ResolveReferences();
  EXPECT_EQ(point->GetTable(), nullptr);
  EXPECT_EQ(point->GetCurveType(), kClosedCurve);
  ItemLogWriter writer;
  point->ListTags(writer);
  const auto record = writer.Record(tagEngSplinePoint);
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[1].integer, -1);
}

// In the sketch tool the coordinates bar shows and sets the selected control
// point, labelled by the coordinate form; outside it the slot's own fields.
TEST_F(CurvedSlots, TheSketchToolsFieldsEditTheSelectedControlPoint) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {2, 0}, {2, 2}});
  // Vertex indices start at 1, so vertex 2 is (2, 0) and lives in table row 1; selecting vertex 0
  // later ends the control point fields.
  slot->SelectVertex(2);
  const uint32_t ownField = slot->IndexedFieldKind(17);
  world->sketchTool = true;
  EXPECT_NE(slot->IndexedFieldKind(17), ownField);
  // In the sketch tool, fields 17 and 18 answer the selected point's x and y as plain numbers,
  // with no formula value.
  const Field x = FieldOf(slot, 17), y = FieldOf(slot, 18);
  EXPECT_EQ(x.answer, kHandled);
  EXPECT_DOUBLE_EQ(x.number, 2);
  EXPECT_DOUBLE_EQ(y.number, 0);
  EXPECT_EQ(x.value, nullptr);
  EXPECT_EQ(std::string(x.label.Text()), "x");
  EXPECT_EQ(std::string(y.label.Text()), "y");
  TFormulaValue three(3.0);
  slot->SetIndexedField(17, &three);
  EXPECT_DOUBLE_EQ(table->rows[1].x, 3);
  // The polar choice relabels the same two fields as "Radius" and "Angle".
  slot->SetChoiceProperty(FourCC("polS"));
  EXPECT_EQ(std::string(FieldOf(slot, 17).label.Text()), "Radius");
  EXPECT_EQ(std::string(FieldOf(slot, 18).label.Text()), "Angle");
  slot->SelectVertex(0);
  EXPECT_EQ(slot->IndexedFieldKind(17), ownField);
}

// A selected slot offers the object conversion commands; deselecting it ends its highlight.
TEST_F(CurvedSlots, ASelectedSlotOffersConversionAndDeselectionEndsTheHighlight) {
  TCurvedSlot* slot = SlotThrough({{0, 0}, {2, 0}, {2, 2}});
  // Both conversion commands are disabled first, so that only SetupMenus can turn them on, and it
  // does so only while the slot is selected.
  for (int16_t command : {1800, 1801}) EnableCommand(command, false);
  slot->SetupMenus();
  EXPECT_FALSE(IsCommandEnabled(1800));
  slot->SetSelected(1, 0);
  slot->SetupMenus();
  EXPECT_TRUE(IsCommandEnabled(1800));
  EXPECT_TRUE(IsCommandEnabled(1801));
  // Each highlight change redraws the view once: turning vertex editing on a second time does not
  // redraw, while deselection ends the highlight and redraws again.
  slot->SetVertexEditing(1);
  EXPECT_TRUE(slot->IsHighlighted());
  EXPECT_EQ(world->viewDrawings, 1);
  slot->SetVertexEditing(1);
  EXPECT_EQ(world->viewDrawings, 1);
  slot->SetSelected(0, 0);
  EXPECT_FALSE(slot->IsHighlighted());
  EXPECT_EQ(world->viewDrawings, 2);
}
