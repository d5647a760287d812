/*
 * Exercises convex_decomposition, which splits a simple polygon into convex pieces and passes each
 * piece to a callback as a list of vertex indices. Within a piece, an entry -(v+1) marks that the
 * edge leaving vertex v is a diagonal rather than a polygon edge. decompose gathers the result
 * code, the reversed flag and the pieces. expect_sound_pieces checks the pieces independently by
 * order, edge marks, convexity and total area.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_progress.h"
#include "math/convex_decomposition.h"

namespace {

using qleng::vec2;

struct pieces {
  std::vector<std::vector<int16_t>> list;
  int32_t answer = 0;  // what the callback answers
};

// Copies each piece and returns the preset answer; a nonzero answer ends the decomposition and
// becomes its result.
int32_t collect(void* context, int32_t count, const int16_t* entries) {
  auto* p = static_cast<pieces*>(context);
  p->list.emplace_back(entries, entries + count);
  return p->answer;
}

struct decomposed {
  int32_t result;
  int32_t reversed;
  std::vector<std::vector<int16_t>> pieces;
};

decomposed decompose(std::vector<vec2>& points, int32_t answer = 0) {
  pieces p;
  p.answer = answer;
  decomposed d{};
  d.result = qleng::convex_decomposition(points.data(), static_cast<int32_t>(points.size()),
                                         d.reversed, &p, collect);
  d.pieces = p.list;
  return d;
}

// Undoes the diagonal mark: -4 gives 3 and -1 gives 0.
int16_t vertex_of(int16_t entry) { return entry < 0 ? static_cast<int16_t>(-entry - 1) : entry; }

using piece_list = std::vector<std::vector<int16_t>>;

TEST(ConvexDecomposition, LShapedHexagonGivesTwoPiecesWithTheirDiagonal) {
  std::vector<vec2> l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const decomposed d = decompose(l);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.reversed, 0);
  // Vertex 3 starts the diagonal back to 0 in the first piece, vertex 0 the
  // diagonal to 3 in the second.
  EXPECT_EQ(d.pieces, (piece_list{{0, 1, 2, -4}, {-1, 3, 4, 5}}));
}

TEST(ConvexDecomposition, ClockwisePolygonIsReversedInPlace) {
  // Clockwise order is reported as reversed = 1, and the caller's array is reversed in place:
  // (1,0), last before, becomes first, and (0,0) becomes last.
  std::vector<vec2> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const decomposed d = decompose(square);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.reversed, 1);
  EXPECT_EQ(d.pieces, (piece_list{{0, 1, 2, 3}}));
  EXPECT_EQ(square[0].x, 1.0);
  EXPECT_EQ(square[0].y, 0.0);
  EXPECT_EQ(square[3].x, 0.0);
  EXPECT_EQ(square[3].y, 0.0);
}

// A comb: a bar along the bottom with `teeth` upward spikes, counter-clockwise.
std::vector<vec2> comb(int teeth) {
  // comb(teeth) has 2 + 2*teeth + 1 vertices: 13 for 5 teeth and 403 for 200.
  std::vector<vec2> p{{0, 0}, {2.0 * teeth, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    p.push_back({2.0 * t + 2, 1});
    p.push_back({2.0 * t + 1, 3});
  }
  p.push_back({0, 1});
  return p;
}

// Twice the signed area of triangle o, a, b; a non-negative value means no right turn at a.
double cross(const vec2& o, const vec2& a, const vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double signed_area(const std::vector<vec2>& p, const std::vector<int16_t>& piece) {
  double a = 0.0;
  for (size_t i = 0; i < piece.size(); ++i) {
    const vec2& u = p[vertex_of(piece[i])];
    const vec2& v = p[vertex_of(piece[(i + 1) % piece.size()])];
    a += u.x * v.y - u.y * v.x;
  }
  return a * 0.5;
}

// Pieces are convex, ascending, cover the polygon's area, and their edges are
// marked inner exactly where they are not polygon edges.
void expect_sound_pieces(const std::vector<vec2>& p, const piece_list& pieces) {
  const int n = static_cast<int>(p.size());
  double area = 0.0;
  for (const auto& piece : pieces) {
    const int len = static_cast<int>(piece.size());
    for (int i = 0; i < len; ++i) {
      const int v = vertex_of(piece[i]);
      const int next = vertex_of(piece[(i + 1) % len]);
      // The wrap from the last entry back to the first is exempt from the ascending check.
      if (i + 1 < len) {
        EXPECT_LT(v, next);
      }
      // An entry is negative exactly when the next vertex in the piece is not the next polygon
      // vertex modulo n.
      EXPECT_EQ(piece[i] < 0, next != (v + 1) % n);
      EXPECT_GE(cross(p[vertex_of(piece[(i + len - 1) % len])], p[v], p[next]), 0.0);
    }
    area += signed_area(p, piece);
  }
  double whole = 0.0;
  for (int i = 0; i < n; ++i) whole += p[i].x * p[(i + 1) % n].y - p[i].y * p[(i + 1) % n].x;
  // The pieces' summed shoelace area must match the polygon's own to 1e-9.
  EXPECT_NEAR(area, whole * 0.5, 1e-9);
}

TEST(ConvexDecomposition, ConcavePolygonsOnAndAboveTheFixedStorage) {
  // 13 vertices fit the fixed storage; 403 need the work blocks.
  for (int teeth : {5, 200}) {
    SCOPED_TRACE(teeth);
    std::vector<vec2> p = comb(teeth);
    const decomposed d = decompose(p);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.reversed, 0);
    EXPECT_EQ(d.pieces.size(), static_cast<size_t>(teeth + 1));
    expect_sound_pieces(p, d.pieces);
  }
}

TEST(ConvexDecomposition, Failures) {
  {
    SCOPED_TRACE("self-intersecting in both orientations");
    std::vector<vec2> bow{{0, 0}, {2, 2}, {2, 0}, {0, 2}, {-1, 1}};
    EXPECT_EQ(decompose(bow).result, 10);
  }
  {
    SCOPED_TRACE("collinear points bound no ear");
    std::vector<vec2> line{{0, 0}, {1, 0}, {2, 0}};
    // Three collinear points enclose no area, so no ear exists and the result is 10.
    EXPECT_EQ(decompose(line).result, 10);
  }
  {
    SCOPED_TRACE("the callback's answer ends the decomposition");
    std::vector<vec2> p = comb(3);
    // An answer of 7 stops after the first piece and is returned as the result.
    const decomposed d = decompose(p, 7);
    EXPECT_EQ(d.result, 7);
    EXPECT_EQ(d.pieces.size(), 1u);
  }
  {
    SCOPED_TRACE("work blocks larger than a block");
    // comb(5000) has 10003 vertices.
    std::vector<vec2> p = comb(5000);
    EXPECT_EQ(decompose(p).result, qleng::code_not_simple);
  }
  {
    SCOPED_TRACE("out of memory for the second work block");
    std::vector<vec2> p = comb(20);
    qleng::set_allocation_budget(1);
    const int32_t result = decompose(p).result;
    // The budget is restored before the check, so a failed expectation cannot leave later tests
    // short of memory.
    qleng::set_allocation_budget(-1);
    EXPECT_EQ(result, qleng::code_not_simple);
  }
}

// Requests a stop on the first progress report.
void stop_at_once(int32_t* stop, double*, double*, double*) { *stop = 1; }

TEST(ConvexDecomposition, StopRequestRaisesToTheCallersSection) {
  std::vector<vec2> p = comb(20);
  qleng::set_progress_callback(stop_at_once);
  // The stop raises out of convex_decomposition, so the second lambda queries the code; the
  // callback is cleared afterwards so later tests are not stopped.
  const int32_t code = qleng::guarded([&] { return decompose(p).result; },
                                      [] { return qleng::raise_error(qleng::raise_query); });
  qleng::set_progress_callback(nullptr);
  EXPECT_EQ(code, qleng::code_stopped);
}

}  // namespace
