/*
 * Checks an attribute key that pairs a two-character code with a 15-bit index and a sign flag, and
 * a rotation frame built from a pose.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TAttrKey.h"
#include "TFourCC.h"
#include "Transform2D.h"

// The index lands in the low 15 bits and the flag in the sign; 32767 is the largest index. Only
// the first two characters matter in the comparison, and they sit first in memory.
TEST(TAttrKey, IndexAndFlagFollowTheTwoCharacters) {
  TAttrKey key;
  key.SetCode(FourCC("ppLV"));
  key.SetIndex(12, true);
  EXPECT_EQ(key.Word().Low15(), 12);
  EXPECT_TRUE(key.Word().IsNegative());
  EXPECT_TRUE(SameTwoCharCode(key.GetCode(), FourCC("pp00")));
  EXPECT_FALSE(SameTwoCharCode(key.GetCode(), FourCC("hp00")));
  key.SetIndex(32767, false);
  EXPECT_EQ(key.Word().Low15(), 32767);
  EXPECT_FALSE(key.Word().IsNegative());
  EXPECT_EQ(std::memcmp(&key, "pp", 2), 0);
}

// For pose (2, 3, pi / 2), the vector (1, 0) rotates to (0, 1) and is then moved by (2, 3) to (2,
// 4). The frame carries no scale.
TEST(MakeRotationFrame, RotatesThenTranslates) {
  const Transform2D t = MakeRotationFrame(Pose2D{2, 3, 1.5707963267948966});
  const Vector2D v = ApplyTransformToVector(t, Vector2D{1, 0});
  EXPECT_NEAR(v.x, 2, 1e-12);
  EXPECT_NEAR(v.y, 4, 1e-12);
  EXPECT_EQ(t.scale, 1);
  EXPECT_EQ(t.hasScale, 0);
}
