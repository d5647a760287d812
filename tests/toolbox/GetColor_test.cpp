/*
 * Tests GetColor against a scripted colour dialog. It checks that 16-bit channels are scaled to
 * 8-bit values in drawn order, that every custom slot starts as the initial colour, and that the
 * answer is scaled back into stored order. Cancelling must leave the output untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "QDDraw.h"
#include "platform/color_dialog.h"
#include "responders.h"

using namespace platform;

namespace {

TEST(GetColor, TheDialogShowsAndAnswersTrueColoursWhileTheStoredPlacementStays) {
  ColorDialogRequest seen;
  ColorDialogResponding r([&](const ColorDialogRequest& request) {
    seen = request;
    ColorDialogAnswer a;
    a.accepted = true;
    a.colour = RGB(51, 102, 0);
    return a;
  });
  // Stored order: red, then the channel drawn as blue, then the one drawn as green.
  const RGBColor start{0xFFFF, 0x8000, 0x0101};
  RGBColor out;
  ASSERT_TRUE(GetColor(start, out));
  // Scaled by 255 / 65535 and truncated: red 65535 gives 255, the third channel 257 gives 1 (drawn
  // green), and the second 32768 gives 127 (drawn blue).
  EXPECT_EQ(seen.initial, RGB(255, 1, 127)) << "x 255 / 65535, truncated";
  EXPECT_TRUE(seen.fullOpen);
  EXPECT_TRUE(std::all_of(seen.custom.begin(), seen.custom.end(), [&](COLORREF c) { return c == seen.initial; }));
  // 51 × 257 = 13107 and 102 × 257 = 26214. Green 102 goes to the third stored channel and blue 0
  // to the second.
  EXPECT_EQ(out, (RGBColor{13107, 0, 26214})) << "x 65535 / 255";
  EXPECT_EQ(RGBColorToDevice(out), RGB(51, 102, 0)) << "the chosen colour is the one drawn";
}

TEST(GetColor, CancellingAnswersFalseAndLeavesTheColourAlone) {
  ColorDialogResponding r([](const ColorDialogRequest&) { return ColorDialogAnswer{}; });
  RGBColor out{1, 2, 3};
  EXPECT_FALSE(GetColor(RGBColor{0xFFFF, 0, 0}, out));
  EXPECT_EQ(out, (RGBColor{1, 2, 3}));
}

}  // namespace
