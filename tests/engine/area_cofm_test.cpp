#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/engine_codes.h"
#include "qleng.h"

namespace {

struct properties {
  int32_t result;
  double area;
  double moment;
  double centre[2];
};

properties area_of(std::vector<double> xy) {
  properties p{-1, -1.0, -1.0, {-7.0, -7.0}};
  p.result = area_cofm(xy.data(), static_cast<int32_t>(xy.size() / 2), &p.area, &p.moment,
                       p.centre);
  return p;
}

TEST(AreaCofm, UnitSquareEitherOrientation) {
  // The triangles' own moments use 0.02777777777777, a little short of 1/36.
  const double moment = 1.0 / 6.0 - 4.0 * (1.0 / 36.0 - 0.02777777777777);
  for (const auto& xy : {std::vector<double>{0, 0, 1, 0, 1, 1, 0, 1},
                         std::vector<double>{0, 0, 0, 1, 1, 1, 1, 0}}) {
    const properties p = area_of(xy);
    EXPECT_EQ(p.result, 0);
    EXPECT_DOUBLE_EQ(p.area, 1.0);
    EXPECT_NEAR(p.moment, moment, 1e-16);
    EXPECT_NEAR(p.moment, 1.0 / 6.0 - 3.1e-14, 1e-15);
    EXPECT_DOUBLE_EQ(p.centre[0], 0.5);
    EXPECT_DOUBLE_EQ(p.centre[1], 0.5);
  }
}

TEST(AreaCofm, ConcavePolygonMatchesItsRectangles) {
  // The L hexagon is a 2 x 1 and a 1 x 1 rectangle: area 3, centre (5/6, 5/6),
  // polar moment by the parallel-axis theorem about that centre.
  const properties p = area_of({0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2});
  ASSERT_EQ(p.result, 0);
  EXPECT_DOUBLE_EQ(p.area, 3.0);
  EXPECT_NEAR(p.centre[0], 5.0 / 6.0, 1e-15);
  EXPECT_NEAR(p.centre[1], 5.0 / 6.0, 1e-15);
  const double big = 2.0 * (4.0 + 1.0) / 12.0 + 2.0 * ((1.0 - 5.0 / 6) * (1.0 - 5.0 / 6) +
                                                       (0.5 - 5.0 / 6) * (0.5 - 5.0 / 6));
  const double small = 1.0 * 2.0 / 12.0 + ((0.5 - 5.0 / 6) * (0.5 - 5.0 / 6) +
                                           (1.5 - 5.0 / 6) * (1.5 - 5.0 / 6));
  EXPECT_NEAR(p.moment, big + small, 1e-12);
}

TEST(AreaCofm, PolygonsThatAreNotSimpleBecomeTheirCircle) {
  struct example {
    const char* what;
    std::vector<double> xy;
    double radius2;  // largest squared distance from the points' mean
  };
  const example examples[] = {
      {"crossed quadrilateral", {0, 0, 1, 1, 1, 0, 0, 1}, 0.5},
      {"equal consecutive points", {0, 0, 2, 0, 2, 0, 0, 2}, 3.25},
      {"a point equal to the one after next", {0, 0, 2, 0, 0, 0, 0, 2}, 2.5},
      {"vertex touching an edge", {0, 0, 4, 0, 4, 4, 2, 0, 0, 4}, 9.76},
      {"two points", {0, 0, 2, 0}, 1.0},
      {"collinear triangle", {0, 0, 1, 0, 3, 0}, 25.0 / 9.0},
      {"no points", {}, 0.0},
  };
  for (const example& e : examples) {
    SCOPED_TRACE(e.what);
    const properties p = area_of(e.xy);
    EXPECT_EQ(p.result, qleng::code_not_simple);
    EXPECT_NEAR(p.area, 3.141592653589793 * e.radius2, 1e-12);
    EXPECT_NEAR(p.moment, p.area * 0.5 * e.radius2, 1e-12);
    EXPECT_EQ(p.centre[0], -7.0);
    EXPECT_EQ(p.centre[1], -7.0);
  }
}

TEST(AreaCofm, AreaTooSmallToDivideByIsNotSimple) {
  // Found by fuzzing: the area underflows to a denormal whose inverse is
  // infinite, which made the centre not a number.
  const properties p = area_of({0, 0, 1e-160, 0, 0, 1e-160});
  EXPECT_EQ(p.result, qleng::code_not_simple);
  EXPECT_TRUE(std::isfinite(p.area) && std::isfinite(p.moment));
  EXPECT_EQ(p.centre[0], -7.0);
}

TEST(AreaCofm, OverflowingMomentIsNotSimple) {
  // Found by fuzzing: coordinates near 1e98 make the polar moment overflow,
  // which gave a moment that was not a number with result 0.
  const properties p = area_of({5.142915354223592e+25, 4.2835380654062033e-75,
                                2.5194700025415937e+93, 2.5194700025325828e+93,
                                6.079560013172202e+98, 3.4650847019311207e-273});
  EXPECT_EQ(p.result, qleng::code_not_simple);
  EXPECT_EQ(p.centre[0], -7.0);
}

}  // namespace
