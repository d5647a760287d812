// The narrow phase between two convex polygon shapes: a separating-edge test
// over runs of vertices, the crossing edges, the reference edge along which
// the other shape reaches in least, and the two deepest contact points.
// Everything lives in the collision state's workspace (two rectangles' search
// holds its few entries itself), and the shapes' world vertices are read once
// into its corner list.
#pragma once

#include <cstdint>

#include "base/handle_list.h"
#include "base/scratch_block.h"
#include "math/engine_vector.h"

namespace qleng {

class shape_holder;

struct search_point {
  int32_t index;  // -1 a crossing point, else the incident shape's vertex
  vec2 point;
  double depth;
};

struct search_result {
  int32_t reference;  // the reference shape, 0 or 1
  int32_t edge;       // its reference edge
  int32_t count;      // contact points, deepest first
  search_point points[2];
};

// The search of two shapes of any vertex counts, or (rectangles) of two
// rectangles, whose counts and kinds are known when it is compiled.
template <bool rectangles>
class pair_search_of {
 public:
  // Binds the two shapes, reserving the workspace for the larger vertex count
  // and copying the shapes' vertices into corners (a list of vec2), but for a
  // rectangle's, read where its body keeps them; two rectangles' search takes
  // neither.
  pair_search_of(scratch_block& workspace, handle_list& corners, shape_holder* s0,
                 shape_holder* s1, double small_tolerance);
  // False when the shapes do not touch.
  bool run(search_result& out);
  // Whether the run posted the warning of a shape inside the other.
  bool warned() const { return warned_; }

 private:
  static constexpr uint16_t none = 0xFFFF;

  uint16_t* first(int32_t k) const { return array(0 + k); }
  uint16_t* last(int32_t k) const { return array(2 + k); }
  uint16_t* cross1(int32_t k) const { return array(4 + k); }
  uint16_t* cross2(int32_t k) const { return array(6 + k); }
  uint16_t* inside(int32_t k) const { return array(8 + k); }
  uint16_t* array(int i) const {
    if constexpr (rectangles) return held_[i];
    else return reinterpret_cast<uint16_t*>(workspace_.array(i));
  }

  vec2 vertex(int32_t k, int32_t j) const { return corners_[k][j]; }
  void edge(int32_t k, int32_t i, vec2& a, vec2& b) const;
  int32_t count(int32_t k) const { return rectangles ? 4 : n_[k]; }
  bool whole_body(int32_t k) const { return rectangles || whole_body_[k]; }
  bool has_inner(int32_t k) const { return !rectangles && has_inner_[k]; }
  bool full(int32_t k, int32_t i) const { return first(k)[i] == count(1 - k); }
  bool inner(int32_t k, int32_t i) const;
  vec2 centroid(int32_t k) const;

  bool inner_runs(int32_t k);
  void inside_marks(int32_t k);
  void crossings();
  bool reference_edge(int32_t& k, int32_t& e);
  double edge_depth(int32_t k1, int32_t e) const;
  double least_depth_edge(int32_t k, int32_t e0, int32_t& e) const;
  void recheck_outside(int32_t k, int32_t e);
  void contact_points(int32_t k, int32_t e, search_result& out) const;

  scratch_block& workspace_;
  shape_holder* shape_[2];
  int32_t n_[2] = {0, 0};
  const vec2* corners_[2];
  bool whole_body_[2] = {false, false};  // the shape is its body's whole polygon (a rectangle's)
  bool has_inner_[2] = {false, false};   // the shape can have inner edges (a piece's)
  uint16_t single_[2] = {none, none};
  bool warned_ = false;
  double small_tolerance_;
  // Two rectangles' arrays, held by the search itself: the compiler sees
  // them apart from every other store, so the unrolled loops keep fewer
  // entries in memory.
  mutable uint16_t held_[rectangles ? scratch_block::array_count : 1][4];
};

using pair_search = pair_search_of<false>;
using rectangle_search = pair_search_of<true>;

}  // namespace qleng
