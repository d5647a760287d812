// The exact boundary of a polygon-like body for collisions with curved bodies:
// a closed chain of cubic segments, kept in body coordinates and placed in the
// world with the body's frame. A curved body's outline is the closed uniform
// cubic B-spline through its vertices, one Bezier segment per vertex; a
// straight-edged body's outline is its polygon.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/engine_vector.h"
#include "objects/curve_segment.h"
#include "objects/model_object.h"

namespace qleng {

struct body_outline {
  body_outline();
  ~body_outline();
  body_outline(const body_outline&) = delete;
  body_outline& operator=(const body_outline&) = delete;

  // Closed B-spline outline through the k vertices; overwrites the vertices
  // with the curve's control points.
  void set_curved(vec2* vertices, int32_t k);
  // Polygon outline: k straight segments, the last back to vertex 0.
  void set_polygon(const vec2* vertices, int32_t k);

  // Called in this order whenever the body moves.
  void place_vertices(const frame& f);
  void place_segments(const frame& f);
  void set_frame(const frame& f);

  // Projects the contact segment's midpoint onto the outline along the
  // segment's normal; sets projection and answers its distance from the
  // midpoint. On a straight-edged body a contact on a single segment (i = j)
  // projects onto the midpoint itself.
  double project_midpoint(int32_t i, int32_t j, bool curved);
  // 1 when both outlines' projections lie on the same side of this outline's
  // contact midpoint, each measured against its own scale.
  int16_t projections_agree(const body_outline& other, double scale_a, double scale_b) const;

  // Releases and allocates again for n vertices (n - 1 segments).
  void resize(int32_t n);
  void allocate();
  void release();

  frame placement{1, 0, 0, 0, 0};
  std::unique_ptr<curve_segment[]> local_segments;
  std::unique_ptr<curve_segment[]> world_segments;
  segment contact{};  // set by the collision finder (segment_make) before a projection
  vec2 projection{0, 0};
  int32_t order = 4;
  int32_t released = 1;
  int32_t knot_count = 0;
  int32_t vertex_count = 0;   // the body's vertices plus the first once more
  int32_t segment_count = 0;  // the body's vertex count
  std::vector<double> knots;
  std::vector<vec2> control_points;
  std::vector<vec2> vertices;  // curved outlines only
  std::vector<vec2> world_vertices;
  std::vector<vec2> bezier_points;
};

// The outline a body needs: a curved body gets the closed curve through its k
// vertices (which become the curve's control points); in a world with curved
// bodies any other gets its polygon; otherwise none. After building, the
// intersection precision is set from the world's settings.
std::unique_ptr<body_outline> build_body_outline(vec2* vertices, int32_t k, bool curved,
                                                 bool world_has_curved,
                                                 const world_settings& settings);

// 1 for a polygon or rectangle body (type 1201 or 1203) with its curved flag set.
int16_t has_curved_outline(int32_t type_code, int16_t curved);
int16_t has_curved_outline(model_object& body);

}  // namespace qleng
