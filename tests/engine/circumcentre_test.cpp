#include <gtest/gtest.h>

#include <cmath>

#include "math/circumcentre.h"

namespace {

using qleng::vec2;

TEST(Circumcentre, CircleThroughThreePoints) {
  // Right triangles put the centre at the hypotenuse's midpoint; horizontal
  // and vertical sides are included on purpose.
  const struct {
    const char* what;
    vec2 a, b, e, centre;
  } cases[] = {
      {"horizontal side a-e", {0, 0}, {0, 2}, {4, 0}, {2, 1}},
      {"horizontal side b-e", {0, 3}, {4, 0}, {0, 0}, {2, 1.5}},
      {"vertical sides", {0, 0}, {2, 2}, {0, 2}, {1, 1}},
      {"general", {1, 7}, {-2, 3}, {5, 4}, {1.5, 3.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vec2 centre{0, 0};
    const double r = qleng::circumcentre(c.a, c.b, c.e, centre);
    EXPECT_NEAR(centre.x, c.centre.x, 1e-12);
    EXPECT_NEAR(centre.y, c.centre.y, 1e-12);
    EXPECT_NEAR(r, std::hypot(c.a.x - c.centre.x, c.a.y - c.centre.y), 1e-12);
    for (const vec2& p : {c.a, c.b, c.e}) {
      EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), r, 1e-12);
    }
  }
}

TEST(Circumcentre, CollinearPointsGiveAStraightLineOnTheSideAwayFromE) {
  const struct {
    const char* what;
    vec2 e;
    double side;  // sign of the centre's y: a-b runs along +x
  } cases[] = {
      {"exactly on the line", {5, 0}, +1},
      {"between the ends", {0.5, 0}, +1},
      {"a hair left of a-b", {0.5, 1e-14}, -1},
      {"a hair right of a-b", {0.5, -1e-14}, +1},
  };
  const vec2 a{0, 0}, b{1, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vec2 centre{0, 0};
    EXPECT_EQ(qleng::circumcentre(a, b, c.e, centre), 1e200);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
    EXPECT_EQ(centre.x, 0.0);
    EXPECT_EQ(centre.y, c.side * 1e200);
  }
  vec2 centre{0, 0};
  EXPECT_EQ(qleng::circumcentre(a, a, a, centre), 1e200);
  EXPECT_FALSE(std::isnan(centre.x) || std::isnan(centre.y));
}

TEST(Circumcentre, FlatButNotCollinearKeepsItsSide) {
  // The circle through (-1, 0), (1, 0) and (0, h) has its centre at
  // (0, (h^2 - 1) / 2h), below the chord for small h.
  const double h = 1e-6;
  vec2 centre{0, 0};
  const double r = qleng::circumcentre({-1, 0}, {1, 0}, {0, h}, centre);
  EXPECT_NEAR(centre.x, 0.0, 1e-3);
  EXPECT_NEAR(centre.y, (h * h - 1) / (2 * h), 1e-3);
  EXPECT_NEAR(r, (h * h + 1) / (2 * h), 1e-3);
}

}  // namespace
