// Curve segments of body outlines: cubic Bezier segments (straight lines too)
// and circle arcs, built on reference-counted control points that neighbouring
// pieces share. Two segments are intersected by recursive subdivision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "math/engine_vector.h"
#include "objects/world_settings.h"

namespace qleng {

// A point shared by the segments that hold it; freed when the last lets go.
struct control_point {
  double x;
  double y;
  int32_t references;

  static void* operator new(std::size_t bytes);
  static void operator delete(void* block);
};

enum segment_kind : int16_t { segment_cubic = 0, segment_arc = 1 };

class curve_segment;

struct segment_halves {
  std::unique_ptr<curve_segment> first;
  std::unique_ptr<curve_segment> second;
};

class curve_segment {
public:
  curve_segment() = default;
  virtual ~curve_segment();
  curve_segment(const curve_segment&) = delete;
  curve_segment& operator=(const curve_segment&) = delete;

  static void* operator new(std::size_t bytes);
  static void operator delete(void* block);

  // Two new segments of the same class that together cover this one.
  virtual segment_halves split_half() const;
  // Cuts the part [t_prev, t] of the uncut curve into piece and makes this
  // segment the rest [t, 1]; t_prev is the previous cut, 0 for the first.
  virtual void split_at(double t, curve_segment& piece, double t_prev);

  // A new segment of the same class sharing the four points.
  virtual std::unique_ptr<curve_segment> clone() const;
  // Shares source's four points and kind; keeps this segment's class.
  void copy_from(const curve_segment& source);

  // Four fresh points, each held once.
  void new_points();
  void release_points();

  vec2 point_at(double t) const;
  // The straight line from p to q as a cubic, on fresh points.
  void make_line(const vec2& p, const vec2& q);
  // Moves this segment's points to source's points mapped through f.
  void transform_from(const frame& f, const curve_segment& source);

  vec2 point(int i) const { return {p[i]->x, p[i]->y}; }

  control_point* p[4] = {nullptr, nullptr, nullptr, nullptr};  // P0 start .. P3 end
  int16_t kind = segment_cubic;

protected:
  // Holds q (one more reference) in place i, letting the old point go.
  void hold(int i, control_point* q);
};

// Point of the Bezier curve of degree n over n + 1 points at t.
vec2 bernstein_point(int32_t n, const vec2* points, double t);

// 1 when the boxes of the two segments' control points overlap (touching
// counts), else 0.
int32_t boxes_overlap(const curve_segment& a, const curve_segment& b);

// Precision of the intersection search, for the whole process.
inline constexpr int32_t intersection_depth_cap = 30;
extern int32_t intersection_depth_limit;
extern double intersection_tolerance;

// Sets the precision from the current world's settings (its variable step
// flag and its constraint tolerance); answers the new tolerance.
double set_intersection_precision(const world_settings& settings);

inline constexpr int32_t max_intersections = 9;

// Parameters of up to nine intersections on each segment, in the order the
// search found them; when fewer, the entry after the last holds -1.
struct intersection_result {
  double a[max_intersections];
  double b[max_intersections];
  int32_t count;
};

intersection_result intersect_segments(const curve_segment& a, const curve_segment& b);

// The pieces of both curves cut at their intersections: piece k of each ends
// at intersection k, and piece count holds the rest of the curve.
struct segment_cuts {
  curve_segment a[max_intersections + 1];
  curve_segment b[max_intersections + 1];
  intersection_result hits;
};

// Cuts a and b themselves at their intersections into cuts.
void cut_at_intersections(curve_segment& a, curve_segment& b, segment_cuts& cuts);
// The same on copies, so that a and b stay as they are.
void cut_pair(const curve_segment& a, const curve_segment& b, segment_cuts& cuts);

// 1 when b crosses a from its left to its right at the intersection (ta, tb)
// of two cubic segments, else 0.
int16_t crossing_sense(const curve_segment& a, double ta, double tb, const curve_segment& b);

}  // namespace qleng
