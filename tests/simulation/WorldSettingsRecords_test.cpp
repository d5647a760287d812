/*
 * Checks the bytes WriteWorldRecord produces for each world-settings tag, and that ReadWorldRecord
 * restores settings from such bytes. Fields builds the expected record one value at a time, and
 * Written runs the writer for one tag and returns its bytes. The tests cover the template
 * defaults, the complemented background colour, the window-frame arithmetic of the view record and
 * round trips through a reader. They also check that damaged records fail with -25002 and leave
 * the settings unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordBytes.h"
#include "WorldSettingsRecords.h"

namespace {

// Chained builder: S appends a 16-bit field and D a double, each as the value's in-memory bytes,
// so expected records are in the host's byte order.
struct Fields {
  Fields& S(int16_t v) { return Put(v); }
  Fields& D(double v) { return Put(v); }
  template <class T>
  Fields& Put(T v) {
    const auto* b = reinterpret_cast<const unsigned char*>(&v);
    bytes.insert(bytes.end(), b, b + sizeof v);
    return *this;
  }
  std::vector<unsigned char> bytes;
};

// Tags that don't use window frame metrics take the default {}; a false return from the writer
// fails the test but still yields whatever bytes were written.
std::vector<unsigned char> Written(int16_t tag, const WorldSettings& s, WindowFrameMetrics m = {}) {
  ByteWriter writer;
  EXPECT_TRUE(WriteWorldRecord(tag, s, m, writer));
  return writer.bytes;
}

// Records of a fresh world hold the world template's values.
TEST(WorldSettingsRecords, TemplateValues) {
  const WorldSettings fresh;
  // Five shorts, a double at offset 10, then nine shorts from offset 18: 36 bytes in all.
  const auto stuff = Fields().S(1).S(0).S(1).S(0).S(0).D(1.0).S(1).S(1).S(1).S(0).S(0).S(0).S(0).S(0).S(2).bytes;
  EXPECT_EQ(Written(tagUIStuff, fresh), stuff);
  const auto view = Fields().S(-1).S(-1).S(-1).S(-1).S(1).S(1).S(1).S(1).S(2).bytes;
  EXPECT_EQ(Written(tagUIWorldViewRelated, fresh), view);
  // Eleven shorts: 44 first, then zeros.
  EXPECT_EQ(Written(tagUIWindowPlacement, fresh), Fields().S(44).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).S(0).bytes);
  // A fresh world writes nothing for this tag.
  EXPECT_TRUE(Written(tagMacInitialState, fresh).empty());
  EXPECT_EQ(Written(tagUIPlayOnly, fresh), Fields().S(0).bytes);
}

TEST(WorldSettingsRecords, BlackBackgroundIsStoredComplemented) {
  WorldSettings s;
  s.background = {0, 0, 0};
  const std::vector<unsigned char> bytes = Written(tagUIStuff, s);
  // Offsets 28 to 33 are the 6th to 8th shorts after the double, which are zero in the template; a
  // black background writes each as 0xFFFF.
  const std::vector<unsigned char> colour(bytes.begin() + 28, bytes.begin() + 34);
  EXPECT_EQ(colour, std::vector<unsigned char>(6, 0xFF));
}

TEST(WorldSettingsRecords, ViewRecordTakesTheWindowFrameOffTheNormalRectangle) {
  WorldSettings s;
  s.hasWindow = true;
  s.placement.normal = {20, 10, 420, 610};  // top, left, bottom, right
  // The normal rectangle is 610 - 10 = 600 wide and 420 - 20 = 400 tall.
  const auto bytes = Written(tagUIWorldViewRelated, s, {4, 5, 19});
  // width 600 - 2 x 4, height 400 - 19 - 2 x 5; the point is (v, h).
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8), Fields().S(371).S(592).S(20).S(10).bytes);
}

TEST(WorldSettingsRecords, SavingPlayOnlyWritesThree) {
  WorldSettings s;
  s.savingPlayOnly = true;
  EXPECT_EQ(Written(tagUIPlayOnly, s), Fields().S(3).bytes);
}

TEST(WorldSettingsRecords, ReadGivesBackWhatWasWritten) {
  WorldSettings s;
  s.switch1026 = true;
  s.frameSkip = 3, s.stopBehaviour = 2, s.saveViewPosition = false, s.gridSnap = false, s.fixedGridSpacing = 0.25;
  s.switchB = false, s.wrTH2 = false, s.background = {1, 2, 3}, s.back = true, s.doubleBuffered = false;
  s.contentSize = ZN_CPoint(300, 200), s.topLeft = ZN_CPoint(5, 6), s.scrollBars = false, s.inlineEditing = false;
  s.helpRibbon = false, s.gridShown = true, s.rulers = true, s.coordinates = false, s.drawingSpeed = kForceSlow;
  s.playOnly = true;
  s.hasWindow = false;
  WorldSettings read;
  // Starts false so the check below shows that reading sets it.
  read.switchA = false;
  for (int16_t tag : {tagUIWorldSwitches, tagUIStuff, tagUIWorldViewRelated, tagUIPlayOnly, tagMacInitialState}) {
    ByteReader reader(Written(tag, s));
    EXPECT_TRUE(ReadWorldRecord(tag, read, reader));
  }
  // Comparing re-written records checks every field these two records carry without naming each
  // one.
  EXPECT_EQ(Written(tagUIStuff, read), Written(tagUIStuff, s));
  EXPECT_EQ(Written(tagUIWorldViewRelated, read), Written(tagUIWorldViewRelated, s));
  EXPECT_TRUE(read.switch1026);
  EXPECT_FALSE(read.switch1089);
  EXPECT_TRUE(read.switchA);  // set on reading whatever the record holds
  EXPECT_TRUE(read.playOnly);
  EXPECT_TRUE(read.initialState);

  s.hasWindow = true;
  s.placement = {44, 2, 3, ZN_CPoint(7, 8), ZN_CPoint(9, 10), {11, 12, 13, 14}};
  ByteReader reader(Written(tagUIWindowPlacement, s));
  ReadWorldRecord(tagUIWindowPlacement, read, reader);
  // Matches s so both writes start from the same hasWindow.
  read.hasWindow = true;
  EXPECT_EQ(Written(tagUIWindowPlacement, read), Written(tagUIWindowPlacement, s));
}

TEST(WorldSettingsRecords, DamagedRecordsLeaveTheSettings) {
  WorldSettings s;
  s.frameSkip = 4;
  // Intact template records are the base that the damaged cases cut or alter.
  const std::vector<unsigned char> stuff = Written(tagUIStuff, WorldSettings{});
  const std::vector<unsigned char> view = Written(tagUIWorldViewRelated, WorldSettings{});
  const struct {
    int16_t tag;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {tagUIStuff, std::vector<unsigned char>(stuff.begin(), stuff.end() - 2)},
      {tagUIWorldViewRelated, Fields().S(-1).S(-1).bytes},
      {tagUIWorldViewRelated, [&] {
         auto v = view;
         v.back() = 9;  // no such drawing speed
         return v;
       }()},
      {tagUIWindowPlacement, Fields().S(44).bytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ByteReader reader(c.bytes);
    // Each case must fail with -25002, and the frameSkip marker and the default contentSize must
    // survive.
    EXPECT_EQ(ErrorOfFailure([&] { ReadWorldRecord(c.tag, s, reader); }), -25002);
    EXPECT_EQ(s.frameSkip, 4);
    EXPECT_EQ(s.contentSize.h, -1);
  }
  ByteReader other(Fields().S(1).bytes);
  // 5011 is not a world record, so the read returns false instead of failing.
  EXPECT_FALSE(ReadWorldRecord(5011, s, other));
}

TEST(WorldSettingsRecords, FrameStepWithoutAnEngineIsOne) { EXPECT_EQ(WorldFrameStep(nullptr), 1.0); }

}  // namespace
