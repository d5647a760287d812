// Tables of numbers: the point operations, the record and its checks, and
// the even-odd point test against a plain ray-casting count.
#include <gtest/gtest.h>

#include <random>

#include "ModelDoubles.h"
#include "TTable.h"

namespace {

// Builds a table of type T and calls Initialize before any row is added. It then appends each
// given point in order, one row per point. The caller owns the result and deletes it. T defaults
// to TTable, and TUITable reuses the same helper.
template <class T = TTable>
T* NewTable(std::initializer_list<Vector2D> rows = {}) {
  auto* table = new T;
  table->Initialize();
  for (const Vector2D& p : rows) table->AppendPoint(p);
  return table;
}

// Copies the rows out as points so that a whole table can be compared in one call.
std::vector<Vector2D> RowsOf(const TTable& table) { return table.Points(); }

// Points match only when every coordinate compares equal with != (no tolerance). Lists of
// different lengths fail before any element is read.
bool SamePoints(const std::vector<Vector2D>& a, const std::vector<Vector2D>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// The textbook crossing count: edges whose ends straddle the probe's line
// and whose crossing lies to the probe's right.
bool RayCastInside(const std::vector<Vector2D>& polygon, const Vector2D& p) {
  bool inside = false;
  // j trails i by one and starts at the last vertex, so the closing edge from the last vertex back
  // to the first is counted too. size() - 1 would wrap on an empty list; every caller here passes
  // at least three vertices.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vector2D a = polygon[i], b = polygon[j];
    // The straddle test makes a.y and b.y differ, so the division never divides by zero. The
    // quotient is the x where the edge meets the horizontal line through p. Example with a =
    // (10,0), b = (0,10), p = (2,2): (0-10)*(2-0)/(10-0)+10 = 8, and since 2 < 8 the count
    // toggles.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

}  // namespace

// A fresh table has no columns and no rows, and the point test on it reports 0, meaning outside.
TEST(TTable, NewTableIsEmpty) {
  TTable* table = NewTable();
  EXPECT_EQ(table->ColumnCount(), 0);
  EXPECT_EQ(table->CountRows(), 0);
  EXPECT_EQ(table->ContainsPoint({0, 0}), 0);
  EXPECT_TRUE(table->IsMemberClass(626));
  EXPECT_FALSE(table->IsMemberClass(627));
  delete table;
}

TEST(TTable, PointOperations) {
  TTable* table = NewTable();
  // AppendPoint returns the new row count, and a point row spans two columns.
  EXPECT_EQ(table->AppendPoint({1, 2}), 1);
  EXPECT_EQ(table->ColumnCount(), 2);
  const Vector2D last = table->RemoveLastPoint();
  EXPECT_EQ(last.x, 1);
  EXPECT_EQ(last.y, 2);
  EXPECT_EQ(table->CountRows(), 0);

  const Vector2D A{1, 1}, B{2, 2}, C{3, 3};
  for (const Vector2D& p : {A, B, C}) table->AppendPoint(p);
  // Rows are numbered from 1. DuplicateRow(2, 3) inserts three more copies of row 2 (B) right
  // after it, taking A,B,C to A,B,B,B,B,C.
  EXPECT_EQ(table->DuplicateRow(2, 3), 3);
  EXPECT_TRUE(SamePoints(RowsOf(*table), {A, B, B, B, B, C}));
  // A count of 0 deletes nothing, so the result is still six rows. DeleteRows(2, 4) then removes
  // rows 2 to 5 (the four Bs), leaving A and C and returning 2.
  EXPECT_EQ(table->DeleteRows(3, 0), 6);
  EXPECT_EQ(table->DeleteRows(2, 4), 2);
  EXPECT_TRUE(SamePoints(RowsOf(*table), {A, C}));
  // Row 2 is now C, so this overwrites C with (7,8).
  table->SetRow(2, {7, 8});
  EXPECT_EQ(table->GetRow(2).y, 8);
  delete table;
}

// The hypotenuse is x + y = 10. (2,2) lies inside; (8,8) lies beyond the hypotenuse (sum 16);
// (-1,5) lies left of the edge at x = 0.
TEST(TTable, TrianglePointTest) {
  TTable* table = NewTable({{0, 0}, {10, 0}, {0, 10}});
  EXPECT_EQ(table->ContainsPoint({2, 2}), 1);
  EXPECT_EQ(table->ContainsPoint({8, 8}), 0);
  EXPECT_EQ(table->ContainsPoint({-1, 5}), 0);
  delete table;
}

// The fixed seed makes all 200 polygons and their 50 probes each reproducible. polygon % 9 gives 3
// to 11 vertices placed at random, so the polygons can cross themselves and exercise the even-odd
// rule.
TEST(TTable, PointTestAgreesWithRayCastingOnRandomPolygons) {
  std::mt19937 random(2026);
  std::uniform_real_distribution<double> coordinate(-10, 10);
  for (int polygon = 0; polygon < 200; ++polygon) {
    std::vector<Vector2D> vertices(3 + polygon % 9);
    for (Vector2D& v : vertices) v = {coordinate(random), coordinate(random)};
    for (int probe = 0; probe < 50; ++probe) {
      const Vector2D p{coordinate(random), coordinate(random)};
      SCOPED_TRACE(testing::Message() << "polygon " << polygon << " probe " << probe);
      // Only a return of exactly 1 counts as inside, and any other value is compared as outside.
      EXPECT_EQ(PolygonContainsPoint(vertices.data(), static_cast<int32_t>(vertices.size()), p) == 1,
                RayCastInside(vertices, p));
    }
  }
}

// The record is a 'T' item, two 'S' integers (3 columns, 2 rows) and six 'D' values numbered 1 to
// 6. It replaces the existing (9,9) row. Values fill row by row, so cell (1,1) is the first value
// and cell (2,3) is the sixth. An empty result from ReadInto means success.
TEST(TTable, RecordRoundTripInRowOrder) {
  TTable* table = NewTable({{9, 9}});
  ItemLogWriter writer;
  writer.items = {LogItem(tagEngTable, 'T', tagEngTable), LogItem(tagEngTable, 'S', 3), LogItem(tagEngTable, 'S', 2)};
  // The comma expression pushes the item first and then sets the number on that last item.
  for (int i = 1; i <= 6; ++i) writer.items.push_back(LogItem(tagEngTable, 'D')), writer.items.back().number = i;
  ItemLogReader reader(writer.items);
  EXPECT_TRUE(reader.ReadInto(table).empty());
  EXPECT_EQ(table->ColumnCount(), 3);
  EXPECT_EQ(table->CountRows(), 2);
  EXPECT_EQ(table->GetValue(1, 1), 1);
  EXPECT_EQ(table->GetValue(2, 3), 6);

  // Writing back gives the two size integers followed by the six values, eight items in all, with
  // the column count first and the sixth value last.
  ItemLogWriter out;
  table->ListTags(out);
  const auto record = out.Record(tagEngTable);
  ASSERT_EQ(record.size(), 8u);
  EXPECT_EQ(record[0].integer, 3);
  EXPECT_EQ(record[7].number, 6);
  delete table;
}

TEST(TTable, DamagedRecordsFailAndKeepTheValues) {
  struct Case {
    const char* name;
    int32_t columns, rows, values;
  };
  // Each header must fail with kBadTableRecord and leave the old (4,5) row untouched. 200 by 200
  // makes 40000 cells, more than a signed 16-bit count can hold (32767).
  const Case cases[] = {
      {"negative columns", -2, 3, 0}, {"negative rows", 2, -1, 0},
      {"more values than the record", 2, 3, 5}, {"beyond 16 bits", 200, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTable* table = NewTable({{4, 5}});
    std::vector<LogItem> items = {LogItem(tagEngTable, 'T', tagEngTable), LogItem(tagEngTable, 'S', c.columns),
                                  LogItem(tagEngTable, 'S', c.rows)};
    for (int i = 0; i < c.values; ++i) items.push_back(LogItem(tagEngTable, 'D'));
    ItemLogReader reader(items);
    EXPECT_EQ(FailureOf([&] { reader.ReadInto(table); }), kBadTableRecord);
    EXPECT_TRUE(SamePoints(RowsOf(*table), {{4, 5}}));
    delete table;
  }
}

// TUITable passes the same class-membership test as TTable. Its one-row record (two sizes plus two
// values, four items) goes under tagUITable only while the writer accepts interface tags. A plain
// TTable still writes its record to the engine writer.
TEST(TTable, InterfaceTableUsesItsOwnTagAndStaysOutOfEngineData) {
  TUITable* table = NewTable<TUITable>({{1, 2}});
  EXPECT_TRUE(table->IsMemberClass(626));
  ItemLogWriter ui;
  table->ListTags(ui);
  EXPECT_EQ(ui.Record(tagUITable).size(), 4u);
  ItemLogWriter engine;
  engine.interfaceTags = false;
  table->ListTags(engine);
  EXPECT_TRUE(engine.Record(tagUITable).empty());
  TTable* plain = NewTable({{1, 2}});
  plain->ListTags(engine);
  EXPECT_EQ(engine.Record(tagEngTable).size(), 4u);
  delete plain;
  delete table;
}
