/*
 * Checks the character class used for numbers, in-place lowering of a C string, and
 * vec2_normalize, including its fallback to the x axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/char_helpers.h"
#include "math/vec2_ops.h"

namespace {

TEST(CharHelpers, NumberCharacters) {
  for (char c : std::string("0123456789+-.eEiInNfF")) {
    EXPECT_NE(qleng::is_number_char(c), 0) << c;
  }
  for (char c : std::string("aAxX /*()_,;\xe9")) EXPECT_EQ(qleng::is_number_char(c), 0) << c;
  EXPECT_EQ(qleng::is_number_char('\0'), 0);
}

TEST(CharHelpers, LowersInPlaceUpToTheEnd) {
  // The embedded terminator shows that lowering stops at the first '\0': index 12, just past it,
  // still holds "TAIL" unchanged.
  char text[] = "Sin(X) + PI\0TAIL";
  qleng::to_lower_string(text);
  EXPECT_STREQ(text, "sin(x) + pi");
  EXPECT_STREQ(text + 12, "TAIL");
}

// A zero, tiny or NaN vector cannot be scaled to unit length, and each comes out as (1, 0).
TEST(Vec2Normalize, UnitVectorOrTheXAxis) {
  const struct {
    qleng::vec2 v, expected;
  } cases[] = {
      {{3, 4}, {0.6, 0.8}},
      {{0, -2}, {0, -1}},
      {{0, 0}, {1, 0}},
      {{1e-201, 0}, {1, 0}},
      {{std::nan(""), 1}, {1, 0}},
  };
  for (const auto& c : cases) {
    qleng::vec2 v = c.v;
    qleng::vec2_normalize(v);
    EXPECT_DOUBLE_EQ(v.x, c.expected.x);
    EXPECT_DOUBLE_EQ(v.y, c.expected.y);
  }
}

}  // namespace
