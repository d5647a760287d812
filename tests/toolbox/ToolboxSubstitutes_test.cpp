#include "ToolboxSubstitutes.h"

#include <gtest/gtest.h>

#include "CursorRef.h"
#include "ResourceLibraries.h"
#include "platform/cursor.h"

using namespace platform;

namespace {

// kndll first (it has cursor 11 but neither 20, 26020, 500 nor 26500), the crafted library second.
ScopedResourceLibraries CursorLibraries() {
  return ScopedResourceLibraries(GetResourceLibrary1(), LoadLibrary("kntoolboxres"), nullptr);
}

TEST(GetCursor, FallsBackToThePartnerNumberInTheWholeChainThenToTheArrow) {
  auto libraries = CursorLibraries();
  struct Case {
    int16_t asked, found;
    POINT hotspot;
  };
  for (Case c : {Case{20, 26020, {1, 2}}, Case{26500, 500, {5, 6}}, Case{11, 11, {15, 15}}}) {
    CursorRef record;
    GetCursor(record, c.asked);
    EXPECT_EQ(record.Number(), c.found) << c.asked;
    EXPECT_FALSE(record.IsStandardArrow()) << c.asked;
    EXPECT_EQ(CursorHotspot(record.Cursor()), c.hotspot) << c.asked;
  }
  CursorRef missing;
  missing.SetId(11);
  GetCursor(missing, 21);
  EXPECT_EQ(missing.Number(), 0);
  EXPECT_TRUE(missing.IsStandardArrow());
  EXPECT_EQ(missing.Cursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST(GetCursor, LoadCursorFromAppSearchesEveryLibraryAndSharesTheHandle) {
  auto libraries = CursorLibraries();
  HCURSOR second = LoadCursorFromApp(500);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(LoadCursorFromApp(500), second);
  EXPECT_NE(LoadCursorFromApp(11), nullptr);
  EXPECT_EQ(LoadCursorFromApp(77), nullptr);
  EXPECT_EQ(LoadCursorFromApp(0), nullptr);
  EXPECT_EQ(LoadCursorFromApp(70000), nullptr);
}

}  // namespace
