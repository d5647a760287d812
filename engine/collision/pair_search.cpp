#include "collision/pair_search.h"

#include "base/engine_codes.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "math/point_in_polygon.h"
#include "math/segment_intersection.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/shape_holder.h"

namespace qleng {

namespace {

// i taken into 0..n-1 from the one turn either side that the search's
// index sums reach (-n to 2n - 1), without a division.
int32_t wrap(int32_t i, int32_t n) { return i < 0 ? i + n : i >= n ? i - n : i; }

vec2 unit_along(const vec2& a, const vec2& b) {
  vec2 u;
  vec2_sub(b, a, u);
  vec2_normalize(u);
  return u;
}

double depth_of(const vec2& u, const vec2& a, const vec2& p) {
  vec2 d;
  vec2_sub(p, a, d);
  return vec2_cross(u, d);
}

void mark_cross(uint16_t& c1, uint16_t& c2, uint16_t value) {
  if (c1 == 0xFFFF) c1 = value;
  else c2 = value;
}

// Keeps the two deepest candidates, the deepest first.
void insert_point(search_point slots[2], int32_t index, const vec2& p, double depth) {
  if (!(depth > slots[1].depth)) return;
  if (depth > slots[0].depth) {
    slots[1] = slots[0];
    slots[0] = {index, p, depth};
  } else {
    slots[1] = {index, p, depth};
  }
}

// The cyclic run of another shape's vertices on an edge's inner side, as one
// scan over the vertices in order finds it: the first inside vertex starts
// the run and the last of its stretch ends it; a later stretch (which goes
// on across the end into the first) moves the start to its first vertex. A
// run of every vertex starts at the count; none inside leaves both at none.
struct inside_scan {
  static constexpr int32_t none = 0xFFFF;
  int32_t first = none, last = none;
  int state = 0;
  constexpr void take(bool in, int32_t j) {
    if (in && state == 0) {
      first = last = j;
      state = 1;
    } else if (in && state == 1) {
      last = j;
    } else if (!in && state == 1) {
      state = 2;
    } else if (in && state == 2) {
      first = j;
      state = 3;
    }
  }
  constexpr void finish(int32_t n) {
    if (first == 0 && last == n - 1) first = n;
  }
};

// The scans of a rectangle's four corners, by the mask of those inside
// (corner j at bit j).
struct four_corner_runs {
  inside_scan of[16];
  constexpr four_corner_runs() : of{} {
    for (int32_t mask = 0; mask < 16; ++mask) {
      inside_scan scan;
      for (int32_t j = 0; j < 4; ++j) scan.take(((mask >> j) & 1) != 0, j);
      scan.finish(4);
      of[mask] = scan;
    }
  }
};
constexpr four_corner_runs corner_runs;

}  // namespace

template <bool rectangles>
pair_search_of<rectangles>::pair_search_of(scratch_block& workspace, handle_list& corners,
                                           shape_holder* s0, shape_holder* s1,
                                           double small_tolerance)
    : workspace_(workspace), shape_{s0, s1}, small_tolerance_(small_tolerance) {
  // A rectangle's one shape is its body's polygon, corner for corner, whose
  // world corners are read where the body keeps them.
  auto placed = [&](int32_t k) { return static_cast<rect_body*>(shape_[k]->owner)->placed_corners(); };
  if constexpr (rectangles) {
    corners_[0] = placed(0);
    corners_[1] = placed(1);
    return;
  }
  n_[0] = s0->vertex_count();
  n_[1] = s1->vertex_count();
  workspace_.reserve(n_[0] > n_[1] ? n_[0] : n_[1]);
  // Only grown: a smaller request would shrink the list's block.
  if (corners.capacity() < n_[0] + n_[1]) corners.reserve(n_[0] + n_[1]);
  // Only the list's block is read: the corners are written into it directly.
  auto* at = static_cast<vec2*>(corners.data());
  for (int32_t k = 0; k < 2; ++k) {
    const int32_t type = shape_[k]->type_code();
    whole_body_[k] = type == object_type::rect_shape;
    has_inner_[k] = type == object_type::piece_shape;
    if (whole_body_[k]) {
      corners_[k] = placed(k);
      continue;
    }
    corners_[k] = at;
    for (int32_t j = 0; j < n_[k]; ++j) *at++ = shape_[k]->vertex(j);
  }
}

template <bool rectangles>
void pair_search_of<rectangles>::edge(int32_t k, int32_t i, vec2& a, vec2& b) const {
  a = vertex(k, i);
  b = vertex(k, i + 1 < count(k) ? i + 1 : 0);
}

template <bool rectangles>
bool pair_search_of<rectangles>::inner(int32_t k, int32_t i) const {
  return has_inner(k) && i != none && shape_[k]->inner_edge(i);
}

template <bool rectangles>
vec2 pair_search_of<rectangles>::centroid(int32_t k) const {
  if (shape_[k]->type_code() == object_type::piece_shape)
    return static_cast<piece_shape*>(shape_[k])->centroid();
  vec2 sum{0, 0};
  for (int32_t j = 0; j < count(k); ++j) vec2_add(sum, vertex(k, j), sum);
  vec2_scale(sum, 1.0 / count(k), sum);
  return sum;
}

// For every edge of shape k, the cyclic run of the other shape's vertices on
// its inner (left) side. An edge with no vertex inside separates the shapes:
// answers false at the first such edge.
template <bool rectangles>
bool pair_search_of<rectangles>::inner_runs(int32_t k) {
  const int32_t o = 1 - k;
  const int32_t n = count(o);
  // A rectangle's box is its body's, which the pair pass has brought up to date.
  if constexpr (!rectangles) shape_[o]->bounding_box();
  int32_t open_edges = 0, open_edge = none;
  const int32_t edges = count(k);
#pragma GCC unroll 4
  for (int32_t i = 0; i < edges; ++i) {
    vec2 a, b;
    edge(k, i, a, b);
    const edge_side side(a, b);
    inside_scan scan;
    if constexpr (rectangles) {
      // A rectangle's four corners: the scan of their mask, worked out once.
      int32_t mask = 0;
#pragma GCC unroll 4
      for (int32_t j = 0; j < 4; ++j) mask |= (side.left_of(vertex(o, j)) != 0 ? 1 : 0) << j;
      scan = corner_runs.of[mask];
    } else {
      for (int32_t j = 0; j < n; ++j) scan.take(side.left_of(vertex(o, j)) != 0, j);
      scan.finish(n);
    }
    const int32_t f = scan.first, l = scan.last;
    first(k)[i] = static_cast<uint16_t>(f);
    last(k)[i] = static_cast<uint16_t>(l);
    if (f == none) return false;
    if (!full(k, i)) {
      ++open_edges;
      open_edge = i;
    }
  }
  single_[k] = open_edges == 1 ? static_cast<uint16_t>(open_edge) : none;
  return true;
}

// Marks the other shape's vertices that lie inside every edge of shape k.
template <bool rectangles>
void pair_search_of<rectangles>::inside_marks(int32_t k) {
  const int32_t o = 1 - k;
  const int32_t n = count(o);
#pragma GCC unroll 4
  for (int32_t j = 0; j < n; ++j) inside(o)[j] = 1;
  bool all_full = true;
  for (int32_t i = 0; i < count(k); ++i) {
    if (full(k, i)) continue;
    all_full = false;
    for (int32_t j = wrap(last(k)[i] + 1, n); j != first(k)[i]; j = wrap(j + 1, n)) {
      inside(o)[j] = 0;
    }
  }
  if (all_full) {
    post_warning(code_shape_inside, shape_[k]->owner->id, shape_[o]->owner->id);
    warned_ = true;
  }
}

template <bool rectangles>
void pair_search_of<rectangles>::crossings() {
  int32_t a_shape;
  if (single_[0] != none) a_shape = 0;
  else if (single_[1] != none) a_shape = 1;
  else a_shape = count(0) < count(1) ? 0 : 1;
  const int32_t b_shape = 1 - a_shape;
  const int32_t na = count(a_shape), nb = count(b_shape);
  for (int32_t k = 0; k < 2; ++k) {
    for (int32_t i = 0; i < count(k); ++i) cross1(k)[i] = cross2(k)[i] = none;
  }
  if (single_[a_shape] != none) {
    const uint16_t s = single_[a_shape];
    const int32_t entering = wrap(first(a_shape)[s] + nb - 1, nb);
    cross1(a_shape)[s] = static_cast<uint16_t>(entering);
    cross2(a_shape)[s] = last(a_shape)[s];
    cross1(b_shape)[entering] = s;
    cross1(b_shape)[wrap(first(a_shape)[s], nb)] = s;
    return;
  }
  for (int32_t i = 0; i < na; ++i) {
    if (full(a_shape, i)) continue;
    const int32_t candidates[2] = {wrap(first(a_shape)[i] + nb - 1, nb), last(a_shape)[i]};
    for (int32_t j : candidates) {
      if (full(b_shape, j)) continue;
      if (i == wrap(first(b_shape)[j] + na - 1, na) || i == last(b_shape)[j]) {
        mark_cross(cross1(a_shape)[i], cross2(a_shape)[i], static_cast<uint16_t>(j));
        mark_cross(cross1(b_shape)[j], cross2(b_shape)[j], static_cast<uint16_t>(i));
      }
    }
  }
}

// How far shape 1 - k1 reaches into shape k1 across the line of edge e.
template <bool rectangles>
double pair_search_of<rectangles>::edge_depth(int32_t k1, int32_t e) const {
  const int32_t k2 = 1 - k1;
  const int32_t n = count(k2);
  vec2 a, b;
  edge(k1, e, a, b);
  const vec2 u = unit_along(a, b);
  double deepest = -1e200;
#pragma GCC unroll 4
  for (int32_t j = 0; j < n; ++j) {
    const bool counted =
        inside(k2)[j] || cross1(k2)[j] != none || cross1(k2)[wrap(j - 1, n)] != none;
    if (counted) deepest = max_double(deepest, depth_of(u, a, vertex(k2, j)));
  }
  return deepest;
}

template <bool rectangles>
double pair_search_of<rectangles>::least_depth_edge(int32_t k, int32_t e0, int32_t& e) const {
  const int32_t n = count(k);
  double best = edge_depth(k, e0);
  e = e0;
  // Measures edge i; false when it is deeper than the best so far.
  auto step = [&](int32_t i) {
    if (inner(k, i) || full(k, i)) return true;
    const double d = edge_depth(k, i);
    if (d > best) return false;
    e = i;
    best = d;
    return true;
  };
  int32_t stopped = -1;
  for (int32_t s = 1; s < n; ++s) {
    const int32_t i = wrap(e0 + s, n);
    if (!step(i)) {
      stopped = i;
      break;
    }
  }
  if (stopped >= 0) {
    for (int32_t i = wrap(e0 - 1, n); i != stopped; i = wrap(i - 1, n)) {
      if (!step(i)) break;
    }
  }
  return best;
}

template <bool rectangles>
bool pair_search_of<rectangles>::reference_edge(int32_t& chosen, int32_t& e) {
  double depth[2];
  int32_t edge_of[2];
  bool all[2], inner_cross[2];
  for (int32_t k = 0; k < 2; ++k) {
    int32_t start = -1;
    for (int32_t i = 0; i < count(k) && start < 0; ++i) {
      if (cross1(k)[i] != none && !inner(k, i)) start = i;
    }
    if (start < 0) return false;
    depth[k] = least_depth_edge(k, start, edge_of[k]);
    all[k] = full(k, edge_of[k]);
    inner_cross[k] = inner(1 - k, cross1(k)[edge_of[k]]) || inner(1 - k, cross2(k)[edge_of[k]]);
  }
  if (all[0] && all[1]) return false;
  if (all[0] || all[1]) {
    chosen = all[0] ? 1 : 0;
  } else if (!inner_cross[0] && !inner_cross[1]) {
    chosen = depth[0] < depth[1] ? 0 : 1;
  } else {
    double cross[2];
    for (int32_t k = 0; k < 2; ++k) {
      vec2 a, b, ab, ag;
      edge(k, edge_of[k], a, b);
      vec2_sub(b, a, ab);
      vec2_sub(centroid(1 - k), a, ag);
      cross[k] = vec2_cross(ab, ag);
    }
    chosen = cross[0] < cross[1] ? 0 : 1;
    if (inner_cross[0] != inner_cross[1]) {
      const int32_t s = inner_cross[0] ? 1 : 0;
      if (depth[s] < depth[1 - s] + small_tolerance_ && cross[s] < 0) chosen = s;
    }
  }
  e = edge_of[chosen];
  return true;
}

// Incident vertices outside the reference edge's run that still lie inside
// the reference body as a whole are marked too.
template <bool rectangles>
void pair_search_of<rectangles>::recheck_outside(int32_t k, int32_t e) {
  const int32_t o = 1 - k;
  if (full(k, e)) return;
  auto* reference_body = static_cast<body*>(shape_[k]->owner);
  auto in_body = [&](const vec2& p) {
    if (!whole_body(k)) return reference_body->contains(p);
    // Strictly outside the corners' box every edge's part of the crossing
    // count is decided by comparisons alone and the count is even: the full
    // test answers outside.
    const double* box = shape_[k]->bounding_box();
    if (p.x < box[box_min_x] || p.x > box[box_max_x] || p.y < box[box_min_y] || p.y > box[box_max_y])
      return false;
    return point_in_polygon(p, count(k), [&](int32_t i) { return vertex(k, i); }) != 0;
  };
  for (int32_t j = wrap(last(k)[e] + 1, count(o)); j != first(k)[e]; j = wrap(j + 1, count(o))) {
    if (!inside(o)[j] && in_body(vertex(o, j))) inside(o)[j] = 1;
  }
}

template <bool rectangles>
void pair_search_of<rectangles>::contact_points(int32_t k, int32_t e, search_result& out) const {
  const int32_t o = 1 - k;
  const int32_t n = count(o);
  vec2 a, b;
  edge(k, e, a, b);
  const vec2 u = unit_along(a, b);
  search_point* slots = out.points;
  slots[0] = slots[1] = {-2, {0, 0}, -1e200};
#pragma GCC unroll 4
  for (int32_t j = 0; j < n; ++j) {
    for (uint16_t f : {cross1(o)[j], cross2(o)[j]}) {
      if (f == none || f == e || inner(k, f)) continue;
      vec2 p0, p1, q0, q1, x;
      edge(o, j, p0, p1);
      edge(k, f, q0, q1);
      const int meeting = segment_intersection({p0, p1}, {q0, q1}, x);
      if (meeting == segments_apart || meeting == meet_at_p0 || meeting == meet_at_p1) continue;
      insert_point(slots, -1, x, depth_of(u, a, x));
    }
  }
#pragma GCC unroll 4
  for (int32_t j = 0; j < n; ++j) {
    if (inside(o)[j]) {
      const vec2 p = vertex(o, j);
      insert_point(slots, j, p, depth_of(u, a, p));
    }
  }
  out.count = (slots[0].index != -2) + (slots[1].index != -2);
}

template <bool rectangles>
bool pair_search_of<rectangles>::run(search_result& out) {
  if (!inner_runs(0) || !inner_runs(1)) return false;
  inside_marks(0);
  inside_marks(1);
  crossings();
  int32_t k, e;
  if (!reference_edge(k, e)) return false;
  recheck_outside(k, e);
  out.reference = k;
  out.edge = e;
  contact_points(k, e, out);
  return true;
}

template class pair_search_of<false>;
template class pair_search_of<true>;

}  // namespace qleng
