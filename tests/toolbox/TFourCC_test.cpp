/*
 * Checks four-character codes that store the first character in the lowest byte and compare as
 * unsigned integers, and an in-place byte reversal.
 */
#include "TFourCC.h"

#include <gtest/gtest.h>

TEST(TFourCC, MemoryOrderAndUnsignedOrdering) {
  // 'F' (0x46) lands in the low byte and 'X' (0x58) in the high byte, giving 0x587A7A46.
  EXPECT_EQ(StrToFourCC("FzzX"), 0x587A7A46u);
  EXPECT_EQ(FourCC("FzzX"), StrToOSType("FzzX"));
  EXPECT_LT(FourCC("zzzA"), FourCC("aaaB"));  // the last character decides first
  TFourCC code;
  // A short string fills the remaining bytes with zeros.
  code.SetFromString("ab");
  unsigned char bytes[4];
  const uint32_t value = code.Value();
  std::memcpy(bytes, &value, 4);
  EXPECT_EQ(bytes[0], 'a');
  EXPECT_EQ(bytes[1], 'b');
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 0);
  Str255 text;
  // Spaces in the code are kept in the Pascal string.
  TFourCC(FourCC("e g ")).ToPString(text);
  EXPECT_STREQ(text.Text(), "e g ");
  EXPECT_TRUE(TFourCC(1) != TFourCC(2));
}

// Reverses in place. The middle byte of an odd length stays put, and one byte is left unchanged.
TEST(TFourCC, ReverseBytes) {
  unsigned char two[] = {0x00, 0x36};
  ReverseBytes(two, 2);
  EXPECT_EQ(two[0], 0x36);
  EXPECT_EQ(two[1], 0x00);
  unsigned char one[] = {7};
  ReverseBytes(one, 1);
  EXPECT_EQ(one[0], 7);
  unsigned char three[] = {1, 2, 3};
  ReverseBytes(three, 3);
  EXPECT_EQ(three[0], 3);
  EXPECT_EQ(three[1], 2);
  EXPECT_EQ(three[2], 1);
}
