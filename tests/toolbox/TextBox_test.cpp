#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RGBColor.h"
#include "TextBox.h"

namespace {

// Every character is 10 units wide.
int Fixed(const char*, int n) { return 10 * n; }

std::vector<std::string> Lines(const std::string& text, int width, int16_t bottom = 1000) {
  const ZN_CRect box{0, 0, bottom, static_cast<int16_t>(width)};
  TextBoxLayout layout = LayOutTextBox(text.c_str(), static_cast<int>(text.size()), box, 12, Fixed);
  std::vector<std::string> lines;
  for (const TextBoxLine& l : layout.lines) lines.push_back(text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.count)));
  return lines;
}

TEST(TextBox, PrintedLayoutBreaksLikeThePage) {
  using L = std::vector<std::string>;
  EXPECT_EQ(Lines("two words", 60), (L{"two ", "words"}));  // after the first word's blank
  EXPECT_EQ(Lines("abcdefgh", 50), (L{"abcde", "fgh"}));    // a long word at the last character that fits
  EXPECT_EQ(Lines("one\r\ntwo\r\n\r\nfour", 200), (L{"one", "two", "four"}));
  EXPECT_EQ(Lines("a\nb", 200), (L{"a", "b"}));
  EXPECT_EQ(Lines("wide", 5), (L{"w", "i", "d", "e"}));  // nothing fits: one character a line
  EXPECT_TRUE(Lines("", 100).empty());
}

TEST(TextBox, EmptyLinesAdvanceAndLayoutStopsBelowTheBottom) {
  const std::string text = "a\r\n\r\nb\r\nc\r\nd";
  const ZN_CRect box{0, 0, 30, 100};
  TextBoxLayout layout = LayOutTextBox(text.c_str(), static_cast<int>(text.size()), box, 12, Fixed);
  ASSERT_EQ(layout.lines.size(), 2u);  // a at 0, the empty line at 12, b at 24; c would start at 36
  EXPECT_EQ(layout.lines[0].y, 0);
  EXPECT_EQ(layout.lines[1].y, 24);
  EXPECT_EQ(layout.height, 36 + 12);
  // The length given cuts the text.
  EXPECT_EQ(LayOutTextBox("abc", 1, box, 12, Fixed).lines[0].count, 1);
}

TEST(TextBox, Justification) {
  const ZN_CRect box{0, 10, 50, 110};
  int left = 0;
  EXPECT_TRUE(JustifiedLeft(kJustifyRight, box, 30, left));
  EXPECT_EQ(left, 80);
  EXPECT_TRUE(JustifiedLeft(kJustifyCentre, box, 30, left));
  EXPECT_EQ(left, 45);
  EXPECT_TRUE(JustifiedLeft(kJustifyLeft, box, 30, left));
  EXPECT_EQ(left, 10);
  EXPECT_FALSE(JustifiedLeft(7, box, 30, left));
}

TEST(RGBColor, StoredPlacementRoundTripsAndIsTrueColourOutside) {
  const RGBColor stored{0x12FF, 0x34FF, 0x56FF};
  // First channel red, second blue, third green on the device.
  EXPECT_EQ(RGBColorToDevice(stored), platform::RGB(0x12, 0x56, 0x34));
  const RGBColor back = DeviceToRGBColor(RGBColorToDevice(stored));
  EXPECT_EQ(back, (RGBColor{0x1200, 0x3400, 0x5600}));  // the high bytes survive
  EXPECT_EQ(RGBColorToTrueRGB(TrueRGBToRGBColor(platform::RGB(1, 2, 3))), platform::RGB(1, 2, 3));
}

}  // namespace
