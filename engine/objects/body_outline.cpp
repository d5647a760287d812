/*
 * Builds a polygon-like body's exact outline as a chain of cubic curve segments and places it in
 * the world. set_curved solves a cyclic linear system for the control points of a closed uniform
 * cubic B-spline through the vertices, then turns each span into one Bezier segment; set_polygon
 * makes straight segments instead. Both go through resize, which releases and reallocates every
 * array from vertex_count, knot_count and segment_count. project_midpoint re-places each segment
 * with the stored placement and intersects it with a straight cubic along the contact normal, so
 * set_frame must run before a projection.
 */
#include "objects/body_outline.h"

#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/type_codes.h"
#include "math/lu_decompose.h"
#include "math/row_pointer_matrix.h"
#include "objects/body_base.h"

namespace qleng {

namespace {

vec2 operator+(const vec2& a, const vec2& b) { return {a.x + b.x, a.y + b.y}; }
vec2 operator-(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
vec2 operator*(double s, const vec2& v) { return {s * v.x, s * v.y}; }

// The fit's coefficients as the outline has always used them (not exactly
// 2/3 and 1/6): the curve passes through the vertices to about 1e-14.
constexpr double fit_diagonal = 0.66666666666667;
constexpr double fit_neighbour = 0.16666666666667;

// Frees the row matrix when fit_control_points returns, whatever path it leaves by.
struct matrix_owner {
  double** rows = nullptr;
  ~matrix_owner() { matrix_free(rows); }
};

// Frees one vector block on scope exit, like matrix_owner.
struct block_owner {
  void* block = nullptr;
  ~block_owner() { free_block(block); }
};

// Solves the cyclic system of the uniform cubic B-spline through the k
// vertices for its control points, one coordinate at a time.
void fit_control_points(const vec2* vertices, int32_t k, vec2* control) {
  matrix_owner a;
  block_owner pivots_block, scale_block, rhs_block, first_block;
  void* handle = nullptr;
  a.rows = matrix_of_doubles(handle, k, k);
  int32_t* pivots = vector_of_longs(pivots_block.block, k);
  int32_t* first_column = vector_of_longs(first_block.block, k);
  double* scale = vector_of_doubles(scale_block.block, k);
  double* rhs = vector_of_doubles(rhs_block.block, k);
  // The matrix is zeroed and rebuilt on each pass because lu_decompose writes its factors into
  // a.rows, and lu_solve leaves the solution in rhs.
  for (int coordinate = 0; coordinate < 2; ++coordinate) {
    zero_matrix(a.rows, k, k);
    for (int32_t i = 0; i < k; ++i) {
      // Summed, so that for k = 1 and k = 2 the places that coincide carry
      // every neighbour's weight and the curve still meets its vertices.
      a.rows[i][i] += fit_diagonal;
      // Neighbour columns wrap round: for k = 5, row 0 gets weights in columns 4 and 1; for k = 1
      // all three weights land on a[0][0], giving about 1, so the control point equals the vertex.
      a.rows[i][(i + k - 1) % k] += fit_neighbour;
      a.rows[i][(i + 1) % k] += fit_neighbour;
      rhs[i] = coordinate == 0 ? vertices[i].x : vertices[i].y;
    }
    lu_decompose(a.rows, k, pivots, scale, first_column);
    lu_solve(a.rows, k, pivots, rhs);
    // The ternary selects which coordinate of control[i] receives the solved value.
    for (int32_t i = 0; i < k; ++i) (coordinate == 0 ? control[i].x : control[i].y) = rhs[i];
  }
}

// Writes through the segment's existing point objects, so they must have been created by
// new_points first.
void set_segment_points(curve_segment& s, const vec2* points) {
  for (int i = 0; i < 4; ++i) {
    s.p[i]->x = points[i].x;
    s.p[i]->y = points[i].y;
  }
}

}  // namespace

body_outline::body_outline() = default;

body_outline::~body_outline() { release(); }

// Does nothing unless the outline is released, so a second call keeps the current arrays; release
// is passed to guarded_pass_on as the failure handler.
void body_outline::allocate() {
  if (released == 0) return;
  guarded_pass_on(
      [&] {
        auto n = static_cast<std::size_t>(vertex_count);
        auto segments = static_cast<std::size_t>(segment_count);
        vertices.assign(n, {0, 0});
        control_points.assign(n, {0, 0});
        world_vertices.assign(n, {0, 0});
        knots.assign(static_cast<std::size_t>(knot_count), 0);
        // 3n + 1 points hold n spans sharing their end points; set_curved with n = k + 1 writes
        // indices 0 to 3k.
        bezier_points.assign(3 * n + 1, {0, 0});
        local_segments = std::make_unique<curve_segment[]>(segments);
        world_segments = std::make_unique<curve_segment[]>(segments);
        // Each segment gets fresh points so set_segment_points and transform_from can write
        // through p[i].
        for (std::size_t i = 0; i < segments; ++i) {
          local_segments[i].new_points();
          world_segments[i].new_points();
        }
      },
      [&] { release(); });
  released = 0;
}

// Empties every array and both segment lists and sets released, so the next allocate rebuilds; the
// destructor and resize both rely on this.
void body_outline::release() {
  vertices = {};
  control_points = {};
  world_vertices = {};
  knots = {};
  bezier_points = {};
  local_segments.reset();
  world_segments.reset();
  released = 1;
}

// Order-4 sizing: n vertices, n + 4 knots, n - 1 segments; set_curved and set_polygon pass k + 1,
// giving k segments.
void body_outline::resize(int32_t n) {
  release();
  order = 4;
  vertex_count = n;
  knot_count = n + 4;
  segment_count = n - 1;
  allocate();
}

// vertices gets the k input points plus v[0] again to close the loop; knots are 1 to k + 5.
void body_outline::set_curved(vec2* v, int32_t k) {
  resize(k + 1);
  for (int32_t i = 0; i < knot_count; ++i) knots[i] = i + 1;
  for (int32_t i = 0; i < k; ++i) vertices[i] = v[i];
  vertices[k] = v[0];
  fit_control_points(v, k, control_points.data());
  control_points[k] = control_points[0];
  // The double modulus keeps negative indices in range: for k = 4, i = -1 gives ((-1 % 4) + 4) % 4
  // = 3.
  auto c = [&](int32_t i) { return control_points[((i % k) + k) % k]; };
  // e(i) lies a third of the way from c(i) towards c(i-1), f(i) a third towards c(i+1); their
  // midpoint junction(i) is (c(i-1) + 4c(i) + c(i+1))/6, the curve point at knot i, which the fit
  // made equal to vertex i.
  auto e = [&](int32_t i) { return (1.0 / 3) * (c(i - 1) + 2 * c(i)); };
  auto f = [&](int32_t i) { return (1.0 / 3) * (2 * c(i) + c(i + 1)); };
  auto junction = [&](int32_t i) { return 0.5 * (e(i) + f(i)); };
  // Segment j runs from junction(j+1) to junction(j+2), that is from vertex (j+1) mod k to vertex
  // (j+2) mod k, so the last segment (j = k - 1) runs from vertex 0 to vertex 1 and the chain
  // closes.
  for (int32_t j = 0; j < k; ++j) {
    bezier_points[3 * j] = junction(j + 1);
    bezier_points[3 * j + 1] = f(j + 1);
    bezier_points[3 * j + 2] = e(j + 2);
    bezier_points[3 * j + 3] = junction(j + 2);
    set_segment_points(local_segments[j], &bezier_points[3 * j]);
  }
  for (int32_t i = 0; i < k; ++i) v[i] = control_points[i];
}

// Segment i joins v[i] to v[(i+1) % k], so segment k - 1 returns to v[0]; vertices keeps the zeros
// allocate wrote.
void body_outline::set_polygon(const vec2* v, int32_t k) {
  resize(k + 1);
  for (int32_t i = 0; i < k; ++i) local_segments[i].make_line(v[i], v[(i + 1) % k]);
}

// Covers vertex_count entries, the repeated first vertex included.
void body_outline::place_vertices(const frame& f) {
  for (int32_t i = 0; i < vertex_count; ++i) frame_apply(world_vertices[i], f, vertices[i]);
}

void body_outline::place_segments(const frame& f) {
  for (int32_t i = 0; i < segment_count; ++i) {
    world_segments[i].transform_from(f, local_segments[i]);
  }
}

void body_outline::set_frame(const frame& f) { placement = f; }

// projection starts at the midpoint so every early return leaves it there.
double body_outline::project_midpoint(int32_t i, int32_t j, bool curved) {
  const vec2 m{contact.mid[0], contact.mid[1]};
  projection = m;
  if (!curved && i == j) return 0;
  vec2 d{contact.q[0] - contact.p[0], contact.q[1] - contact.p[1]};
  double length = vec2_length(d);
  // A contact segment of no length has no normal to project along.
  if (length == 0) return 0;
  // The contact direction turned a quarter turn counter-clockwise, scaled to unit length.
  vec2 normal{-d.y / length, d.x / length};
  curve_segment line;
  line.new_points();
  // Evenly spaced control points make a straight cubic from 3 units behind the midpoint to 6 ahead
  // along the normal, so only cuts within that stretch count.
  const vec2 line_points[4] = {m - 3 * normal, m, m + 3 * normal, m + 6 * normal};
  set_segment_points(line, line_points);
  // Any found cut is nearer than this start value, replacing it with the least distance seen.
  double best = 999999;
  bool found = false;
  for (int32_t s = 0; s < segment_count; ++s) {
    // World segments are recomputed from placement here, so the stored frame must be current.
    world_segments[s].transform_from(placement, local_segments[s]);
    segment_cuts cuts;
    cut_pair(world_segments[s], line, cuts);
    for (int32_t k = 0; k < cuts.hits.count; ++k) {
      // The hit is taken as the last control point of the k-th piece cut from the outline segment.
      vec2 hit = cuts.a[k].point(3);
      double distance = vec2_length(hit - m);
      if (distance < best) {
        best = distance;
        projection = hit;
        found = true;
      }
    }
  }
  // A normal that meets no segment leaves the midpoint as its own projection.
  return found ? best : 0;
}

// Both projections are measured from this outline's contact midpoint, each divided by its own
// scale; a positive dot product gives 1. Example: u = (1, 0), w = (2, 1) gives 2, so 1.
int16_t body_outline::projections_agree(const body_outline& other, double scale_a,
                                        double scale_b) const {
  const vec2 m{contact.mid[0], contact.mid[1]};
  vec2 u = (1 / scale_a) * (projection - m);
  vec2 w = (1 / scale_b) * (other.projection - m);
  return u.x * w.x + u.y * w.y > 0 ? 1 : 0;
}

std::unique_ptr<body_outline> build_body_outline(vec2* vertices, int32_t k, bool curved,
                                                 bool world_has_curved,
                                                 const world_settings& settings) {
  // No outline for fewer than one vertex, or for a straight-edged body in a world without curved
  // bodies.
  if (k < 1 || (!curved && !world_has_curved)) return nullptr;
  std::unique_ptr<body_outline> outline;
  guarded_pass_on([&] { outline = std::make_unique<body_outline>(); }, [] {});
  if (curved) {
    outline->set_curved(vertices, k);
  } else {
    outline->set_polygon(vertices, k);
  }
  set_intersection_precision(settings);
  return outline;
}

// 1 only for a polygon or rectangle type code with a nonzero curved flag.
int16_t has_curved_outline(int32_t type_code, int16_t curved) {
  return (type_code == object_type::polygon_body || type_code == object_type::rect_body) &&
                 curved != 0
             ? 1
             : 0;
}

int16_t has_curved_outline(model_object& b) {
  const int32_t code = b.type_code();
  // The type is checked before the cast, so only polygon and rectangle objects are read as body.
  if (code != object_type::polygon_body && code != object_type::rect_body) return 0;
  return has_curved_outline(code, static_cast<body&>(b).curved);
}

}  // namespace qleng
