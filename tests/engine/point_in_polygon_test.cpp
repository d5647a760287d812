#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "math/point_in_polygon.h"

namespace {

using qleng::vec2;

int inside(const vec2& s, const std::vector<vec2>& p) {
  return qleng::point_in_polygon(s, static_cast<int32_t>(p.size()),
                                 [&](int32_t i) { return p[i]; });
}

// Independent reference, exact for small integer coordinates: on the boundary, or an odd number of crossings of the ray to +x
// (half-open in y, so a vertex on the ray counts once).
int reference_inside(const vec2& s, const std::vector<vec2>& p) {
  const size_t n = p.size();
  bool odd = false;
  for (size_t i = 0; i < n; ++i) {
    const vec2& a = p[i];
    const vec2& b = p[(i + 1) % n];
    const double cross = (b.x - a.x) * (s.y - a.y) - (b.y - a.y) * (s.x - a.x);
    if (cross == 0.0 && std::min(a.x, b.x) <= s.x && s.x <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= s.y && s.y <= std::max(a.y, b.y)) {
      return 1;
    }
    if ((a.y > s.y) != (b.y > s.y)) {
      // Crossing to the right of s: the edge's x at s.y exceeds s.x.
      const double side = cross * (b.y - a.y);
      if (side > 0.0) odd = !odd;
    }
  }
  return odd ? 1 : 0;
}

TEST(PointInPolygon, BoundaryCountsAsInside) {
  const std::vector<vec2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const struct {
    vec2 s;
    int expected;
  } cases[] = {
      {{1, 1}, 1}, {{0, 0}, 1}, {{2, 2}, 1}, {{1, 0}, 1},   {{2, 1}, 1},
      {{0, 1.5}, 1}, {{3, 1}, 0}, {{-1, 0}, 0}, {{1, 2.5}, 0}, {{2.5, 2}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inside(c.s, square), c.expected) << c.s.x << ", " << c.s.y;
  }
}

// Small-integer polygons and points put the query on vertices, edges and the
// lines through them, so every entry of the classification table is reached;
// random coordinates check the general position.
TEST(PointInPolygon, AgreesWithAnIndependentEvenOddTest) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coordinate(-4, 4);
  std::uniform_int_distribution<int> size(3, 9);
  int boundary = 0, in = 0, out = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<vec2> p(static_cast<size_t>(size(rng)));
    for (vec2& v : p) v = {double(coordinate(rng)), double(coordinate(rng))};
    for (int k = 0; k < 20; ++k) {
      const vec2 s{double(coordinate(rng)), double(coordinate(rng))};
      const int expected = reference_inside(s, p);
      ASSERT_EQ(inside(s, p), expected) << "trial " << trial << " point " << s.x << ", " << s.y;
      expected ? ++in : ++out;
    }
    boundary += inside(p[0], p);
  }
  EXPECT_EQ(boundary, 3000);
  EXPECT_GT(in, 1000);
  EXPECT_GT(out, 1000);

  std::uniform_real_distribution<double> real(-1.0, 1.0);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<vec2> p(7);
    for (vec2& v : p) v = {real(rng), real(rng)};
    const vec2 s{real(rng), real(rng)};
    ASSERT_EQ(inside(s, p), reference_inside(s, p)) << "trial " << trial;
  }
}

// A point strictly outside the vertices' box is outside whatever the polygon
// (crossing itself, vertices level with the point): the narrow phase skips
// the full test for it.
TEST(PointInPolygon, APointOutsideTheVerticesBoxIsOutside) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> real(-1.0, 1.0), beyond(1e-12, 2.0);
  std::uniform_int_distribution<int> size(3, 9), side(0, 3), vertex(0, 8);
  for (int trial = 0; trial < 4000; ++trial) {
    std::vector<vec2> p(static_cast<size_t>(size(rng)));
    for (vec2& v : p) v = {real(rng), real(rng)};
    double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
    for (const vec2& v : p) {
      lo_x = std::min(lo_x, v.x), hi_x = std::max(hi_x, v.x);
      lo_y = std::min(lo_y, v.y), hi_y = std::max(hi_y, v.y);
    }
    // Level with a vertex across the other axis, or anywhere along it.
    const vec2& level = p[static_cast<size_t>(vertex(rng)) % p.size()];
    const double along = trial % 2 ? real(rng) : 0.0;
    vec2 s;
    switch (side(rng)) {
      case 0: s = {lo_x - beyond(rng), trial % 2 ? along : level.y}; break;
      case 1: s = {hi_x + beyond(rng), trial % 2 ? along : level.y}; break;
      case 2: s = {trial % 2 ? along : level.x, lo_y - beyond(rng)}; break;
      default: s = {trial % 2 ? along : level.x, hi_y + beyond(rng)}; break;
    }
    ASSERT_EQ(inside(s, p), 0) << "trial " << trial;
  }
}

TEST(PointLeftOfEdge, AxisEdgesAndEnds) {
  const struct {
    vec2 p, q, s;
    int expected;
  } cases[] = {
      {{0, 0}, {0, -1}, {0, -5}, 1},  // pointing down, on the line
      {{0, 0}, {0, -1}, {1, 3}, 1},   {{0, 0}, {0, -1}, {-1, 3}, 0},
      {{0, 0}, {0, 1}, {-1, 0}, 1},   {{0, 0}, {0, 1}, {1, 0}, 0},
      {{0, 0}, {-1, 0}, {5, -1}, 1},  {{0, 0}, {-1, 0}, {5, 1}, 0},
      {{0, 0}, {1, 0}, {-5, 1}, 1},   {{0, 0}, {1, 0}, {-5, -1}, 0},
      {{1, 1}, {1, 1}, {0, 5}, 0},    // no length
      {{0, 0}, {1, 1}, {1, 1}, 1},    {{0, 0}, {1, 1}, {2, 2}, 1},
      {{0, 0}, {1, 1}, {-1, 5}, 1},   {{0, 0}, {1, 1}, {5, -1}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qleng::point_left_of_edge(c.p, c.q, c.s), c.expected)
        << c.p.x << "," << c.p.y << " -> " << c.q.x << "," << c.q.y << " : " << c.s.x << ","
        << c.s.y;
  }
}

TEST(PointLeftOfEdge, AgreesWithTheCrossProductSign) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coordinate(-3, 3);
  std::uniform_real_distribution<double> real(-1.0, 1.0);
  for (int trial = 0; trial < 20000; ++trial) {
    const bool lattice = trial % 2 == 0;
    auto pick = [&] {
      return lattice ? vec2{double(coordinate(rng)), double(coordinate(rng))}
                     : vec2{real(rng), real(rng)};
    };
    const vec2 p = pick(), q = pick(), s = pick();
    if (p.x == q.x && p.y == q.y) continue;
    const double cross = (q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x);
    ASSERT_EQ(qleng::point_left_of_edge(p, q, s), cross >= 0.0 ? 1 : 0) << "trial " << trial;
  }
}

}  // namespace
