/*
 * Gives bodies their collision shapes: shape_holder runs the shared polygon routines (bounding
 * box, containment, nearest edge) through the virtual vertex_count and vertex, which piece_shape,
 * rect_shape and circle_shape override. A piece reads its world vertices from its owner body
 * through an index list, where negative entries flag inner edges. The bounding box is cached and
 * recomputed only when the owner's position stamp moves on. set_owner must run before bounding_box
 * or the owner accessors, since these dereference owner.
 */
#include "objects/shape_holder.h"

#include <cmath>

#include "base/engine_memory.h"
#include "base/type_codes.h"
#include "math/point_in_polygon.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/engine_registry.h"

namespace qleng {

namespace {

// Registered under piece_shape's type code so the registry can build pieces from that code.
model_object* make_piece_shape() { return new piece_shape(); }
object_maker_registration piece_shape_maker{object_type::piece_shape, &make_piece_shape,
                                            described_code};

}  // namespace

// Extremes start inverted, so the first box_extend sets all four sides to that point.
void box_clear(double b[4]) {
  b[box_max_x] = -1e200;
  b[box_min_x] = 1e200;
  b[box_max_y] = -1e200;
  b[box_min_y] = 1e200;
}

void box_extend(double b[4], const vec2& p) {
  b[box_max_x] = max_double(b[box_max_x], p.x);
  b[box_min_x] = min_double(b[box_min_x], p.x);
  b[box_max_y] = max_double(b[box_max_y], p.y);
  b[box_min_y] = min_double(b[box_min_y], p.y);
}

// Invalidating the stamp makes the next bounding_box recompute instead of returning a stale box.
void shape_holder::reset(int32_t code) {
  owner = nullptr;
  box_clear(cached_box);
  box_stamp.invalidate();
  model_object::reset(code);
}

void shape_holder::compute_box(double out[4]) { box_of_vertices(out); }

const double* shape_holder::bounding_box() {
  // owner must be set here, because its position_stamp is read on every call.
  if (!box_stamp.current(owner->position_stamp)) {
    compute_box(cached_box);
    box_stamp.mark(owner->position_stamp);
  }
  return cached_box;
}

void shape_holder::set_owner(body_base* body, int32_t, const int16_t*) { owner = body; }
bool shape_holder::contains(const vec2& p) { return polygon_contains(p); }
int32_t shape_holder::nearest_edge(const vec2& p) { return polygon_nearest_edge(p); }
// With zero vertices the base box stays cleared and polygon_nearest_edge answers 0.
int32_t shape_holder::vertex_count() { return 0; }
int32_t shape_holder::vertex_index(int32_t i) { return i; }
bool shape_holder::inner_edge(int32_t) { return false; }
vec2 shape_holder::vertex(int32_t) { return {0, 0}; }
const vec3& shape_holder::owner_pose() { return owner->pose(); }
double shape_holder::owner_radius() { return owner->radius; }

// When n is 0 the modulo is skipped to avoid dividing by zero. For n = 4 and i = 3, b is vertex 0.
void shape_holder::edge(int32_t i, vec2& a, vec2& b) {
  int32_t n = vertex_count();
  a = vertex(i);
  b = vertex(n > 0 ? (i + 1) % n : 0);
}

void shape_holder::box_of_vertices(double out[4]) {
  box_clear(out);
  for (int32_t i = 0; i < vertex_count(); ++i) box_extend(out, vertex(i));
}

bool shape_holder::polygon_contains(const vec2& p) {
  return point_in_polygon(p, vertex_count(), [this](int32_t i) { return vertex(i); }) != 0;
}

// Measures the distance to the infinite line through each edge, not to the segment. For the edge
// (0,0)-(2,0) and p = (5,3) it gives 3, even though p lies beyond the edge's end. Inner edges are
// skipped, and 0 is returned if none remain.
int32_t shape_holder::polygon_nearest_edge(const vec2& p) {
  double best = 1e200;
  int32_t nearest = 0;
  for (int32_t i = 0; i < vertex_count(); ++i) {
    if (inner_edge(i)) continue;
    vec2 a, b;
    edge(i, a, b);
    vec2 along{b.x - a.x, b.y - a.y};
    vec2_normalize(along);
    double distance = std::fabs(vec2_cross(along, vec2{p.x - a.x, p.y - a.y}));
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

// Convex piece.

piece_shape::~piece_shape() { free_indices(); }

int32_t piece_shape::type_code() const { return object_type::piece_shape; }

void piece_shape::free_indices() {
  free_block(indices);
  indices = nullptr;
  count = 0;
}

void piece_shape::reset(int32_t code) {
  free_indices();
  centroid_set = false;
  shape_holder::reset(code);
}

void piece_shape::drop_sub_objects() {
  free_indices();
  shape_holder::drop_sub_objects();
}

void piece_shape::compute_box(double out[4]) { box_of_vertices(out); }

// The old block is freed first. n is narrowed to int16_t, and the cached centroid is dropped
// because the vertices changed.
void piece_shape::set_owner(body_base* body, int32_t n, const int16_t* entries) {
  free_indices();
  owner = body;
  indices = static_cast<int16_t*>(alloc_elements(n, sizeof(int16_t), sizeof(int16_t)));
  for (int32_t i = 0; i < n; ++i) indices[i] = entries[i];
  count = static_cast<int16_t>(n);
  centroid_set = false;
}

bool piece_shape::contains(const vec2& p) { return polygon_contains(p); }
int32_t piece_shape::nearest_edge(const vec2& p) { return polygon_nearest_edge(p); }
int32_t piece_shape::vertex_count() { return count; }

// An entry of -k-1 stands for vertex k with an inner edge: -1 gives 0 and -3 gives 2.
int32_t piece_shape::vertex_index(int32_t i) {
  int16_t entry = indices[i];
  return entry < 0 ? -entry - 1 : entry;
}

bool piece_shape::inner_edge(int32_t i) { return indices[i] < 0; }

vec2 piece_shape::vertex(int32_t i) {
  return static_cast<body*>(owner)->world_vertex(vertex_index(i));
}

// The average of the vertices is stored once, as a fraction s along edge 0 plus an offset t across
// it. The centroid therefore follows the piece as it moves and turns. For a = (0,0), b = (2,0) and
// a third vertex (1,1), s = 0.5 and the result is (1,1).
vec2 piece_shape::centroid() {
  // Guards the division by the squared edge length ee, which would be zero with fewer than two
  // vertices.
  if (count < 2) return count == 1 ? vertex(0) : vec2{0, 0};
  vec2 a = vertex(0), b = vertex(1);
  vec2 e{b.x - a.x, b.y - a.y};
  if (!centroid_set) {
    vec2 c{0, 0};
    for (int32_t i = 0; i < count; ++i) {
      vec2 v = vertex(i);
      c = {c.x + v.x / count, c.y + v.y / count};
    }
    vec2 ac{c.x - a.x, c.y - a.y};
    double ee = vec2_dot(e, e);
    centroid_s = vec2_dot(ac, e) / ee;
    centroid_t = vec2_cross(e, ac) / ee;
    centroid_set = true;
  }
  return {a.x + centroid_s * e.x - centroid_t * e.y, a.y + centroid_s * e.y + centroid_t * e.x};
}

// Rectangle and circle.

int32_t rect_shape::type_code() const { return object_type::rect_shape; }
void rect_shape::compute_box(double out[4]) { box_of_vertices(out); }
// Rectangle and circle boxes come from the owner body, so cached_box and compute_box go unused.
const double* rect_shape::bounding_box() { return owner->bounding_box(); }
void rect_shape::set_owner(body_base* body, int32_t, const int16_t*) { owner = body; }
bool rect_shape::contains(const vec2& p) { return polygon_contains(p); }
int32_t rect_shape::nearest_edge(const vec2& p) { return polygon_nearest_edge(p); }
int32_t rect_shape::vertex_count() { return 4; }
int32_t rect_shape::vertex_index(int32_t i) { return i; }
vec2 rect_shape::vertex(int32_t i) { return static_cast<rect_body*>(owner)->world_corner(i); }

int32_t circle_shape::type_code() const { return object_type::circle_shape; }
void circle_shape::compute_box(double[4]) {}
const double* circle_shape::bounding_box() { return owner->bounding_box(); }
void circle_shape::set_owner(body_base* body, int32_t, const int16_t*) { owner = body; }

// Compares squared lengths, and a point exactly on the rim counts as inside.
bool circle_shape::contains(const vec2& p) {
  const vec3& c = owner->pose();
  vec2 d{p.x - c.x, p.y - c.y};
  return vec2_length2(d) <= owner->radius * owner->radius;
}

}  // namespace qleng
