/*
 * Checks the body outline built from a vertex list. set_curved and set_polygon fill
 * local_segments, and build_body_outline chooses between no outline, a polygon and a curve.
 * place_vertices, place_segments and set_frame move the world copies by a frame, while
 * project_midpoint and projections_agree work on the contact segment. set_curved writes control
 * points back into the array it is given, so each test passes a copy of its shape. Some tests set
 * the globals intersection_depth_limit and intersection_tolerance and check what a curved build
 * leaves in them.
 */
#include "objects/body_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/engine_error.h"
#include "math/anchored_rotation.h"

using namespace qleng;

namespace {

double distance(const vec2& a, const vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Unit vector from one point to another; the two points must differ, or the division is by zero.
vec2 direction(const vec2& from, const vec2& to) {
  double d = distance(from, to);
  return {(to.x - from.x) / d, (to.y - from.y) / d};
}

// The curve of a curved outline passes through every vertex: segment j runs
// from vertex j + 1 to vertex j + 2, and neighbouring segments meet with one
// tangent.
void expect_closed_curve_through(const body_outline& o, const std::vector<vec2>& v) {
  int32_t k = static_cast<int32_t>(v.size());
  ASSERT_EQ(o.segment_count, k);
  double size = 0;
  // The tolerance scales with the vertex farthest from the origin: for the six-vertex shape that
  // is (15, 15), so size is about 21.2 and the endpoint tolerance is about 2e-12.
  for (const vec2& p : v) size = std::max(size, std::hypot(p.x, p.y));
  for (int32_t j = 0; j < k; ++j) {
    const curve_segment& s = o.local_segments[j];
    // The modulo wraps the last segment round to segment 0, so the closing joint is checked too.
    const curve_segment& next = o.local_segments[(j + 1) % k];
    EXPECT_NEAR(distance(s.point(0), v[(j + 1) % k]), 0, 1e-13 * size) << j;
    EXPECT_NEAR(distance(s.point(3), v[(j + 2) % k]), 0, 1e-13 * size) << j;
    // A tolerance of zero: a segment's end and the next one's start must be the same point.
    EXPECT_NEAR(distance(s.point(3), next.point(0)), 0, 0);
    if (k < 3) continue;  // two vertices: the curve runs there and back
    // Tangent continuity: the last leg of one segment and the first leg of the next must point the
    // same way.
    vec2 in = direction(s.point(2), s.point(3));
    vec2 out = direction(next.point(0), next.point(1));
    EXPECT_NEAR(distance(in, out), 0, 1e-12) << j;
  }
}

// Settings with variable_step set to 0, as build_body_outline takes them.
world_settings fixed_step() {
  world_settings settings;
  settings.variable_step = 0;
  return settings;
}

}  // namespace

TEST(BodyOutline, CurvedOutlinePassesThroughItsVertices) {
  const std::vector<std::vector<vec2>> shapes = {
      {{0, 0}, {4, 0}, {1, 3}},
      {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
      {{10, 10}, {14, 11}, {15, 15}, {12, 17}, {9, 14}, {11, 12.5}},
      {{0, 0}, {2, 1}},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.size());
    std::vector<vec2> vertices = shape;
    body_outline o;
    o.set_curved(vertices.data(), static_cast<int32_t>(shape.size()));
    expect_closed_curve_through(o, shape);
    // One more vertex than given, because the last repeats the first to close the loop (see the
    // check on vertices.back()).
    EXPECT_EQ(o.vertex_count, static_cast<int32_t>(shape.size()) + 1);
    EXPECT_EQ(o.knot_count, o.vertex_count + 4);
    EXPECT_EQ(o.knots[0], 1);
    EXPECT_EQ(o.released, 0);
    // The body's vertex table now holds the control points.
    for (std::size_t i = 0; i < shape.size(); ++i) {
      EXPECT_EQ(vertices[i].x, o.control_points[i].x);
      EXPECT_EQ(vertices[i].y, o.control_points[i].y);
    }
    EXPECT_EQ(o.vertices.back().x, shape[0].x);
  }
}

// A polygon's segment i runs straight from vertex i to vertex i + 1, and the last one closes back
// to vertex 0. Segment 2 runs from (1, 1) to (0, 1), so its point at 0.5 is (0.5, 1).
TEST(BodyOutline, PolygonOutlineIsItsEdges) {
  std::vector<vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  body_outline o;
  o.set_polygon(square.data(), 4);
  ASSERT_EQ(o.segment_count, 4);
  EXPECT_NEAR(distance(o.local_segments[0].point(0), square[0]), 0, 0);
  EXPECT_NEAR(distance(o.local_segments[0].point(3), square[1]), 0, 0);
  EXPECT_NEAR(distance(o.local_segments[3].point(0), square[3]), 0, 0);
  EXPECT_NEAR(distance(o.local_segments[3].point(3), square[0]), 0, 0);
  EXPECT_NEAR(distance(o.local_segments[2].point_at(0.5), {0.5, 1}), 0, 1e-15);
}

TEST(BodyOutline, BuiltOnlyWhereTheWorldNeedsIt) {
  std::vector<vec2> triangle = {{0, 0}, {4, 0}, {1, 3}};
  // With both flags false, no outline is built. With only the second set, a polygon is built and
  // the caller's vertices stay as they were.
  EXPECT_EQ(build_body_outline(triangle.data(), 3, false, false, fixed_step()), nullptr);
  auto polygon = build_body_outline(triangle.data(), 3, false, true, fixed_step());
  ASSERT_NE(polygon, nullptr);
  EXPECT_NEAR(distance(polygon->local_segments[0].point(0), {0, 0}), 0, 0);
  EXPECT_EQ(triangle[1].x, 4);
  intersection_depth_limit = 20;
  auto curved = build_body_outline(triangle.data(), 3, true, true, fixed_step());
  ASSERT_NE(curved, nullptr);
  EXPECT_NE(triangle[1].x, 4);  // replaced by a control point
  // The curved build lowers the depth limit from 20 to 12, so the globals are reset afterwards for
  // later tests.
  EXPECT_EQ(intersection_depth_limit, 12);
  intersection_depth_limit = 20;
  intersection_tolerance = 0.0001;
  // Only codes 1201 and 1203 with the flag set report a curved outline; 1202, or a flag of 0,
  // gives 0.
  EXPECT_EQ(has_curved_outline(1201, 1), 1);
  EXPECT_EQ(has_curved_outline(1203, 1), 1);
  EXPECT_EQ(has_curved_outline(1201, 0), 0);
  EXPECT_EQ(has_curved_outline(1202, 1), 0);
}

TEST(BodyOutline, PlacingMovesTheWorldCopyOnly) {
  std::vector<vec2> v = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  body_outline o;
  o.set_curved(v.data(), 4);
  frame f;
  rotation_anchor f_anchor;
  // A frame turning by a quarter turn and shifting by (5, -1).
  anchored_frame(f, f_anchor, 5, -1, std::numbers::pi / 2);
  // Kept to show that placing writes into the existing control points instead of replacing them.
  control_point* kept = o.world_segments[1].p[2];
  o.place_vertices(f);
  o.place_segments(f);
  o.set_frame(f);
  EXPECT_EQ(o.world_segments[1].p[2], kept);
  for (int32_t i = 0; i < o.segment_count; ++i) {
    vec2 local = o.local_segments[i].point_at(0.3), placed;
    frame_apply(placed, f, local);
    EXPECT_NEAR(distance(o.world_segments[i].point_at(0.3), placed), 0, 1e-12);
  }
  // Local vertex 1 is (2, 0). Turned a quarter it becomes (0, 2), and shifted by (5, -1) it lands
  // at (5, 1).
  EXPECT_NEAR(distance(o.world_vertices[1], {5, 1}), 0, 1e-12);
  EXPECT_EQ(o.placement.x, 5);
}

TEST(BodyOutline, MidpointProjectsToTheNearerCrossingOfTheNormal) {
  // The contact segment runs from (1, 1.5) to (-1, 1.5), so its normal points
  // down (-y); the normal line reaches from 3 above the midpoint to 6 below it
  // and crosses the rectangle's top edge 0.5 above and its bottom edge 2 below.
  std::vector<vec2> rectangle = {{-2, -0.5}, {2, -0.5}, {2, 2}, {-2, 2}};
  body_outline o;
  o.set_polygon(rectangle.data(), 4);
  // Identity frame, so the local and world outlines coincide for the first search.
  const frame identity{1.0, 0.0, 0.0, 0.0, 0.0};
  o.set_frame(identity);
  const double from[2] = {1, 1.5}, to[2] = {-1, 1.5};
  segment_make(o.contact, from, to);
  EXPECT_NEAR(o.project_midpoint(0, 2, false), 0.5, 1e-3);
  EXPECT_NEAR(distance(o.projection, {0, 2}), 0, 1e-3);
  // Placed with the body's frame before the search.
  frame moved;
  rotation_anchor moved_anchor;
  anchored_frame(moved, moved_anchor, 10, 0, 0);
  o.set_frame(moved);
  // The frame shifts the rectangle by 10 in x. The midpoint (10, -0.3) lies 0.2 above the shifted
  // bottom edge at y = -0.5, which is nearer than the top edge.
  o.contact = {{11, 1.5}, {9, 1.5}, {10, -0.3}};
  EXPECT_NEAR(o.project_midpoint(0, 2, true), 0.2, 1e-3);
  EXPECT_NEAR(distance(o.projection, {10, -0.5}), 0, 1e-3);
  // One segment on a straight-edged body: the midpoint is its own projection.
  o.contact = {{-1, 1.5}, {1, 1.5}, {0, 1.7}};
  EXPECT_EQ(o.project_midpoint(2, 2, false), 0);
  EXPECT_NEAR(distance(o.projection, {0, 1.7}), 0, 0);
  // A normal that meets no segment.
  o.contact = {{-1, 20}, {1, 20}, {0, 20}};
  // Preset to a far point, to show that a miss overwrites it with the midpoint itself.
  o.projection = {7, 7};
  EXPECT_EQ(o.project_midpoint(0, 2, true), 0);
  EXPECT_NEAR(distance(o.projection, {0, 20}), 0, 0);
}

TEST(BodyOutline, ProjectionsAgreeWhenOnOneSide) {
  body_outline p, q;
  // p's midpoint is at the origin; both projections lie straight above it at first.
  p.contact.mid[0] = p.contact.mid[1] = 0;
  p.projection = {0, 1};
  q.projection = {0, 2};
  EXPECT_EQ(p.projections_agree(q, 1, 1), 1);
  EXPECT_EQ(p.projections_agree(q, 1, -1), 0);
  q.projection = {1, 0};
  EXPECT_EQ(p.projections_agree(q, 1, 1), 0);
}

// 9000 vertices on the unit circle. guarded runs the build, and on failure the second lambda
// returns the raised code.
TEST(BodyOutline, AllocationFailureRaisesOutOfMemory) {
  // The fit's matrix rows of 8 bytes a vertex cannot exceed one block.
  std::vector<vec2> many(9000);
  for (std::size_t i = 0; i < many.size(); ++i) {
    double a = 2 * std::numbers::pi * i / many.size();
    many[i] = {std::cos(a), std::sin(a)};
  }
  body_outline o;
  int32_t code = guarded(
      [&] {
        o.set_curved(many.data(), 9000);
        return int32_t{0};
      },
      [] { return raise_error(raise_query); });
  EXPECT_EQ(code, 1202);
  // Clears the raised error so later tests do not see it.
  raise_error(raise_clear);
}
