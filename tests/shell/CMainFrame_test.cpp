// The main frame's placement setting and first-start sizing, and its menu bar.
#include <gtest/gtest.h>

#include <cstring>

#include "CMainFrame.h"

using namespace platform;

namespace {

TEST(WindowPos, RoundTripsAndRefusesMalformedText) {
  WINDOWPLACEMENT placement;
  placement.flags = 2;
  placement.showCmd = 3;
  placement.ptMinPosition = {-1, -1};
  placement.ptMaxPosition = {-8, -30};
  placement.rcNormalPosition = {10, 20, 810, 660};
  const std::string text = FormatWindowPlacement(placement);
  // The text holds the ten numbers in field order: flags, showCmd, the minimised point, the
  // maximised point, then the normal rectangle.
  EXPECT_EQ(text, "2,3,-1,-1,-8,-30,10,20,810,660");
  WINDOWPLACEMENT read;
  ASSERT_TRUE(ParseWindowPlacement(text, read));
  EXPECT_EQ(FormatWindowPlacement(read), text);
  // Parsing sets length to the structure's size: eleven 4-byte fields make 44 bytes.
  EXPECT_EQ(read.length, 44u);
  // Rejected in turn: empty text, too few numbers, too many numbers, a non-number, a rectangle
  // whose left (810) lies past its right (10), and a showCmd of 99.
  for (const char* bad : {"", "1,2,3", "2,3,-1,-1,-8,-30,10,20,810", "2,3,-1,-1,-8,-30,10,20,810,660,7",
                          "2,3,-1,-1,-8,-30,10,20,810,x", "2,3,-1,-1,-8,-30,810,20,10,660",
                          "2,99,-1,-1,-8,-30,10,20,810,660"}) {
    WINDOWPLACEMENT untouched;
    EXPECT_FALSE(ParseWindowPlacement(bad, untouched)) << bad;
  }
}

TEST(DefaultPlacement, SmallAndLargeScreens) {
  // A 640 x 480 screen counts as small, so the frame is maximised instead of centred.
  const DefaultPlacement small = ComputeDefaultPlacement(640, 480, 640, 480);
  EXPECT_TRUE(small.maximize);
  EXPECT_FALSE(small.center);
  EXPECT_TRUE(small.smallScreen);

  const DefaultPlacement large = ComputeDefaultPlacement(1280, 1024, 1280, 1024);
  EXPECT_FALSE(large.maximize);
  EXPECT_TRUE(large.center);
  EXPECT_FALSE(large.smallScreen);
  // On 1280 x 1024 the normal window is 800 x 640 and centred: (1280 - 800) / 2 = 240 and (1024 -
  // 640) / 2 = 192.
  EXPECT_EQ(large.normal.left, 240);
  EXPECT_EQ(large.normal.top, 192);
  EXPECT_EQ(large.normal.right - large.normal.left, 800);
  EXPECT_EQ(large.normal.bottom - large.normal.top, 640);

  // A width of 700 gives 700 x 0.8 = 560.
  const DefaultPlacement narrow = ComputeDefaultPlacement(700, 900, 700, 900);
  EXPECT_EQ(narrow.normal.right - narrow.normal.left, 560);  // 0.8 of a window narrower than 800
}

TEST(MainFrame, EmptyPictureIsATenByteHeader) {
  // The caller owns the returned Handle and frees it with DisposeHandle.
  Handle picture = CMainFrame::MakeEmptyPicture();
  ASSERT_NE(picture, nullptr);
  const uint8_t expected[10] = {0, 10, 0, 0, 0, 10, 0, 0, 0, 10};
  EXPECT_EQ(std::memcmp(*picture, expected, 10), 0);
  DisposeHandle(picture);
}

}  // namespace
