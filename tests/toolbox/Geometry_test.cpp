/*
 * Tests numeric helpers: clamping and rounding to integers, remainders, rounding to a step,
 * guarded division and square root, classification of doubles, number formatting and conversion
 * from ten-byte extended values. It also tests geometry: screen points whose vertical axis is
 * flipped, rectangles, vector angles and polar form, 2x2 matrices, 2D transforms and their
 * inverses, and CursorRef.
 */
#include <gtest/gtest.h>

#include "CursorRef.h"
#include "Numerics.h"
#include "Transform2D.h"

// Halves round away from zero (2.5 to 3, -2.5 to -3). Values out of range clamp to ±8191 or
// ±32767, and NaN gives the positive limit.
TEST(Numerics, ClampAndRound) {
  struct Case {
    double x;
    int16_t c8191;
    int16_t c32767;
  } cases[] = {{1e9, 8191, 32767}, {-1e9, -8191, -32767}, {2.5, 3, 3}, {-2.5, -3, -3},
               {8190.5, 8191, 8191}, {-8190.5, -8191, -8191}, {NAN, 8191, 32767}, {0.49, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampToShort8191(c.x), c.c8191) << c.x;
    EXPECT_EQ(ClampToShort32767(c.x), c.c32767) << c.x;
  }
  // -0.5 rounds away from zero to -1, and a huge value saturates at INT32_MAX.
  EXPECT_EQ(RoundToLong(-0.5), -1);
  EXPECT_EQ(RoundToLong(1e300), INT32_MAX);
}

TEST(Numerics, RemainderAndRoundToStep) {
  int16_t q = 0;
  // The quotient is the nearest integer: 7 / 2 = 3.5 gives 4, leaving 7 - 8 = -1.
  EXPECT_DOUBLE_EQ(RemainderWithQuotient(7, 2, &q), -1);  // 7 = 4 * 2 - 1
  EXPECT_EQ(q, 4);
  EXPECT_DOUBLE_EQ(RemainderWithQuotient(-7, 2, &q), 1);
  EXPECT_EQ(q, -4);
  // x is rounded to the nearest multiple of step, with halves away from zero: 7.3 / 0.5 = 14.6
  // rounds to 15, giving 7.5. A step of 0 leaves x as it was.
  struct Case {
    double x, step, rounded;
  } cases[] = {{2.5, 1, 3}, {-2.5, 1, -3}, {2.4, 1, 2}, {0.4, 1, 0}, {7.3, 0.5, 7.5}, {0, 3, 0}, {5, 0, 5}};
  for (const Case& c : cases) {
    double x = c.x;
    RoundToStep(x, c.step);
    EXPECT_DOUBLE_EQ(x, c.rounded) << c.x << " by " << c.step;
  }
}

TEST(Numerics, GuardedArithmeticAndClassification) {
  // A zero or NaN divisor gives Infinity.
  EXPECT_EQ(DivideOrDefault(1, 0), Infinity);
  EXPECT_EQ(DivideOrDefault(1, NAN), Infinity);
  EXPECT_EQ(SqrtInDomain(4), 2);
  // The codes the test expects are 0 for a signalling NaN, 1 for a quiet NaN, 2 for infinity, 3
  // for zero, 4 for a normal value and 5 for a subnormal one.
  EXPECT_EQ(ClassifyDouble(SqrtInDomain(-1)), 1);
  EXPECT_EQ(ClassifyDouble(std::numeric_limits<double>::signaling_NaN()), 0);
  EXPECT_EQ(ClassifyDouble(Infinity), 2);
  EXPECT_EQ(ClassifyDouble(-0.0), 3);
  EXPECT_EQ(ClassifyDouble(1.5), 4);
  EXPECT_EQ(ClassifyDouble(std::numeric_limits<double>::denorm_min()), 5);
  // NaN counts as zero and compares below 1 in both orderings.
  EXPECT_TRUE(IsZero(NAN));
  EXPECT_TRUE(FirstLessThanSecond(NAN, 1));
  EXPECT_TRUE(SecondLessThanFirst(1, NAN));
}

// The cases fix which values come out fixed and which exponential. 0.95 with no digits rounds to
// "1", but 0.9 and 1.5 come out in exponential form.
TEST(Numerics, FormatNumber) {
  struct Case {
    double x;
    int16_t digits;
    const char* text;
  } cases[] = {{0.05, 1, "5.0e-02"}, {0.1, 1, "0.1"},      {12345, 2, "1.23e+04"}, {0, 5, "0.00000"},
               {0.95, 0, "1"},       {0.9, 0, "9e-01"},     {10000, 3, "10000.000"}, {1.5, 4, "1.5000e+00"}};
  for (const Case& c : cases) {
    Str255 text;
    FormatNumber(c.x, c.digits, text);
    EXPECT_STREQ(text.Text(), c.text) << c.x;
  }
}

// Each array holds one ten-byte extended value in stored byte order, and only the converted double
// is checked.
TEST(Numerics, Extended80) {
  const unsigned char one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(Extended80ToDouble(one), 1.0);
  const unsigned char minusThree[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0};
  EXPECT_EQ(Extended80ToDouble(minusThree), -3.0);
  const unsigned char inf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
  EXPECT_EQ(Extended80ToDouble(inf), Infinity);
  const unsigned char zero[10] = {};
  EXPECT_EQ(Extended80ToDouble(zero), 0.0);
}

TEST(Geometry, ScreenPointsAndRectangles) {
  // Screen points flip the vertical axis: (10, 20) becomes h 10, v -20, and VectorFromScreenPoint
  // turns it back.
  const ZN_CPoint p = Vector2D{10, 20}.ToScreenPoint();
  EXPECT_EQ(p.h, 10);
  EXPECT_EQ(p.v, -20);
  EXPECT_EQ(PointFromLong(SetPt(3, -4)), ZN_CPoint(3, -4));
  const Vector2D back = VectorFromScreenPoint(SetPt(10, -20));
  EXPECT_EQ(back.x, 10);
  EXPECT_EQ(back.y, 20);
  // The top and left edges are inside, but points on the bottom or right edge (coordinate 10) are
  // not.
  const ZN_CRect r{0, 0, 10, 10};  // top, left, bottom, right
  EXPECT_TRUE(r.Contains(ZN_CPoint(0, 0)));
  EXPECT_FALSE(r.Contains(ZN_CPoint(10, 5)));
  EXPECT_FALSE(r.Contains(ZN_CPoint(5, 10)));
  // The flipped rectangle is invalid until Normalize orders both pairs of sides.
  ZN_CRect flipped{10, 8, 0, 2};
  EXPECT_FALSE(flipped.IsValid());
  flipped.Normalize();
  EXPECT_EQ(flipped, (ZN_CRect{0, 2, 10, 8}));
  EXPECT_EQ(ZN_CPoint(3, -4).ToPOINT(), (platform::POINT{3, -4}));
  EXPECT_EQ(r.ToRECT(), (platform::RECT{0, 0, 10, 10}));
  // The pointers come from a ring of four buffers. Three more calls use the other slots, and the
  // fifth call lands back on the first one, so each pointer is valid only until the ring wraps.
  const platform::POINT* first = ZN_CPoint(1, 2).ToRotatingPOINT();
  for (int i = 0; i < 3; ++i) EXPECT_NE(ZN_CPoint(5, 5).ToRotatingPOINT(), first);
  EXPECT_EQ(ZN_CPoint(7, 8).ToRotatingPOINT(), first);
  // World rectangles include their edges: a point on the edge is inside, and one just past x = 4
  // is not.
  DRect world{0, 5, 4, 1};
  EXPECT_TRUE(world.ContainsXY(4, 5));
  EXPECT_FALSE(world.ContainsXY(4.01, 3));
}

TEST(Geometry, Angles) {
  struct Case {
    double x, y, angle;
  } cases[] = {{-1, -1, 5 * Pi / 4}, {0, -2, 3 * Pi / 2}, {0, 0, 0}, {-3, 0, Pi}, {1, -1, 7 * Pi / 4}, {0, 1, Pi / 2}};
  // Angles fall in [0, 2π): (-1, -1) gives 5π/4, (1, -1) gives 7π/4, and the zero vector gives 0.
  for (const Case& c : cases) EXPECT_NEAR((Vector2D{c.x, c.y}.Angle()), c.angle, 1e-12) << c.x << "," << c.y;
  Vector2D v{3, 4};
  // ToPolar puts the radius in x, 5 for (3, 4), and FromPolar restores the vector.
  v.ToPolar();
  EXPECT_DOUBLE_EQ(v.x, 5);
  v.FromPolar();
  EXPECT_NEAR(v.x, 3, 1e-12);
  EXPECT_NEAR(v.y, 4, 1e-12);
}

TEST(Geometry, MatrixInverse) {
  // (1, 2) maps to (2 + 2, 1 + 6) = (4, 7), and the inverse maps it back.
  const Matrix2x2 m{2, 1, 3, 1};  // (x, y) -> (2x + y, x + 3y)
  const Vector2D mapped = ApplyMatrixToVector(m, {1, 2});
  EXPECT_EQ(mapped.x, 4);
  EXPECT_EQ(mapped.y, 7);
  const Vector2D back = ApplyMatrixToVector(m.Inverse(), mapped);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 2, 1e-12);
  const Matrix2x2 singular = Matrix2x2{1, 2, 2, 1}.Inverse();
  EXPECT_EQ(singular.a, -Infinity);
  EXPECT_EQ(singular.b, Infinity);
}

TEST(Geometry, TransformInverseGivesIdentity) {
  for (double scale : {1.0, 2.5}) {
    // Composing the inverse with t gives the identity, with and without scaling, and applying t
    // and then its inverse returns (1, 1).
    Transform2D t = TransformFromPose({3, -2, 0.7});
    t.ScaleBy(scale);
    Transform2D product;
    ComposeTransforms(t.Inverse(), t, product);
    EXPECT_NEAR(product.a, 1, 1e-12);
    EXPECT_NEAR(product.b, 0, 1e-12);
    EXPECT_NEAR(product.tx, 0, 1e-12);
    EXPECT_NEAR(product.ty, 0, 1e-12);
    EXPECT_NEAR(product.angle, 0, 1e-12);
    EXPECT_NEAR(product.scale, 1, 1e-12);
    const Vector2D p = ApplyTransformToVector(t, {1, 1});
    const Vector2D q = ApplyTransformToVector(t.Inverse(), p);
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
  }
}

TEST(Geometry, AxisAlignedTransformsAreExact) {
  Transform2D quarter = TransformFromPose({0, 0, Pi / 2});
  quarter.a = 0;  // as the world's quarter turns store it
  quarter.b = 1;
  // Because the coefficients are exactly 0 and 1, the infinite x must not be multiplied by the
  // zero term, since 0 × ∞ would be NaN, so y comes out infinite and x comes out -2.
  const Vector2D p = ApplyTransformToVector(quarter, {Infinity, 2});
  EXPECT_EQ(p.x, -2);
  EXPECT_EQ(p.y, Infinity);
}

TEST(CursorRef, NumberZeroIsTheStandardArrow) {
  CursorRef arrow;
  EXPECT_EQ(arrow.Number(), 0);
  EXPECT_TRUE(arrow.IsStandardArrow());
  EXPECT_EQ(arrow.Cursor(), nullptr);
  // A default CursorRef has no cursor, while SetId(0) loads a real one and is still the standard
  // arrow.
  arrow.SetId(0);
  EXPECT_NE(arrow.Cursor(), nullptr);
  CursorRef missing;
  missing.SetId(4242);  // no such cursor in library 1
  EXPECT_FALSE(missing.IsStandardArrow());
  EXPECT_EQ(missing.Cursor(), nullptr);
  // Assign copies both the number and the cursor.
  missing.Assign(arrow);
  EXPECT_TRUE(missing.IsStandardArrow());
  EXPECT_EQ(missing.Cursor(), arrow.Cursor());
}
