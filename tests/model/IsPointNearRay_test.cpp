/*
 * Checks IsPointNearRay on offsets against direction vectors for horizontal, vertical, diagonal
 * and shallow lines. The cases set the cut-off between five and six units across an axis-aligned
 * line, and they count the whole infinite line rather than the segment. Each case is traced by its
 * offset and direction.
 */
#include <gtest/gtest.h>

#include "IsPointNearRay.h"

TEST(IsPointNearRay, FiveUnitsOffTheLineHitAndSixMiss) {
  const struct {
    ZN_CPoint offset, direction;
    bool near;
  } cases[] = {
      {{40, 5}, {100, 0}, true},     // horizontal: 5 above
      {{40, -5}, {100, 0}, true},
      {{40, 6}, {100, 0}, false},
      {{-300, 2}, {100, 0}, true},   // the whole line, not the segment
      {{5, 40}, {0, 100}, true},     // vertical
      {{-6, 40}, {0, 100}, false},
      {{50, 54}, {100, 100}, true},  // diagonal: 4 off along either axis
      {{50, 55}, {100, 100}, false},
      {{50, 45}, {100, 100}, false},
      {{50, 46}, {100, 100}, true},
      {{30, 14}, {60, 20}, true},    // shallow: 4 off vertically, 12 horizontally
      {{30, 15}, {60, 20}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.offset.h << ", " << c.offset.v << ") along (" << c.direction.h
                                    << ", " << c.direction.v << ")");
    EXPECT_EQ(IsPointNearRay(c.offset, c.direction), c.near);
  }
}
