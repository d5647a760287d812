/*
 * Tests post_warning, which keeps the most severe warning posted together with its indices and
 * answers that record when called with 0. Negative arguments act as operations rather than
 * warnings. current_warning_switches decides which codes may be kept at all.
 */
#include "base/engine_warning.h"

#include <gtest/gtest.h>

using namespace qleng;

namespace {

class Warnings : public ::testing::Test {
protected:
  void SetUp() override {
    current_warning_switches = warning_switches{};
    // This resets the posted state as well as the switches, and TearDown repeats it so no warning
    // carries over into a later test.
    post_warning(-6, 0);
    post_warning(-2);
  }
  void TearDown() override { SetUp(); }
  static int32_t kept() { return post_warning(0)->code; }
};

}  // namespace

TEST_F(Warnings, KeepsTheMostSevereWithItsIndices) {
  post_warning(2110, 3, 4);
  post_warning(2103, 7);  // less severe: nothing changes
  EXPECT_EQ(kept(), 2110);
  const warning_record* r = post_warning(2111, 5, 6);
  EXPECT_EQ(r->code, 2111);
  EXPECT_EQ(r->first_index, 5);
  EXPECT_EQ(r->second_index, 6);
}

TEST_F(Warnings, SwitchesDecideWhichCodesAreKept) {
  struct row {
    int32_t code;
    warning_switches switches;
    bool kept;
  };
  const warning_switches off_accuracy{0, 0, 1, 1};
  const warning_switches on_2107{1, 1, 1, 1};
  const warning_switches off_2128{1, 0, 0, 1};
  const warning_switches off_2130{1, 0, 1, 0};
  const row rows[] = {
      {2102, off_accuracy, false}, {2104, off_accuracy, false}, {2111, off_accuracy, false},
      {2109, off_accuracy, true},  {2107, {}, false},           {2107, on_2107, true},
      {2128, off_2128, false},     {2128, {}, true},            {2130, off_2130, false},
      {2130, {}, true},            {2010, {}, false},           {2115, {}, false},
  };
  for (const row& r : rows) {
    post_warning(-2);
    current_warning_switches = r.switches;
    post_warning(r.code, 1);
    // kept() equals the code only when the switches let that code through; with default switches
    // 2010 and 2115 are never kept.
    EXPECT_EQ(kept() == r.code, r.kept) << r.code;
  }
}

TEST_F(Warnings, InconsistentIsIgnoredWhileDeviationOrShapeInsideIsKept) {
  post_warning(2128);
  post_warning(2130);
  // Once 2128 or 2111 is kept, a later 2130 does not replace it.
  EXPECT_EQ(kept(), 2128);
  post_warning(-2);
  post_warning(2111);
  post_warning(2130);
  EXPECT_EQ(kept(), 2111);
}

TEST_F(Warnings, SaveRestoreAndDemote) {
  post_warning(2103, 1);
  post_warning(-3);
  post_warning(2111, 2, 3);
  post_warning(-4);
  // -4 brings back the 2103 saved by -3 and drops the 2111 posted after it; -5 turns a kept 2111
  // into 2128.
  EXPECT_EQ(kept(), 2103);
  post_warning(2111, 2, 3);
  post_warning(-5);
  EXPECT_EQ(kept(), 2128);
}

TEST_F(Warnings, ALevelIsReportedOnceAndOnlyAMoreSevereOneLater) {
  post_warning(2103, 1);
  post_warning(-6);  // end of frame: reported, floor becomes 2103
  EXPECT_EQ(kept(), 2103);
  post_warning(-6);  // next frame with nothing more severe: cleared
  EXPECT_EQ(kept(), 0);
  EXPECT_EQ(post_warning(0)->first_index, -1);
  post_warning(2103, 1);
  post_warning(-6);
  EXPECT_EQ(kept(), 0);
  post_warning(2110, 1, 2);
  post_warning(-6);
  EXPECT_EQ(kept(), 2110);
}
