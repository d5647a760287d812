/*
 * Checks the 16-bit rectangle helpers, the 32-bit long rectangle and point helpers, and the
 * program palette. R takes its edges as left, top, right, bottom. The tests fix two things: where
 * edges count as inside, since the 16-bit test includes the bottom-right corner but the long one
 * excludes it, and how rectangles combine.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "LongRect.h"
#include "ProgramPalette.h"
#include "QDRect.h"

namespace {

ZN_CRect R(int16_t l, int16_t t, int16_t r, int16_t b) { return RectFromLTRB(l, t, r, b); }

TEST(QDRect, EdgesAndIntersections) {
  const ZN_CRect r = R(10, 20, 30, 40);
  EXPECT_TRUE(PtInRect(PackPoint(30, 40), r));  // bottom-right corner is inside
  EXPECT_TRUE(PtInRect(PackPoint(10, 20), r));
  EXPECT_FALSE(PtInRect(PackPoint(31, 40), r));
  EXPECT_TRUE(PtInLongRect({10, 20}, RectToLongRect(r)));
  EXPECT_FALSE(PtInLongRect({30, 40}, RectToLongRect(r)));  // exclusive for long rectangles

  ZN_CRect out;
  // Rectangles that only share an edge do not intersect.
  EXPECT_FALSE(QDSectRect(r, R(30, 20, 50, 40), out));  // touching only
  EXPECT_FALSE(RectsIntersect(r, R(30, 20, 50, 40)));
  EXPECT_TRUE(QDSectRect(r, R(25, 0, 50, 25), out));
  EXPECT_EQ(out, R(25, 20, 30, 25));
  UnionRect(r, R(0, 0, 5, 5), out);
  EXPECT_EQ(out, R(0, 0, 30, 40));
  // Uniting with an empty rectangle leaves the other unchanged.
  UnionRect(r, R(0, 0, 0, 0), out);
  EXPECT_EQ(out, r);

  ZN_CRect m = r;
  // The horizontal edges move in by 2 and the vertical ones by 3.
  InsetRect(m, 2, 3);
  EXPECT_EQ(m, R(12, 23, 28, 37));
  QDOffsetRect(m, -12, -23);
  EXPECT_EQ(m, R(0, 0, 16, 14));
  // A rectangle with its edges swapped counts as empty until it is normalized.
  ZN_CRect flipped = R(30, 40, 10, 20);
  EXPECT_TRUE(EmptyRect(flipped));
  NormalizeRect(flipped);
  EXPECT_EQ(flipped, r);
}

TEST(LongRect, PinsAndSpans) {
  LongPoint p{-5, 99};
  // Each coordinate is clamped: -5 becomes 0 and 99 becomes 20.
  PinLongPoint({0, 0, 10, 20}, p);
  EXPECT_EQ(p, (LongPoint{0, 20}));
  LongRect r;
  // The two points may come in any order.
  Pt2LongRect({8, 1}, {2, 5}, r);
  EXPECT_EQ(r, (LongRect{2, 1, 8, 5}));
  EXPECT_EQ(LongPointToPoint(nullptr), ZN_CPoint(0, 0));
}

TEST(ProgramPalette, CubeOrderExclusionsAndTints) {
  const auto& p = ProgramPaletteColours();
  using C = PaletteColour;
  EXPECT_EQ(p[0], (C{42, 63, 170}));
  EXPECT_EQ(p[1], (C{42, 63, 255}));
  EXPECT_EQ(p[2], (C{42, 95, 0}));
  EXPECT_EQ(p[234], (C{42, 63, 0}));
  EXPECT_EQ(p[235], (C{42, 63, 85}));
  std::set<std::tuple<int, int, int>> seen;
  for (C c : p) seen.insert({c.red, c.green, c.blue});
  // All 236 entries are distinct.
  EXPECT_EQ(seen.size(), 236u);
  for (auto gone : {std::tuple{255, 0, 0}, std::tuple{255, 255, 255}, std::tuple{0, 255, 255}, std::tuple{0, 95, 85}})
    EXPECT_FALSE(seen.count(gone));
  // The tints follow (255, 255, 170) and come before the red-0 colours.
  size_t i = 0;
  while (!(p[i] == C{255, 255, 170})) ++i;
  // Six tints follow that colour, and the next entry is (0, 127, 0).
  EXPECT_EQ(p[i + 1], (C{204, 204, 255}));
  EXPECT_EQ(p[i + 6], (C{204, 255, 255}));
  EXPECT_EQ(p[i + 7], (C{0, 127, 0}));
}

}  // namespace
