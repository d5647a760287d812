// Polygon bodies: area, moment and centroid from the engine against the
// shoelace results, recentring, vertex keys and commands, the clipboard
// forms, records, hit tests, the screen outline and the DXF entity.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "ConstraintFixture.h"
#include "DXFText.h"
#include "Menus.h"
#include "ModelDoubles.h"
#include "PointTableDouble.h"
#include "TAttrKey.h"
#include "TPointText.h"
#include "Scrap.h"
#include "TPolygon.h"
#include "platform/message_box.h"

namespace {

// The two form letters plus two spaces make the four-char code, and SetIndex adds the vertex and
// the x flag; "NS" with vertex 2 starts from "NS  ".
uint32_t VertexKey(const char* form, int16_t vertex, bool x) {
  const char code[5] = {form[0], form[1], ' ', ' ', '\0'};
  TAttrKey key(StrToFourCC(code));
  key.SetIndex(vertex, x);
  return key.GetCode();
}

// A polygon on its own vector table.
struct PolygonFixture {
  // The polygon is number 4 over its own table. The bounding radius is computed only after the
  // table is set. The destructor disconnects the table before deleting it.
  explicit PolygonFixture(std::vector<Vector2D> vertices) {
    polygon = new TPolygon;
    polygon->Initialize();
    polygon->SetNumber(4);
    table = new VectorPointTable;
    table->Initialize();
    table->rows = std::move(vertices);
    polygon->SetVertexTable(table);
    polygon->ComputeBoundingRadius();
  }
  ~PolygonFixture() {
    polygon->Disconnect(table);
    delete table;
    delete polygon;
  }
  // Rows are numbered from 1 and carried through the polygon's pose.
  Vector2D World(int16_t i) {
    Vector2D v = table->GetRow(i);
    polygon->LocalToWorldPoint(v);
    return v;
  }
  TPolygon* polygon;
  VectorPointTable* table;
};

const std::vector<Vector2D> kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
// A 2 by 2 square without its upper right unit square, area 3.
const std::vector<Vector2D> kLShape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// Points over "x TAB y" lines; a token that is not a number fails with -25117.
class LinePointSource : public TPointSource {
public:
  // Reads ahead: the constructor loads the first point, so AtEnd is right before any Next. A
  // trailing CR is stripped and empty lines are skipped.
  explicit LinePointSource(std::string text) : fIn(std::move(text)) { Read(); }
  bool AtEnd() override { return fEnd; }
  Vector2D Current() override { return fCurrent; }
  void Next() override { Read(); }

private:
  void Read() {
    std::string line;
    while (std::getline(fIn, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      std::istringstream fields(line);
      if (!(fields >> fCurrent.x >> fCurrent.y)) Failure(kClipboardNotNumber, 0);
      return;
    }
    fEnd = true;
  }
  std::istringstream fIn;
  Vector2D fCurrent{0, 0};
  bool fEnd = false;
};

// Writes numbers with 17 significant digits, so the copy and paste round trip agrees within 1e-9.
// TakeText copies the text into a new handle.
class TextCollector : public TPointTextWriter {
public:
  void WritePoint(const Vector2D& p, FormulaDimension) override { text += Number(p.x) + "\t" + Number(p.y); }
  void WriteNumber(double v, FormulaDimension) override { text += Number(v); }
  void WriteTabs(int16_t count) override { text.append(static_cast<size_t>(count), '\t'); }
  void WriteLineEnd() override { text += "\r\n"; }
  Handle TakeText() override {
    Handle h = NewHandle(static_cast<int32_t>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
  }
  std::string text;

private:
  static std::string Number(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
  }
};

// There are count lines of cos and sin, each to six decimals through to_string. The tests use 2047
// lines as a list that is too long.
std::string ListText(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(std::cos(i)) + "\t" + std::to_string(std::sin(i)) + "\n";
  return text;
}

}  // namespace

TEST(Polygon, AreaMomentAndCentroidMatchShoelace) {
  struct Case {
    const char* name;
    std::vector<Vector2D> vertices;
    double area, moment;
    Vector2D centroid;
  };
  // L shape centroid: the 2 by 1 part at (1, 0.5) with area 2 and the unit square at (0.5, 1.5)
  // with area 1 give x = (2 + 0.5) / 3 = 5/6, and y = (1 + 1.5) / 3 = 5/6 as well.
  const Case cases[] = {
      {"unit square", kUnitSquare, 1, 1.0 / 6, {0.5, 0.5}},
      {"L shape", kLShape, 3, 1 + 30.0 / 36, {5.0 / 6, 5.0 / 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolygonFixture f(c.vertices);
    const PolygonProperties p = f.polygon->ComputeProperties();
    EXPECT_NEAR(p.area, c.area, 1e-12);
    EXPECT_NEAR(p.moment, c.moment, 1e-9);
    EXPECT_NEAR(p.centroid.x, c.centroid.x, 1e-12);
    EXPECT_NEAR(p.centroid.y, c.centroid.y, 1e-12);
    EXPECT_FALSE(f.polygon->EdgesCross());
  }
}

TEST(Polygon, DuplicatedVertexFallsBackToTheDisc) {
  PolygonFixture f(kUnitSquare);
  ASSERT_TRUE(f.polygon->HasCommandProperty(VertexKey("NS", 2, false)));
  // Duplicating vertex 2 gives five rows, where rows 2 and 3 are both (1, 0). The polygon then
  // reports crossing edges and a centroid of (0, 0) while keeping a positive area.
  f.polygon->DoCommandProperty(VertexKey("NS", 2, false));
  ASSERT_EQ(f.table->rows.size(), 5u);
  EXPECT_EQ(f.table->rows[1].x, f.table->rows[2].x);
  EXPECT_EQ(f.table->rows[1].y, f.table->rows[2].y);
  const PolygonProperties p = f.polygon->ComputeProperties();
  EXPECT_TRUE(f.polygon->EdgesCross());
  EXPECT_EQ(p.centroid.x, 0);
  EXPECT_EQ(p.centroid.y, 0);
  EXPECT_GT(p.area, 0);
  EXPECT_EQ(f.polygon->ValidateVertices(), kEdgesCross);
}

TEST(Polygon, FewerThanThreeVerticesAnswerTheDefaults) {
  // With two vertices the centroid stays at (0, 0) and the outline is incomplete.
  PolygonFixture f({{0, 0}, {1, 0}});
  const PolygonProperties p = f.polygon->ComputeProperties();
  EXPECT_EQ(p.centroid.x, 0);
  EXPECT_EQ(p.centroid.y, 0);
  EXPECT_FALSE(f.polygon->IsComplete());
}

TEST(Polygon, RecentringKeepsEveryVertexInTheWorld) {
  // The local centroid is (2, 1.5). FinishVertexEdit moves the local origin onto it, and each
  // vertex's world position under the pose stays within 1e-12.
  PolygonFixture f({{1, 1}, {3, 1}, {3, 2}, {1, 2}});
  f.polygon->SetPose({5, 5, std::numbers::pi / 6});
  std::vector<Vector2D> before;
  for (int16_t i = 1; i <= 4; ++i) before.push_back(f.World(i));
  f.polygon->FinishVertexEdit();
  const Vector2D g = f.polygon->ComputeProperties().centroid;
  EXPECT_NEAR(g.x, 0, 1e-12);
  EXPECT_NEAR(g.y, 0, 1e-12);
  for (int16_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(f.World(i).x, before[static_cast<size_t>(i - 1)].x, 1e-12);
    EXPECT_NEAR(f.World(i).y, before[static_cast<size_t>(i - 1)].y, 1e-12);
  }
}

TEST(Polygon, ClosingRepeatIsDroppedAndTooFewFail) {
  // Four rows whose last repeats the first become three, and a second call changes nothing. The
  // segment's three rows drop to two and fail.
  PolygonFixture triangle({{0, 0}, {1, 0}, {0, 1}, {0, 0}});
  triangle.polygon->FinishOutline();
  EXPECT_EQ(triangle.polygon->VertexCount(), 3);
  triangle.polygon->FinishOutline();
  EXPECT_EQ(triangle.polygon->VertexCount(), 3);
  PolygonFixture segment({{0, 0}, {1, 0}, {0, 0}});
  EXPECT_EQ(FailureOf([&] { segment.polygon->FinishOutline(); }), kTooFewVertices);
}

TEST(Polygon, VertexCommandsKeepThreeVertices) {
  PolygonFixture quad(kUnitSquare);
  // The delete command is offered only for existing vertices, and it is withdrawn once three
  // remain, even for vertex 1. Deleting a selected vertex then fails and leaves three.
  ASSERT_TRUE(quad.polygon->HasCommandProperty(VertexKey("DL", 4, false)));
  EXPECT_FALSE(quad.polygon->HasCommandProperty(VertexKey("DL", 5, false)));
  quad.polygon->DoCommandProperty(VertexKey("DL", 4, false));
  EXPECT_EQ(quad.polygon->VertexCount(), 3);
  EXPECT_FALSE(quad.polygon->HasCommandProperty(VertexKey("DL", 1, false)));
  quad.polygon->SelectVertex(1);
  EXPECT_EQ(FailureOf([&] { quad.polygon->DeleteSelection(); }), kTooFewVertices);
  EXPECT_EQ(quad.polygon->VertexCount(), 3);
}

TEST(Polygon, VertexKeys) {
  PolygonFixture f(kUnitSquare);
  // With the pose at (10, 0, 0), vertex 2's world x is 11 in length units and its local x is 1.
  // Vertex 9 is past the four vertices, so it reads 0 yet is kept as the last key. A stored x of
  // 1e-19 reads as exactly 0.
  f.polygon->SetPose({10, 0, 0});
  double value = 0, lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 0;
  EXPECT_EQ(f.polygon->GetComputedProperty(VertexKey("pp", 2, true), value, lo, hi, dimension, enabled), kHandled);
  EXPECT_DOUBLE_EQ(value, 11);
  EXPECT_EQ(dimension, kLengthDimension);
  f.polygon->GetComputedProperty(VertexKey("lp", 2, true), value, lo, hi, dimension, enabled);
  EXPECT_DOUBLE_EQ(value, 1);
  f.polygon->GetComputedProperty(VertexKey("lp", 9, true), value, lo, hi, dimension, enabled);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(f.polygon->GetLastVertexKey().GetCode(), VertexKey("lp", 9, true));
  f.table->rows[0].x = 1e-19;
  f.polygon->GetComputedProperty(VertexKey("lp", 1, true), value, lo, hi, dimension, enabled);
  EXPECT_EQ(value, 0);

  // Writing in the world form moves vertex 3 to world y 4, while "hq" writes the table's x
  // directly.
  f.polygon->SetComputedProperty(VertexKey("pp", 3, false), 4);
  EXPECT_DOUBLE_EQ(f.World(3).y, 4);
  f.polygon->SetComputedProperty(VertexKey("hq", 3, true), 2);
  EXPECT_DOUBLE_EQ(f.table->rows[2].x, 2);
}

TEST(Polygon, CancelledEdgesCrossWarningRestoresTheGeometry) {
  PolygonFixture f(kUnitSquare);
  int asked = 0;
  // Each warning is cancelled. Local x of -2 makes the outline cross, so the one warning is shown
  // and cancelling puts row 3 back at x 1 with area 1.
  platform::SetMessageBoxResponder([&](const platform::MessageBoxRequest&) {
    ++asked;
    return platform::IDCANCEL;
  });
  // Moving vertex 3 beyond the far edge makes the outline cross itself.
  f.polygon->SetComputedProperty(VertexKey("lp", 3, true), -2);
  platform::SetMessageBoxResponder(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.table->rows[2].x, 1);
  EXPECT_FALSE(f.polygon->EdgesCross());
  EXPECT_NEAR(f.polygon->GetArea(), 1, 1e-12);
}

TEST(Polygon, PointListsReplaceOnlyWhenWhole) {
  PolygonFixture f(kUnitSquare);
  f.polygon->SetLastVertexKey(VertexKey("lp", 0, false));
  // Both failing lists leave the four rows untouched: 2047 lines fail with -108, and the
  // non-number fails on the second line.
  LinePointSource tooMany(ListText(2047));
  EXPECT_EQ(FailureOf([&] { f.polygon->SetVerticesFromList(tooMany); }), -108);
  LinePointSource bad("1\t2\n3\tx\n");
  EXPECT_EQ(FailureOf([&] { f.polygon->SetVerticesFromList(bad); }), kClipboardNotNumber);
  EXPECT_EQ(f.table->rows.size(), 4u);
  EXPECT_EQ(f.table->rows[2].x, 1);

  // The CR LF lines and the blank line give the triangle (0, 0), (4, 0), (0, 3), with area 4 * 3 /
  // 2 = 6.
  LinePointSource crlf("0\t0\r\n\r\n4\t0\r\n0\t3\r\n");
  f.polygon->SetVerticesFromList(crlf);
  EXPECT_EQ(f.polygon->VertexCount(), 3);
  EXPECT_NEAR(f.polygon->GetArea(), 6, 1e-12);
}

TEST(Polygon, CopyThenPasteRoundTripsInEachForm) {
  for (const char* form : {"pp", "hp", "lp"}) {
    SCOPED_TRACE(form);
    PolygonFixture f(kLShape);
    f.polygon->SetPose({2, -1, 0.4});
    std::vector<Vector2D> world;
    for (int16_t i = 1; i <= 6; ++i) world.push_back(f.World(i));
    // The form chosen by the last vertex key sets how the vertices are written and read back, and
    // the posed L shape must return to the same world points.
    f.polygon->SetLastVertexKey(VertexKey(form, 0, false));
    TextCollector text;
    f.polygon->WriteVerticesToList(text);
    LinePointSource source(text.text);
    f.polygon->SetVerticesFromList(source);
    ASSERT_EQ(f.polygon->VertexCount(), 6);
    for (int16_t i = 1; i <= 6; ++i) {
      EXPECT_NEAR(f.World(i).x, world[static_cast<size_t>(i - 1)].x, 1e-9);
      EXPECT_NEAR(f.World(i).y, world[static_cast<size_t>(i - 1)].y, 1e-9);
    }
  }
}

TEST(Polygon, ResizeScalesFromTheFixedCornerAndRefusesAFlatBox) {
  // The box runs from (-1, -1) to (1, 1). Dragging to (3, 0) keeps corner 1 fixed and scales x by
  // 2 and y by 0.5, putting vertex 3 at (3, 0). A box with no width fails with error 0.
  PolygonFixture f({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
  f.polygon->BeginResize({-1, -1}, {1, 1});
  f.polygon->ResizeFromSnapshot({3, 0}, false);
  EXPECT_NEAR(f.World(1).x, -1, 1e-12);
  EXPECT_NEAR(f.World(1).y, -1, 1e-12);
  EXPECT_NEAR(f.World(3).x, 3, 1e-12);
  EXPECT_NEAR(f.World(3).y, 0, 1e-12);
  EXPECT_EQ(FailureOf([&] { f.polygon->BeginResize({-1, -1}, {-1, 2}); }), 0);
}

TEST(Polygon, RecordsNameTheTableAndIgnoreOtherObjects) {
  PolygonFixture f(kUnitSquare);
  ItemLogWriter writer;
  f.polygon->ListTags(writer);
  const auto record = writer.Record(tagEngPoly);
  // The record holds a single item, the table's number.
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].integer, f.table->GetNumber());

  auto* other = new TPolygon;
  other->Initialize();
  FormulaLink* notATable = FormulaLink::Make(7);
  ItemLogReader reader({});
  // A link that is not a point table leaves the polygon with no table and no vertices.
  other->ResolveTagReference(reader, tagEngPoly, 0, notATable);
  EXPECT_EQ(other->GetVertexTable(), nullptr);
  EXPECT_EQ(other->VertexCount(), 0);
  delete notATable;
  delete other;
}

TEST(Polygon, HitTestsInsideOnEdgeAndOutside) {
  PolygonFixture f(kLShape);
  EXPECT_TRUE(f.polygon->ContainsLocalPoint({0.5, 1.5}));
  // (1.5, 1.5) lies in the L shape's missing square, so it is outside.
  EXPECT_FALSE(f.polygon->ContainsLocalPoint({1.5, 1.5}));
  EXPECT_TRUE(f.polygon->ContainsLocalPoint({2.0, 0.5})) << "a point on an edge is inside through the tolerance";
  EXPECT_FALSE(f.polygon->ContainsLocalPoint({3, 0.5}));
}

TEST(Polygon, ManyVerticesFitTheScreenOutline) {
  std::vector<Vector2D> circle;
  // 5000 vertices on a circle of radius 100. The outline gets one more point, whose x repeats the
  // first point's.
  for (int i = 0; i < 5000; ++i) circle.push_back({100 * std::cos(i * 2 * std::numbers::pi / 5000), 100 * std::sin(i * 2 * std::numbers::pi / 5000)});
  PolygonFixture f(circle);
  f.polygon->UpdateScreenOutline(0);
  EXPECT_EQ(f.polygon->GetScreenOutline().GetSize(), 5001);
  EXPECT_EQ(f.polygon->GetScreenOutline().GetPoint(0).x, f.polygon->GetScreenOutline().GetPoint(5000).x);
}

TEST(Polygon, VertexAndMidpointHotPoints) {
  PolygonFixture f(kUnitSquare);
  Vector2D world, local;
  int16_t code = 0;
  // The tolerance is 0.1. (1.05, 0.98) lies near vertex 3 at (1, 1), and (0.5, 1.02) lies near the
  // middle of edge 3, from (1, 1) to (0, 1), whose local x is 0.5.
  ASSERT_TRUE(f.polygon->HitBodyHotPoint(0.1, {1.05, 0.98}, world, local, code));
  EXPECT_EQ(code, kVertexHotPoint);
  EXPECT_EQ(f.polygon->GetHotPointNumber(), 3);
  ASSERT_TRUE(f.polygon->HitBodyHotPoint(0.1, {0.5, 1.02}, world, local, code));
  EXPECT_EQ(code, kMidpointHotPoint);
  EXPECT_EQ(f.polygon->GetHotPointNumber(), 3);
  EXPECT_DOUBLE_EQ(local.x, 0.5);
}

TEST(Polygon, DXFPolylineMatchesGolden) {
  // A right triangle posed at (1, 2) with no turn.
  PolygonFixture f({{0, 0}, {2, 0}, {0, 1}});
  f.polygon->SetPose({1, 2, 0});
  EXPECT_TRUE(f.polygon->CanDoObjectCommand(kDXFExportA));
  auto* writer = new TextDXFWriter;
  f.polygon->DoObjectCommand(writer, kDXFEntityPass);
  EXPECT_EQ(writer->text, Golden("polygon.dxf"));
  delete writer;
}

TEST(Polygon, HotPointFormulasNameTheVertexAndTheEdge) {
  PolygonFixture f(kUnitSquare);
  Str255 x, y;
  ASSERT_TRUE(f.polygon->GetHotPointFormulas(kVertexHotPoint, 3, x, y));
  EXPECT_EQ(std::string(x.Text(), static_cast<size_t>(x.Length())), "Polygon[4].vertex[3].x");
  ASSERT_TRUE(f.polygon->GetHotPointFormulas(kMidpointHotPoint, 4, x, y));
  // The midpoint of edge 4 wraps round, averaging vertex 4 with vertex 1.
  EXPECT_EQ(std::string(y.Text(), static_cast<size_t>(y.Length())), "(Polygon[4].vertex[4].y + Polygon[4].vertex[1].y) / 2");
}

namespace {

// The text is copied before its handle is disposed, so the source never uses the handle.
TPointSource* SourceOverText(Handle text, TFormulaContext*) {
  std::string s(*text, static_cast<size_t>(GetHandleSize(text)));
  DisposeHandle(text);
  return new LinePointSource(s);
}
TPointTextWriter* CollectText(TFormulaContext*) { return new TextCollector; }

}  // namespace

TEST(Polygon, ClipboardCopyPasteAndAFailedPasteKeepsTheOutline) {
  // Installs the test's text source and collector for the clipboard commands; they are removed at
  // the end.
  SetPointTextFactories(SourceOverText, CollectText);
  PolygonFixture source(kLShape);
  source.polygon->SetLastVertexKey(VertexKey("lp", 0, false));
  source.polygon->DoCommandProperty(FourCC("cpTb"));
  PolygonFixture target(kUnitSquare);
  target.polygon->SetLastVertexKey(VertexKey("lp", 0, false));
  ASSERT_TRUE(target.polygon->HasCommandProperty(FourCC("paTb")));
  // Pasting the copied L shape over the square gives six vertices with area 3.
  target.polygon->DoCommandProperty(FourCC("paTb"));
  EXPECT_EQ(target.polygon->VertexCount(), 6);
  EXPECT_NEAR(target.polygon->GetArea(), 3, 1e-12);

  const std::string many = ListText(2047);
  Handle text = NewHandle(static_cast<int32_t>(many.size()));
  std::memcpy(*text, many.data(), many.size());
  // The scrap now holds 2047 lines, so the paste fails and the six-vertex outline is left in
  // place.
  ZeroScrap();
  PutScrap(FourCC("TEXT"), text);
  DisposeHandle(text);
  EXPECT_EQ(FailureOf([&] { target.polygon->DoCommandProperty(FourCC("paTb")); }), kPasteFailed);
  EXPECT_EQ(target.polygon->VertexCount(), 6);
  SetPointTextFactories(nullptr, nullptr);
}

TEST(Polygon, RecentringAGivenCentreOfMassKeepsItWhereItWas) {
  PolygonFixture f({{1, 1}, {3, 1}, {3, 2}, {1, 2}});
  f.polygon->SetChoiceProperty(FourCC("comM"));
  TFormulaValue *x = nullptr, *y = nullptr;
  f.polygon->GetCentreOfMassFields(x, y);
  x->SetConstant(2.5);
  y->SetConstant(1.5);
  f.polygon->FinishVertexEdit();
  // The origin moved onto the centroid (2, 1.5): the given centre keeps its place on the body.
  EXPECT_DOUBLE_EQ(x->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(y->GetValue(), 0);
  // The first vertex (1, 1) minus the centroid (2, 1.5) becomes (-1, -0.5).
  EXPECT_DOUBLE_EQ(f.table->rows[0].x, -1);
}

TEST(Polygon, VertexEditsListThePositionAndTheWholeObject) {
  PolygonFixture f(kUnitSquare);
  std::vector<int16_t> tags;
  int16_t handled = 0;
  // The callback appends each listed tag to the vector passed as data.
  f.polygon->ListPropertyTags(VertexKey("pp", 2, true), handled,
                              [](int16_t tag, void* data) {
                                static_cast<std::vector<int16_t>*>(data)->push_back(tag);
                                return int32_t{0};
                              },
                              nullptr, &tags);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(tags, (std::vector<int16_t>{tagUIPosition, kWholeObjectTag}));
}

TEST(Polygon, DeselectingEndsVertexEditing) {
  PolygonFixture f(kUnitSquare);
  // Editing vertices starts only on a selected polygon, and deselecting ends it.
  f.polygon->SetSelected(1, 0);
  f.polygon->SetVertexEditing(1);
  EXPECT_TRUE(f.polygon->IsEditingVertices());
  f.polygon->SetSelected(0, 0);
  EXPECT_FALSE(f.polygon->IsEditingVertices());
}

class PolygonsInWorld : public ConstraintWorld {
protected:
  TPolygon* Square() {
    // Table 40 and polygon 41, posed at (5, 5) with angle 0.5.
    auto* table = Make<VectorPointTable>(40);
    table->rows = kUnitSquare;
    auto* polygon = Make<TPolygon>(41);
    polygon->SetVertexTable(table);
    polygon->ComputeBoundingRadius();
    polygon->SetPose({5, 5, 0.5});
    return polygon;
  }
};

// The coordinates bar: the body's angle as field 19; in the sketch tool the
// selected vertex as fields 17 and 18 and nothing else.
TEST_F(PolygonsInWorld, CoordinatesBarFieldsFollowTheTool) {
  TPolygon* polygon = Square();
  polygon->SelectVertex(3);
  EXPECT_EQ(polygon->IndexedFieldKind(19), FourCC("pM_r"));
  EXPECT_DOUBLE_EQ(FieldOf(polygon, 19).number, 0.5);
  EXPECT_EQ(std::string(FieldOf(polygon, 19).label.Text()), "Angle");
  // In the sketch tool, field 19 goes unanswered, and fields 17 and 18 give selected vertex 3, the
  // unit square's (1, 1), in world coordinates.
  world->sketchTool = true;
  EXPECT_EQ(FieldOf(polygon, 19).answer, kNotHandled);
  const Field x = FieldOf(polygon, 17);
  ASSERT_EQ(x.answer, kHandled);
  EXPECT_EQ(std::string(x.label.Text()), "x");
  Vector2D corner = kUnitSquare[2];
  polygon->LocalToWorldPoint(corner);
  EXPECT_NEAR(x.number, corner.x, 1e-12);
  EXPECT_NEAR(FieldOf(polygon, 18).number, corner.y, 1e-12);
  TFormulaValue moved(corner.x + 1);
  // Field 17 written as x + 1 reads back within 1e-9.
  polygon->SetIndexedField(17, &moved);
  EXPECT_NEAR(FieldOf(polygon, 17).number, corner.x + 1, 1e-9);
}

TEST_F(PolygonsInWorld, ASelectedPolygonOffersTheConversionCommands) {
  TPolygon* polygon = Square();
  // Both commands are disabled first, so any enabling must come from SetupMenus on the selected
  // polygon.
  for (int16_t command : {1800, 1801}) EnableCommand(command, false);
  polygon->SetSelected(1, 0);
  polygon->SetupMenus();
  EXPECT_TRUE(IsCommandEnabled(1800));
  EXPECT_TRUE(IsCommandEnabled(1801));
}
