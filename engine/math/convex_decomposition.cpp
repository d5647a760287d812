#include "math/convex_decomposition.h"

#include <algorithm>
#include <array>
#include <memory>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_progress.h"
#include "math/point_in_polygon.h"
#include "math/vec2_ops.h"

namespace qleng {

namespace {

// Polygons up to this size are decomposed without allocating.
constexpr int32_t fixed_vertices = 20;

constexpr int32_t no_triangulation = 10;

using triangle = std::array<int16_t, 3>;

// Per vertex one mark (clipped while ear clipping, then taken per triangle)
// and one piece entry; per triangle its three vertex indices.
struct workspace {
  triangle* triangles;
  int16_t* marks;
  int16_t* piece;
};

struct block_deleter {
  void operator()(void* block) const { free_block(block); }
};
using block_ptr = std::unique_ptr<void, block_deleter>;

class decomposition {
public:
  decomposition(vec2* points, int32_t n, workspace w) : p_(points), n_(n), w_(w) {}

  bool triangulate();
  int32_t build_pieces(void* context, convex_piece_fn piece);

private:
  int32_t next_unclipped(int32_t i) const;
  bool is_ear(int32_t a, int32_t b, int32_t d) const;
  bool try_add_triangle(const triangle& t);
  bool turns_left_at(int32_t i) const;
  int32_t mark_inner_edges();

  vec2* p_;
  int32_t n_;
  workspace w_;
  int32_t count_ = 0;        // triangles found
  int32_t piece_length_ = 0;
};

int32_t decomposition::next_unclipped(int32_t i) const {
  do {
    i = (i + 1) % n_;
  } while (w_.marks[i] != 0);
  return i;
}

// A strict left turn at b with no other vertex inside or on the triangle.
bool decomposition::is_ear(int32_t a, int32_t b, int32_t d) const {
  vec2 ab, bd;
  vec2_sub(p_[b], p_[a], ab);
  vec2_sub(p_[d], p_[b], bd);
  if (!(vec2_cross(ab, bd) > 0.0)) return false;
  if (n_ < 4) return true;
  const vec2 corners[3] = {p_[a], p_[b], p_[d]};
  const auto corner = [&](int32_t i) { return corners[i]; };
  for (int32_t i = (d + 1) % n_; i != a; i = (i + 1) % n_) {
    if (point_in_polygon(p_[i], 3, corner)) return false;
  }
  return true;
}

bool decomposition::triangulate() {
  std::fill_n(w_.marks, n_, int16_t{0});
  count_ = 0;
  const int32_t target = n_ - 2;
  if (target <= 0) return true;
  int32_t z = 0;
  int32_t last_ear = 0;
  int32_t last_count = 0;
  for (;;) {
    const int32_t a = next_unclipped(z);
    const int32_t b = next_unclipped(a);
    const int32_t d = next_unclipped(b);
    z = a;
    if (is_ear(a, b, d)) {
      w_.marks[b] = 1;
      w_.triangles[count_++] = {static_cast<int16_t>(a), static_cast<int16_t>(b),
                                static_cast<int16_t>(d)};
      last_ear = a;
    }
    report_fraction(0.0);
    // Round the polygon once since the last ear without finding another.
    if (a == last_ear && count_ == last_count) return false;
    last_count = count_;
    if (count_ == target) return true;
  }
}

// The turn at piece entry i (cyclically) is not a right turn.
bool decomposition::turns_left_at(int32_t i) const {
  const int32_t len = piece_length_;
  const vec2& s0 = p_[w_.piece[(i - 1 + len) % len]];
  const vec2& s1 = p_[w_.piece[i % len]];
  const vec2& s2 = p_[w_.piece[(i + 1) % len]];
  vec2 u, v;
  vec2_sub(s1, s0, u);
  vec2_sub(s2, s1, v);
  return vec2_cross(u, v) >= 0.0;
}

// Joins a triangle that shares exactly two vertices with the piece, when the
// piece stays convex. The piece was convex before, so only the turns at the
// new vertex and its two neighbours can change.
bool decomposition::try_add_triangle(const triangle& t) {
  int16_t* const begin = w_.piece;
  int16_t* const end = w_.piece + piece_length_;
  int shared = 0;
  int16_t third = 0;
  for (int16_t v : t) {
    if (std::binary_search(begin, end, v)) {
      ++shared;
    } else {
      third = v;
    }
  }
  if (shared != 2) return false;

  int16_t* const at = std::lower_bound(begin, end, third);
  const int32_t k = static_cast<int32_t>(at - begin);
  std::copy_backward(at, end, end + 1);
  *at = third;
  ++piece_length_;
  if (turns_left_at(k - 1 + piece_length_) && turns_left_at(k) && turns_left_at(k + 1)) {
    return true;
  }
  std::copy(at + 1, end + 1, at);
  --piece_length_;
  return false;
}

// Complements each entry whose edge to the next entry is not a polygon edge.
int32_t decomposition::mark_inner_edges() {
  const int16_t first = w_.piece[0];
  for (int32_t i = 0; i < piece_length_; ++i) {
    const int16_t next = i + 1 < piece_length_ ? w_.piece[i + 1] : first;
    if (next != (w_.piece[i] + 1) % n_) w_.piece[i] = static_cast<int16_t>(-w_.piece[i] - 1);
  }
  return piece_length_;
}

int32_t decomposition::build_pieces(void* context, convex_piece_fn piece) {
  int16_t* const taken = w_.marks;
  std::fill_n(taken, count_, int16_t{0});
  for (int32_t start = 0; start < count_; ++start) {
    if (taken[start] != 0) continue;
    triangle t = w_.triangles[start];
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    std::copy(t.begin(), t.end(), w_.piece);
    piece_length_ = 3;
    taken[start] = 1;
    // Every join restarts the pass, until a whole pass joins nothing.
    for (int32_t i = start + 1; i < count_; ++i) {
      if (taken[i] != 0) continue;
      report_fraction(0.0);
      if (try_add_triangle(w_.triangles[i])) {
        taken[i] = 1;
        i = start;
      }
    }
    const int32_t result = piece(context, mark_inner_edges(), w_.piece);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace

int32_t convex_decomposition(vec2* points, int32_t n, int32_t& reversed, void* context,
                             convex_piece_fn piece) {
  reversed = 0;
  std::array<triangle, fixed_vertices> fixed_triangles;
  std::array<int16_t, fixed_vertices> fixed_marks;
  std::array<int16_t, fixed_vertices> fixed_piece;
  workspace w{fixed_triangles.data(), fixed_marks.data(), fixed_piece.data()};

  block_ptr marks_and_triangles, piece_list;
  if (n > fixed_vertices) {
    const size_t count = static_cast<size_t>(n);
    const bool allocated = guarded(
        [&] {
          marks_and_triangles.reset(alloc_block(count * 8));
          piece_list.reset(alloc_block(count * 2));
          return true;
        },
        [] { return false; });
    if (!allocated) return code_not_simple;
    // n - 2 triangles of three indices, then n marks: 8n - 12 bytes.
    w.triangles = static_cast<triangle*>(marks_and_triangles.get());
    w.marks = reinterpret_cast<int16_t*>(w.triangles + (n - 2));
    w.piece = static_cast<int16_t*>(piece_list.get());
  }

  decomposition d(points, n, w);
  if (!d.triangulate()) {
    std::reverse(points, points + n);
    reversed = 1;
    if (!d.triangulate()) return no_triangulation;
  }
  return d.build_pieces(context, piece);
}

}  // namespace qleng
