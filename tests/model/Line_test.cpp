// Lines and the line handler: the record, moving by the pose, end grabs
// and segment hits on the screen, the converter's nearest free end, used
// lines going away and the DXF LINE entity.
#include <gtest/gtest.h>

#include <cmath>

#include "DXFText.h"
#include "ModelDoubles.h"
#include "TLine.h"

namespace {

// Initialize comes before the ends are set.
TLine* NewLine(Vector2D a, Vector2D b) {
  auto* line = new TLine;
  line->Initialize();
  line->SetEnd1(a, true);
  line->SetEnd2(b, true);
  return line;
}

}  // namespace

// The record has five items, and its fifth is overwritten with 7 to be read back as the style. The
// copy starts at (9, 9), so any match comes from the record. ReadInto takes its first item as the
// record's head, which is why the tag item is put first; an empty answer means every tag was
// handled.
TEST(Line, RecordKeepsEndsAndStyle) {
  TLine* line = NewLine({0.1, -2.5}, {1e-7, 3});
  ItemLogWriter writer;
  line->ListTags(writer);
  auto record = writer.Record(tagUILine);
  ASSERT_EQ(record.size(), 5u);
  record[4].integer = 7;
  std::vector<LogItem> items{LogItem(tagUILine, 'T', tagUILine)};
  items.insert(items.end(), record.begin(), record.end());
  TLine* copy = NewLine({9, 9}, {9, 9});
  ItemLogReader reader(items);
  EXPECT_TRUE(reader.ReadInto(copy).empty());
  EXPECT_EQ(copy->GetEnd1().x, 0.1);
  EXPECT_EQ(copy->GetEnd1().y, -2.5);
  EXPECT_EQ(copy->GetEnd2().x, 1e-7);
  EXPECT_EQ(copy->GetStyleValue(), 7);
  delete copy;
  delete line;
}

// The ends (0, 0) and (4, 2) have midpoint (2, 1). The pose moves that midpoint to (10, 10),
// giving ends (8, 9) and (12, 11) with the segment's shape unchanged. The angle reads back 0, so
// the pose's 1.0 is not kept.
TEST(Line, SetPoseMovesTheMidpointAndKeepsTheSegment) {
  TLine* line = NewLine({0, 0}, {4, 2});
  line->SetPose({10, 10, 1.0});
  Pose2D pose;
  line->GetPose(pose);
  EXPECT_EQ(pose.x, 10);
  EXPECT_EQ(pose.angle, 0);
  EXPECT_EQ(line->GetEnd1().x, 8);
  EXPECT_EQ(line->GetEnd1().y, 9);
  EXPECT_EQ(line->GetEnd2().x, 12);
  EXPECT_EQ(line->GetEnd2().y, 11);
  delete line;
}

TEST(Line, ScreenHits) {
  struct Case {
    const char* name;
    Vector2D a, b;
    ZN_CPoint click;
    bool onLine;
    int16_t grabbed;  // -1 for none
  };
  // The ends are world points with negative y, and the clicks are screen points whose vertical is
  // the negated y. For example, end (10, -10) is grabbed by a click at (12, 12).
  const Case cases[] = {
      {"near end 1", {10, -10}, {100, -60}, ZN_CPoint(12, 12), true, 0},
      {"near end 2", {10, -10}, {100, -60}, ZN_CPoint(98, 62), true, 1},
      {"on the segment", {10, -10}, {100, -60}, ZN_CPoint(55, 35), true, -1},
      {"beside the segment", {10, -10}, {100, -60}, ZN_CPoint(55, 45), false, -1},
      {"past the end", {10, -10}, {100, -60}, ZN_CPoint(120, 71), false, -1},
      {"horizontal", {10, -20}, {90, -20}, ZN_CPoint(50, 21), true, -1},
      {"vertical", {30, -10}, {30, -90}, ZN_CPoint(29, 50), true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLine* line = NewLine(c.a, c.b);
    int16_t end = -1;
    // End is reset on a miss, so whatever HitEndHandle leaves there then does not count.
    if (!line->HitEndHandle(c.click, end)) end = -1;
    EXPECT_EQ(end, c.grabbed);
    EXPECT_EQ(line->ContainsPoint(c.click), c.onLine);
    delete line;
  }
}

TEST(Line, NearestFreeEnd) {
  TLine* a = NewLine({0, 0}, {1, 0});
  TLine* b = NewLine({5, 5}, {2, 0});
  TLine* used = NewLine({1.1, 0}, {3, 3});
  used->MarkEnd1Used(1);
  used->MarkEnd2Used(1);
  auto* lines = new TObjectList;
  lines->IObjectList();
  // The lines sit in the order used, a, b, at positions 1 to 3. Both ends of used are marked, so a
  // search from 1 skips it and leaves start at 2.
  for (TLine* l : {used, a, b}) lines->InsertLast(l);

  int32_t start = 1;
  int16_t which = -1;
  EXPECT_EQ(FindNearestLineEnd({2, 0}, nullptr, lines, start, which), b);
  EXPECT_EQ(which, 0);
  EXPECT_EQ(start, 2) << "the start skips fully used lines";
  start = 1;
  // A's end at (1, 0) is nearest to (1.1, 0), but a is excluded, so b answers.
  EXPECT_EQ(FindNearestLineEnd({1.1, 0}, a, lines, start, which), b) << "the excluded line is never answered";
  // Only a's first end stays free, and a is still answered at (1, 0).
  a->MarkEnd2Used(1);
  start = 1;
  EXPECT_EQ(FindNearestLineEnd({1, 0}, nullptr, lines, start, which), a);
  EXPECT_EQ(which, 1);
  lines->Free();
  for (TLine* l : {a, b, used}) delete l;
}

TEST(Line, HandlerKeepsLinesAndRemovesUsedOnes) {
  auto* handler = new TLineHandler;
  handler->Initialize();
  TLine* keep = NewLine({0, 0}, {1, 1});
  TLine* gone = NewLine({2, 2}, {3, 3});
  for (TLine* l : {keep, gone}) handler->Connect(l);
  EXPECT_EQ(handler->GetLines()->GetSize(), 2);
  handler->SetLineSelected(keep, true);
  EXPECT_EQ(handler->CountSelectedLines(), 1);
  // Only gone is marked used and disposable, so RemoveUsedLines drops it and keep moves to
  // position 1. Disconnecting keep also clears its selection from the count.
  gone->MarkEnd1Used(1);
  gone->SetDisposable(true);
  handler->RemoveUsedLines();
  ASSERT_EQ(handler->GetLines()->GetSize(), 1);
  EXPECT_EQ(handler->GetLines()->At(1), keep);
  handler->Disconnect(keep);
  EXPECT_EQ(handler->GetLines()->GetSize(), 0);
  EXPECT_EQ(handler->CountSelectedLines(), 0);
  delete keep;
  delete handler;
}

TEST(Line, DXFLineMatchesGolden) {
  TLine* line = NewLine({1, 2}, {-3, 4.5});
  // The line must offer the export command. Its entity pass is then written as text and compared
  // with the stored golden file.
  EXPECT_TRUE(line->CanDoObjectCommand(kDXFExportA));
  auto* writer = new TextDXFWriter;
  line->DoObjectCommand(writer, kDXFEntityPass);
  EXPECT_EQ(writer->text, Golden("line.dxf"));
  delete writer;
  delete line;
}
