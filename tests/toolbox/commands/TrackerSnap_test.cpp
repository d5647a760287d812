/*
 * Checks the tracker's snapping helpers on plain values: the hold delay and press mode chosen for
 * each snap setting, rounding to a grid spacing in the plain and a rotated grid frame, pixel-step
 * rounding, and turning mouse points into frame points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "TrackerSnap.h"

TEST(TrackerSnap, HoldDelayAndPressModeFollowTheSnapSetting) {
  EXPECT_EQ(HoldDelayForSnapSetting(0), 32767);
  EXPECT_EQ(HoldDelayForSnapSetting(1), 0);
  EXPECT_EQ(HoldDelayForSnapSetting(2), 20);
  // Settings 0 and 2 share press mode 2; only setting 1 gives mode 1.
  EXPECT_EQ(PressSnapMode(0), 2);
  EXPECT_EQ(PressSnapMode(1), 1);
  EXPECT_EQ(PressSnapMode(2), 2);
}

TEST(TrackerSnap, RoundsToTheNearestMultipleOfTheSpacing) {
  const Vector2D p = RoundToGrid({0.26, -0.74}, 0.5);
  EXPECT_DOUBLE_EQ(p.x, 0.5);
  EXPECT_DOUBLE_EQ(p.y, -0.5);
}

TEST(TrackerSnap, ASpacingThatIsNotPositiveAndFiniteLeavesThePoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double spacing : {0.0, -1.0, nan, inf}) {
    SCOPED_TRACE(spacing);
    const Vector2D p = RoundToGrid({0.26, -0.74}, spacing);
    // Exact equality shows that for zero, negative, NaN and infinite spacing the point comes back
    // unchanged, and UsableGridSpacing answers 0 for each.
    EXPECT_EQ(p.x, 0.26);
    EXPECT_EQ(p.y, -0.74);
    EXPECT_EQ(UsableGridSpacing(spacing), 0);
  }
}

TEST(TrackerSnap, RoundsInARotatedGridFrame) {
  // A grid turned by 45 degrees about (1, 0): its points are (1, 0) + k (c, c) + m (-c, c).
  Transform2D grid = TransformFromPose({1, 0, std::numbers::pi / 4});
  const double c = std::sqrt(0.5);
  // With c = √0.5, k = 2 and m = 1 give x = 1 + c ≈ 1.707 and y = 3c ≈ 2.121.
  const Vector2D onGrid = {1 + 2 * c - c, 2 * c + c};  // k = 2, m = 1
  // The offset (0.1, -0.15) is small against a spacing of 1, so rounding in the rotated frame
  // returns the grid point.
  const Vector2D p = RoundToGridFrame({onGrid.x + 0.1, onGrid.y - 0.15}, 1, grid);
  EXPECT_NEAR(p.x, onGrid.x, 1e-12);
  EXPECT_NEAR(p.y, onGrid.y, 1e-12);
  // The plain grid would round the same point elsewhere.
  const Vector2D plain = RoundToGrid({onGrid.x + 0.1, onGrid.y - 0.15}, 1);
  // The plain grid rounds (1.807, 1.971) to (2, 2), which lies about 0.29 + 0.12 = 0.41 away from
  // the rotated grid point.
  EXPECT_GT(std::abs(plain.x - onGrid.x) + std::abs(plain.y - onGrid.y), 0.1);
}

TEST(TrackerSnap, PixelStepRoundsDown) {
  struct Case {
    LongPoint in;
    int16_t step;
    LongPoint out;
  };
  // Rounding goes toward minus infinity, so -1 and -5 with step 4 become -4 and -8, while steps 0
  // and 1 leave the point as it is.
  for (const Case& c : {Case{{7, 13}, 1, {7, 13}}, Case{{7, 13}, 4, {4, 12}}, Case{{-1, -5}, 4, {-4, -8}},
                        Case{{8, -8}, 4, {8, -8}}, Case{{7, 13}, 0, {7, 13}}}) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(RoundDownToStep(c.in, c.step), c.out);
  }
}

TEST(TrackerSnap, MousePointsGoThroughTheFrameWithVUpsideDown) {
  Transform2D frame;
  frame.SetIdentity();
  frame.ScaleBy(0.01);
  // The frame's 0.01 scale takes (100, 50) to (1, 0.5), and v comes out negated as -0.5.
  const Vector2D p = MouseToFramePoint(frame, {100, 50});
  EXPECT_DOUBLE_EQ(p.x, 1);
  EXPECT_DOUBLE_EQ(p.y, -0.5);
}
