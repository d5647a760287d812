/*
 * Checks Frame2D pose arithmetic: inversion, composition, frames built from two points, local
 * moves and rotations, and NaN handling in PointsDiffer, along with the SafeSqrt and vector length
 * and direction helpers. Special-case inverses are compared bit for bit, so signed zeros matter,
 * while random frames are compared within tolerances. The TCurvePlacement tests read world poses
 * from a root source and from a relative source that rides on an anchor. A moved anchor reaches
 * the placement only after the relative frame is refreshed and the placement's caches are cleared.
 */
#include "Frame2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Numerics.h"
#include "TCurvePlacement.h"
#include "TLinkedFrame.h"

namespace {

// Sets all five stored values directly, including signed zeros, without deriving cos and sin from
// the angle.
Frame2D FrameOf(double x, double y, double a, double c, double s) {
  Frame2D f;
  f.SetValues(x, y, a, c, s);
  return f;
}

// Compares bit patterns, so -0.0 differs from 0.0 and a NaN matches an identical NaN, neither of
// which == can tell.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Frame2D, InverseSpecialCasesAreExact) {
  struct Case {
    const char* name;
    Frame2D frame;
    Frame2D inverse;
  };
  // Quarter turn at p = (2, 3), c = 0, s = 1: R^T p = (c x + s y, -s x + c y) = (3, -2). Negated,
  // this gives the inverse origin (-3, 2).
  const Case cases[] = {
      {"identity", Frame2D(), FrameOf(-0.0, -0.0, -0.0, 1, -0.0)},
      {"half turn", FrameOf(2, 3, Pi, -1, 0), FrameOf(2, 3, -Pi, -1, -0.0)},
      {"quarter turn at (2, 3)", FrameOf(2, 3, Pi / 2, 0, 1), FrameOf(-3, 2, -Pi / 2, 0, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame2D r = c.frame.Inverse();
    EXPECT_TRUE(SameBits(r.x, c.inverse.x)) << r.x;
    EXPECT_TRUE(SameBits(r.y, c.inverse.y)) << r.y;
    EXPECT_TRUE(SameBits(r.angle, c.inverse.angle)) << r.angle;
    EXPECT_TRUE(SameBits(r.cos, c.inverse.cos)) << r.cos;
    EXPECT_TRUE(SameBits(r.sin, c.inverse.sin)) << r.sin;
    Frame2D inPlace = c.frame;
    inPlace.Invert();
    // Invert in place must agree with Inverse.
    EXPECT_FALSE(PointsDiffer(inPlace, r));
  }
}

TEST(Frame2D, ComposingWithTheInverseGivesTheIdentity) {
  // A fixed seed gives the same 200 frames on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-100, 100), angle(-10, 10);
  for (int i = 0; i < 200; ++i) {
    Frame2D f;
    f.Set(coordinate(random), coordinate(random), angle(random));
    for (const Frame2D& r : {ComposeFrames(f, f.Inverse()), ComposeFrames(f.Inverse(), f)}) {
      EXPECT_NEAR(r.x, 0, 1e-12);
      EXPECT_NEAR(r.y, 0, 1e-12);
      EXPECT_NEAR(r.angle, 0, 1e-15);
      EXPECT_NEAR(r.cos, 1, 1e-15);
      EXPECT_NEAR(r.sin, 0, 1e-15);
    }
  }
}

TEST(Frame2D, FrameFromTwoPointsMeasuresAlongAndAcross) {
  // Measures along the direction from (1, 1) to (1, 5) and to its left. (1, 5) lies 4 along, and
  // (0, 1) lies one unit left of the upward line.
  const Frame2D g = FrameFromTwoPoints({1, 1}, {1, 5});
  const Vector2D a = TransformPoint(g, {1, 5});
  const Vector2D b = TransformPoint(g, {0, 1});
  EXPECT_DOUBLE_EQ(a.x, 4);
  EXPECT_DOUBLE_EQ(a.y, 0);
  EXPECT_DOUBLE_EQ(b.x, 0);
  EXPECT_DOUBLE_EQ(b.y, 1);
  // Coincident points give no direction, and the frame comes back NaN.
  EXPECT_TRUE(std::isnan(FrameFromTwoPoints({2, 2}, {2, 2}).x));
}

TEST(Frame2D, LocalMovesAndRotations) {
  Frame2D f;
  f.Set(1, 2, Pi / 2);
  f.TranslateLocal(1, 0);  // one step along the frame's own x axis, which points up
  EXPECT_NEAR(f.x, 1, 1e-15);
  EXPECT_NEAR(f.y, 3, 1e-15);
  // The quarter turn is passed with its cos 0 and sin 1. Added to the frame's pi / 2, it gives
  // angle pi with cos -1.
  f.RotateByCosSin(Pi / 2, 0, 1);
  EXPECT_NEAR(f.cos, -1, 1e-15);
  EXPECT_NEAR(f.sin, 0, 1e-15);
  EXPECT_DOUBLE_EQ(f.angle, Pi);
}

TEST(Frame2D, PointsDifferCountsANaNAsEqual) {
  Frame2D f;
  Frame2D g;
  EXPECT_FALSE(PointsDiffer(f, g));
  // There is no tolerance, so even 1e-300 counts as a difference, yet a NaN counts as none.
  g.angle = 1e-300;
  EXPECT_TRUE(PointsDiffer(f, g));
  g.angle = std::nan("");
  EXPECT_FALSE(PointsDiffer(f, g));
}

TEST(NumberHelpers, SafeSqrtKeepsMinusZeroAndRefusesNegatives) {
  EXPECT_TRUE(SameBits(SafeSqrt(-0.0), -0.0));
  EXPECT_TRUE(SameBits(SafeSqrt(-1e-300), QuietNaN()));
  EXPECT_TRUE(SameBits(SafeSqrt(std::nan("")), QuietNaN()));
  EXPECT_EQ(SafeSqrt(9), 3);
  EXPECT_TRUE(SameBits(Vector2D{std::nan(""), 1}.Direction(), QuietNaN()));
  EXPECT_DOUBLE_EQ((Vector2D{3, 4}.Length()), 5);
}

TEST(TCurvePlacement, RootSourceGivesAWorldPlacement) {
  Frame2D world;
  world.Set(1, 2, Pi / 2);
  TRootFrame root(5, world);
  TCurvePlacement p(&root, 1, 0, 0);
  EXPECT_EQ(p.Parent(), nullptr);
  EXPECT_EQ(p.GetParentId(), -1);
  // Origin (1, 3) is where local point (1, 0) lands in a frame at (1, 2) turned a quarter turn.
  const Vector2D o = p.GetWorldOrigin();
  EXPECT_NEAR(o.x, 1, 1e-15);
  EXPECT_NEAR(o.y, 3, 1e-15);
  EXPECT_NEAR(p.GetWorldAngle(), Pi / 2, 1e-15);
}

TEST(TCurvePlacement, RelativeSourceRidesOnItsAnchor) {
  Frame2D body;
  body.Set(1, 1, 0.3);
  TLinkedFrame anchor(1, body);
  anchor.SetIndex(2);
  Frame2D point;
  point.Set(3, 1, 0.5);
  TRelativeFrame relative(7, point, &anchor);
  TCurvePlacement p(&relative, 0, 0, 0);
  EXPECT_EQ(p.Parent(), &anchor);
  // The parent id is the anchor's index 2, set by SetIndex, not the key 1 it was built with.
  EXPECT_EQ(p.GetParentId(), 2);
  EXPECT_NEAR(p.GetWorldOrigin().x, 3, 1e-14);
  EXPECT_NEAR(p.GetWorldOrigin().y, 1, 1e-14);
  // Order matters: the relative frame is refreshed from the shifted anchor, then the placement's
  // caches are cleared, and only then does the origin read 4.
  anchor.OffsetBy(1, 0, 0);
  relative.Refresh();
  p.InvalidateCaches();
  EXPECT_NEAR(p.GetWorldOrigin().x, 4, 1e-14);
  EXPECT_NEAR(relative.GetOrigin().x, 4, 1e-14);
}

}  // namespace
