// An interpolating cubic spline through an ordered list of control points,
// open (natural ends, continued by straight lines beyond 0 and 1) or closed
// (periodic, repeating with period 1). Position, slope and curvature are
// continuous at every control point.
#pragma once

#include <cstdint>

#include "base/engine_object.h"
#include "math/engine_vector.h"

namespace qleng {

enum spline_type : int32_t { spline_open = 0, spline_closed = 1 };

// Two corners of a rectangle; only the lines x = x1, x = x2, y = y1, y = y2
// are used.
struct spline_rect {
  double x1;
  double y1;
  double x2;
  double y2;
};

// Largest number of stored points: the guide array (48 bytes a point) must fit
// in one engine block.
inline constexpr int32_t spline_max_points = 65500 / 48;

class spline : public engine_object {
public:
  explicit spline(int32_t type);
  ~spline() override;

  // Sets the curve through n points with knots by normalised chord length.
  // Consecutive coincident points are removed from the caller's array first.
  // Answers 0, or -1 when the curve could not be solved (it is then empty).
  int32_t set_points(int32_t n, vec2* points);
  // The same with evenly spaced knots.
  int32_t set_points_uniform(int32_t n, vec2* points);
  // Changes between open and closed and solves again: 0, or -1 (then empty).
  int32_t set_type(int32_t type);

  // The point and its first and second derivatives at t; each output may be
  // null. Answers the point output, or null for an empty curve.
  vec2* evaluate(double t, vec2* point, vec2* first, vec2* second) const;

  // m inner points per piece, evenly by parameter: (n - 1)(m + 1) + 1 points.
  int32_t quick_interpolate(vec2* out, int32_t m) const;

  // Adaptive sampling: neighbouring output points at most largest_chord apart
  // and more than smallest_spacing apart. A call that fills its room returns
  // with continuation set and from, to holding where the next call goes on.
  // Answers the number of points this call wrote, or -1.
  int32_t interpolate(vec2* out, vec2* first, vec2* second, int32_t room,
                      double smallest_spacing, double largest_chord, const spline_rect& rect,
                      int16_t& continuation, double& from, double& to, int16_t extend);

  // Start point, where the start extension reaches the rectangle's farthest
  // edge line, end point, and where the end extension reaches it. Open curves
  // of two or more points only: 0, or -1.
  int32_t extrapolate(const spline_rect& rect, vec2 out[4]) const;

  // The extremes of a closed curve's guide polygon: 0, or -1 with four zeros.
  int32_t bounding_box(double& smallest_x, double& largest_y, double& smallest_y,
                       double& largest_x) const;

  // Newton search for the parameter whose point is nearest to q. With guess
  // set, t is the starting guess. Answers the refinement steps taken, or -1.
  int32_t nearest_point(const vec2& q, double tolerance, double& t, int16_t& guess, vec2* point,
                        vec2* first, vec2* second) const;

  // 0 when the curve is at least tolerance away from q; otherwise the piece
  // that holds the nearest point (1 for the first), -1 on the start extension,
  // -2 at or beyond the end; -3 when the search fails.
  int32_t point_on_curve(const vec2& q, double tolerance) const;

  // Frees the arrays; the curve is empty.
  void clear();

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int32_t type() const { return type_; }
  const double* knots() const { return knots_; }
  const vec2* points() const { return points_; }
  const vec2* moments() const { return moments_; }
  const vec2* guide() const { return guide_; }

private:
  int32_t solve_points(int32_t n, vec2* points, bool uniform);
  void store_points(int32_t n, const vec2* points, bool uniform);
  void reserve(int32_t n);
  void set_knots(bool uniform);
  bool solve_moments();
  void build_guide();
  void piece(int32_t i, double t, vec2* point, vec2* first, vec2* second) const;
  void end_tangents(vec2& start, vec2& end) const;
  int32_t starting_guess(const vec2& q, double& t) const;
  int32_t refine(const vec2& q, double tolerance, double& t) const;

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  double* knots_ = nullptr;
  int32_t type_;
  double* scratch_ = nullptr;
  vec2* points_ = nullptr;
  vec2* moments_ = nullptr;
  vec2* guide_ = nullptr;
  // The knot rule of the last setting, kept so that a change of type solves
  // the curve again the same way.
  bool uniform_ = false;
  // The last point an interpolation wrote: a resumed call tests its spacing
  // against it instead of reading the caller's memory before the output.
  vec2 last_written_{0, 0};
};

}  // namespace qleng
