#include "objects/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/engine_error.h"
#include "base/engine_memory.h"

namespace qleng {

namespace {

vec2 operator+(const vec2& a, const vec2& b) { return {a.x + b.x, a.y + b.y}; }
vec2 operator-(const vec2& a, const vec2& b) { return {a.x - b.x, a.y - b.y}; }
vec2 operator*(double s, const vec2& v) { return {s * v.x, s * v.y}; }
double dot(const vec2& a, const vec2& b) { return a.x * b.x + a.y * b.y; }

// Remainder of a by b in [0, b); 0 when b is zero.
double positive_modulo(double a, double b) {
  if (b == 0) return 0;
  double q = a / b;
  double r;
  if (std::fabs(q) < 2147483647.0) {
    r = a - static_cast<int32_t>(q) * b;
  } else {
    r = std::fmod(a, b);
  }
  return r < 0 ? r + b : r;
}

// Without overflow for the engine's far coordinates (up to 1e200).
double vec2_distance(const vec2& a, const vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Removes the earlier point of every consecutive pair no farther apart than
// 1e-8 of the polyline's length; answers the new count.
int32_t drop_coincident_points(vec2* p, int32_t n) {
  double length = 0;
  for (int32_t i = 1; i < n; ++i) length += vec2_distance(p[i], p[i - 1]);
  double tolerance = length * 1e-8;
  int32_t i = 0;
  while (i < n - 1) {
    if (vec2_distance(p[i], p[i + 1]) <= tolerance) {
      std::copy(p + i + 1, p + n, p + i);
      --n;
    } else {
      ++i;
    }
  }
  return n;
}

// Elimination without pivoting of a tridiagonal system with sub-diagonal a,
// diagonal b, super-diagonal c and two right sides d; overwrites b and d.
int32_t solve_tridiagonal(int32_t n, const double* a, double* b, const double* c, vec2* d,
                          vec2* x) {
  for (int32_t i = 1; i < n; ++i) {
    if (b[i - 1] == 0) return -1;
    double m = a[i] / b[i - 1];
    b[i] -= m * c[i - 1];
    d[i] = d[i] - m * d[i - 1];
  }
  if (b[n - 1] == 0) return -1;
  x[n - 1] = (1 / b[n - 1]) * d[n - 1];
  for (int32_t i = n - 2; i >= 0; --i) {
    if (b[i] == 0) return -2;
    x[i] = (1 / b[i]) * (d[i] - c[i] * x[i + 1]);
  }
  return 0;
}

// The periodic system: tridiagonal rows, a border column e (the coefficient of
// x[n-1] in every row but the last) and the last row's coefficient corner of
// x[1]. Needs n >= 4. Elimination without pivoting, row by row; the last row's
// fill moves along one column per step. Answers -1 on an exactly zero pivot.
int32_t solve_periodic_tridiagonal(int32_t n, const double* a, double* b, const double* c,
                                   double* e, double corner, vec2* d, vec2* x) {
  int32_t last = n - 1;
  double row_cur = 0;         // last row's coefficient of column k
  double row_next = corner;   // ... and of column k + 1
  for (int32_t k = 0; k < last - 1; ++k) {
    if (b[k] == 0) return -1;
    double m = a[k + 1] / b[k];
    b[k + 1] -= m * c[k];
    e[k + 1] -= m * e[k];
    d[k + 1] = d[k + 1] - m * d[k];
    double f = row_cur / b[k];
    row_next -= f * c[k];
    b[last] -= f * e[k];
    d[last] = d[last] - f * d[k];
    row_cur = row_next;
    row_next = (k + 2 == last - 1) ? a[last] : 0;
  }
  // Row n-2 holds x[n-1] both in its super-diagonal and in the border column.
  int32_t k = last - 1;
  double tail = c[k] + e[k];
  if (b[k] == 0) return -1;
  double f = row_cur / b[k];
  b[last] -= f * tail;
  d[last] = d[last] - f * d[k];
  if (b[last] == 0) return -1;
  x[last] = (1 / b[last]) * d[last];
  x[k] = (1 / b[k]) * (d[k] - tail * x[last]);
  for (int32_t i = k - 1; i >= 0; --i) {
    x[i] = (1 / b[i]) * (d[i] - c[i] * x[i + 1] - e[i] * x[last]);
  }
  return 0;
}

// The largest index 0 .. n-2 whose knot is at most t (0 when none); with
// piece_end the index after it, the knot that ends the piece.
int32_t find_knot_interval(double t, const double* knots, int32_t n, bool piece_end) {
  int32_t i = static_cast<int32_t>(std::upper_bound(knots, knots + n - 1, t) - knots) - 1;
  if (i < 0) i = 0;
  return piece_end ? i + 1 : i;
}

// The parameter at which the straight extension p + s d of an end reaches the
// farthest of the rectangle's edge lines ahead of it.
double extension_parameter(const vec2& p, const vec2& d, bool end, const spline_rect& r) {
  double candidates[4];
  int32_t count = 0;
  if (d.x != 0) {
    candidates[count++] = (r.x1 - p.x) / d.x;
    candidates[count++] = (r.x2 - p.x) / d.x;
  }
  if (d.y != 0) {
    candidates[count++] = (r.y1 - p.y) / d.y;
    candidates[count++] = (r.y2 - p.y) / d.y;
  }
  double best = end ? 1 : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (end) {
      best = std::max(best, candidates[i] + 1);
    } else {
      best = std::min(best, candidates[i]);
    }
  }
  return best;
}

// Distance of q from the line a + u v (u clamped into [0, 1] with clamp);
// -1 for a zero direction.
double segment_distance(const vec2& q, const vec2& a, const vec2& v, double& u, bool clamp) {
  double length2 = dot(v, v);
  if (length2 == 0) return -1;
  u = dot(q - a, v) / length2;
  if (clamp) u = std::clamp(u, 0.0, 1.0);
  return vec2_distance(q, a + u * v);
}

bool all_finite(const vec2* p, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;
  }
  return true;
}

}  // namespace

spline::spline(int32_t type) : type_(type) {}

spline::~spline() { clear(); }

void spline::clear() {
  free_block(knots_);
  free_block(points_);
  free_block(moments_);
  free_block(guide_);
  free_block(scratch_);
  knots_ = scratch_ = nullptr;
  points_ = moments_ = guide_ = nullptr;
  count_ = capacity_ = 0;
}

void spline::reserve(int32_t n) {
  if (capacity_ >= n) {
    count_ = n;
    return;
  }
  clear();
  knots_ = static_cast<double*>(alloc_block(8 * static_cast<std::size_t>(n)));
  points_ = static_cast<vec2*>(alloc_block(16 * static_cast<std::size_t>(n)));
  moments_ = static_cast<vec2*>(alloc_block(16 * static_cast<std::size_t>(n)));
  guide_ = static_cast<vec2*>(alloc_block(48 * static_cast<std::size_t>(n)));
  scratch_ = static_cast<double*>(alloc_block(48 * static_cast<std::size_t>(n)));
  count_ = capacity_ = n;
}

int32_t spline::set_points(int32_t n, vec2* points) { return solve_points(n, points, false); }

int32_t spline::set_points_uniform(int32_t n, vec2* points) {
  return solve_points(n, points, true);
}

int32_t spline::solve_points(int32_t n, vec2* points, bool uniform) {
  uniform_ = uniform;
  if (n < 0 || (n > 0 && points == nullptr) || !all_finite(points, n)) {
    clear();
    return -1;
  }
  n = drop_coincident_points(points, n);
  if (n == 0) {
    clear();
    return 0;
  }
  return guarded(
      [&]() -> int32_t {
        store_points(n, points, uniform);
        if (!solve_moments()) {
          clear();
          return -1;
        }
        build_guide();
        return 0;
      },
      [&]() -> int32_t {
        clear();
        return -1;
      });
}

// Stores the points (a closed curve ends with its first point once more) with
// their knots and the linear system for the moments.
void spline::store_points(int32_t n, const vec2* points, bool uniform) {
  if (type_ == spline_open) {
    reserve(n);
    std::copy(points, points + n, points_);
  } else {
    reserve(n + 1);
    std::copy(points, points + n, points_);
    points_[n] = points[0];
    count_ = drop_coincident_points(points_, n + 1);
    // A closed curve through one point still stores it twice.
    if (count_ == 1) points_[count_++] = points[0];
  }
  set_knots(uniform);
}

void spline::set_knots(bool uniform) {
  int32_t n = count_;
  knots_[0] = 0;
  if (n == 1) return;
  if (uniform) {
    double step = 1.0 / (n - 1);
    for (int32_t i = 1; i < n; ++i) knots_[i] = i * step;
  } else {
    for (int32_t i = 1; i < n; ++i) {
      knots_[i] = knots_[i - 1] + vec2_distance(points_[i], points_[i - 1]);
    }
    double total = knots_[n - 1];
    for (int32_t i = 1; i < n; ++i) knots_[i] /= total;
  }
  // Exactly 1, so that sampling loops that walk the knots reach the end.
  knots_[n - 1] = 1;
}

// Solves for the second derivatives: natural ends for an open curve, periodic
// for a closed one. Curves with no curved piece get zero moments.
bool spline::solve_moments() {
  int32_t n = count_;
  bool closed = type_ == spline_closed;
  if (n == 1 || (closed && n <= 3) || (!closed && n == 2)) {
    for (int32_t i = 0; i < n; ++i) moments_[i] = {0, 0};
    return true;
  }
  double* a = scratch_;
  double* b = scratch_ + n;
  double* c = scratch_ + 2 * n;
  double* e = scratch_ + 3 * n;
  vec2* d = reinterpret_cast<vec2*>(scratch_ + 4 * n);
  const double* t = knots_;
  const vec2* p = points_;
  for (int32_t i = 1; i < n - 1; ++i) {
    double h0 = t[i] - t[i - 1];
    double h1 = t[i + 1] - t[i];
    a[i] = h0 / 6;
    b[i] = (t[i + 1] - t[i - 1]) / 3;
    c[i] = h1 / 6;
    e[i] = 0;
    d[i] = (1 / h1) * (p[i + 1] - p[i]) - (1 / h0) * (p[i] - p[i - 1]);
  }
  a[0] = 0;
  b[0] = 1;
  c[0] = 0;
  d[0] = {0, 0};
  if (!closed) {
    a[n - 1] = 0;
    b[n - 1] = 1;
    c[n - 1] = 0;
    d[n - 1] = {0, 0};
    return solve_tridiagonal(n, a, b, c, d, moments_) == 0;
  }
  e[0] = -1;
  double h_last = 1 - t[n - 2];
  a[n - 1] = h_last / 6;
  b[n - 1] = (t[1] - t[n - 2] + 1) / 3;
  c[n - 1] = 0;
  e[n - 1] = 0;
  d[n - 1] = (1 / t[1]) * (p[1] - p[0]) - (1 / h_last) * (p[n - 1] - p[n - 2]);
  return solve_periodic_tridiagonal(n, a, b, c, e, t[1] / 6, d, moments_) == 0;
}

void spline::build_guide() {
  int32_t n = count_;
  for (int32_t i = 0; i < 3 * n; ++i) guide_[i] = {0, 0};
  for (int32_t i = 0; i < n; ++i) {
    vec2 tangent;
    evaluate(knots_[i], nullptr, &tangent, nullptr);
    double length = vec2_length(tangent);
    if (length > 0) tangent = (1 / length) * tangent;
    guide_[3 * i] = points_[i];
    if (i < n - 1) guide_[3 * i + 1] = points_[i] + (knots_[i + 1] - knots_[i]) * tangent;
    if (i > 0) guide_[3 * i - 1] = points_[i] - (knots_[i] - knots_[i - 1]) * tangent;
  }
}

int32_t spline::set_type(int32_t type) {
  if (type != spline_open && type != spline_closed) return -1;
  if (type == type_) return 0;
  type_ = type;
  if (count_ == 0) return 0;
  int32_t n = type == spline_open ? count_ - 1 : count_;
  return guarded(
      [&]() -> int32_t {
        auto* copy = static_cast<vec2*>(alloc_block(16 * static_cast<std::size_t>(n)));
        std::copy(points_, points_ + n, copy);
        int32_t result = solve_points(n, copy, uniform_);
        free_block(copy);
        return result;
      },
      [&]() -> int32_t {
        clear();
        return -1;
      });
}

void spline::piece(int32_t i, double t, vec2* point, vec2* first, vec2* second) const {
  const vec2& p0 = points_[i];
  const vec2& p1 = points_[i + 1];
  const vec2& m0 = moments_[i];
  const vec2& m1 = moments_[i + 1];
  double h = knots_[i + 1] - knots_[i];
  double a = (knots_[i + 1] - t) / h;
  double b = 1 - a;
  if (point) {
    *point = a * p0 + b * p1 + ((a * a * a - a) * h * h / 6) * m0 +
             ((b * b * b - b) * h * h / 6) * m1;
  }
  if (first) {
    *first = (1 / h) * (p1 - p0) - ((3 * a * a - 1) * h / 6) * m0 + ((3 * b * b - 1) * h / 6) * m1;
  }
  if (second) *second = a * m0 + b * m1;
}

// The curve's own tangents at 0 and at 1 (open curves of three or more
// points): the straight extensions continue the curve without a kink.
void spline::end_tangents(vec2& start, vec2& end) const {
  piece(0, knots_[0], nullptr, &start, nullptr);
  piece(count_ - 2, knots_[count_ - 1], nullptr, &end, nullptr);
}

vec2* spline::evaluate(double t, vec2* point, vec2* first, vec2* second) const {
  if (count_ == 0) return nullptr;
  int32_t n = count_;
  auto line = [&](const vec2& origin, const vec2& direction, double s) {
    if (point) *point = origin + s * direction;
    if (first) *first = direction;
    if (second) *second = {0, 0};
  };
  bool closed = type_ == spline_closed;
  if (n == 1 || (closed && n == 2)) {
    line(points_[0], {0, 0}, 0);
  } else if (n == 2 || (closed && n == 3)) {
    line(points_[0], points_[1] - points_[0], t);
  } else if (closed) {
    double s = positive_modulo(t, 1);
    piece(find_knot_interval(s, knots_, n, false), s, point, first, second);
  } else if (t <= 0 || t >= 1) {
    vec2 start, end;
    end_tangents(start, end);
    if (t <= 0) {
      line(points_[0], start, t);
    } else {
      line(points_[n - 1], end, t - 1);
    }
  } else {
    piece(find_knot_interval(t, knots_, n, false), t, point, first, second);
  }
  return point;
}

int32_t spline::quick_interpolate(vec2* out, int32_t m) const {
  if (m < 0) return -1;
  if (count_ == 0) return 1;
  int64_t total = static_cast<int64_t>(count_ - 1) * (m + 1) + 1;
  if (total > std::numeric_limits<int32_t>::max()) return -1;
  int32_t k = 0;
  for (int32_t i = 0; i + 1 < count_; ++i) {
    double h = knots_[i + 1] - knots_[i];
    for (int32_t j = 0; j <= m; ++j) {
      evaluate(knots_[i] + h * j / (m + 1), &out[k++], nullptr, nullptr);
    }
  }
  evaluate(1, &out[k++], nullptr, nullptr);
  return k;
}

int32_t spline::extrapolate(const spline_rect& rect, vec2 out[4]) const {
  if (type_ != spline_open || count_ < 2) return -1;
  vec2 p0, v0, p1, v1;
  evaluate(0, &p0, &v0, nullptr);
  evaluate(1, &p1, &v1, nullptr);
  out[0] = p0;
  evaluate(extension_parameter(p0, v0, false, rect), &out[1], nullptr, nullptr);
  out[2] = p1;
  evaluate(extension_parameter(p1, v1, true, rect), &out[3], nullptr, nullptr);
  return 0;
}

int32_t spline::interpolate(vec2* out, vec2* first, vec2* second, int32_t room,
                            double smallest_spacing, double largest_chord, const spline_rect& rect,
                            int16_t& continuation, double& from, double& to, int16_t extend) {
  if (!(largest_chord > 0) || room <= 0 || count_ == 0) return -1;
  int32_t written = 0;
  auto write = [&](double t) {
    evaluate(t, &out[written], first ? &first[written] : nullptr,
             second ? &second[written] : nullptr);
    last_written_ = out[written];
    ++written;
  };
  if (count_ == 1) {
    write(0);
    continuation = 0;
    return 1;
  }
  bool extended = extend != 0 && type_ == spline_open;
  double s0 = 0;
  double s1 = 1;
  if (extended) {
    vec2 p0, v0, p1, v1;
    evaluate(0, &p0, &v0, nullptr);
    evaluate(1, &p1, &v1, nullptr);
    s0 = extension_parameter(p0, v0, false, rect);
    s1 = extension_parameter(p1, v1, true, rect);
  }
  double s;
  double e;
  if (continuation != 0) {
    s = from;
    e = to;
  } else {
    bool lead = extended && s0 < 0;
    if (room < (lead ? 2 : 1)) return -1;
    if (lead) write(s0);
    s = 0;
    e = knots_[1];
    write(s);
  }
  // Points closer than the smallest spacing are skipped; a chord far below it
  // would take unbounded steps between two written points, so it is not let
  // fall below a quarter of the spacing.
  double chord = std::max(largest_chord, smallest_spacing / 4);
  vec2 a, b;
  evaluate(s, &a, nullptr, nullptr);
  evaluate(e, &b, nullptr, nullptr);
  while (written < room && s < 1) {
    double mid = (s + e) * 0.5;
    // When the interval cannot be halved any more the step is taken as it is,
    // so that a chord below the resolution of the parameter cannot stall.
    if (vec2_distance(a, b) <= chord || !(s < mid && mid < e)) {
      if (vec2_distance(last_written_, b) > smallest_spacing) write(e);
      s = e;
      a = b;
      e = knots_[find_knot_interval(s, knots_, count_, true)];
    } else {
      e = mid;
    }
    evaluate(e, &b, nullptr, nullptr);
  }
  if (s >= 1) {
    continuation = 0;
    if (extended && s1 > 1) {
      if (written < room) {
        write(s1);
      } else {
        from = to = 1;
        continuation = 1;
      }
    }
  } else {
    from = s;
    to = e;
    continuation = 1;
  }
  return written;
}

int32_t spline::bounding_box(double& smallest_x, double& largest_y, double& smallest_y,
                             double& largest_x) const {
  if (type_ != spline_closed || count_ == 0) {
    smallest_x = largest_y = smallest_y = largest_x = 0;
    return -1;
  }
  smallest_x = largest_x = guide_[0].x;
  smallest_y = largest_y = guide_[0].y;
  for (int32_t i = 1; i <= 3 * count_ - 4; ++i) {
    smallest_x = std::min(smallest_x, guide_[i].x);
    largest_x = std::max(largest_x, guide_[i].x);
    smallest_y = std::min(smallest_y, guide_[i].y);
    largest_y = std::max(largest_y, guide_[i].y);
  }
  return 0;
}

// The parameter of the nearest point of the guide polygon (and, for an open
// curve, of its straight extensions). Degenerate edges and zero end tangents
// are passed over; -1 when nothing is left to measure.
int32_t spline::starting_guess(const vec2& q, double& t) const {
  if (count_ == 0) return -1;
  double best = std::numeric_limits<double>::infinity();
  bool found = false;
  for (int32_t k = 0; k <= 3 * count_ - 4; ++k) {
    double u;
    double distance = segment_distance(q, guide_[k], guide_[k + 1] - guide_[k], u, true);
    if (distance < 0 || !(distance < best)) continue;
    best = distance;
    int32_t j = k / 3;
    t = knots_[j] + ((k % 3) + u) * (knots_[j + 1] - knots_[j]) / 3;
    found = true;
  }
  if (type_ == spline_open) {
    for (int32_t end = 0; end < 2; ++end) {
      vec2 p, v;
      evaluate(end, &p, &v, nullptr);
      double u;
      double distance = segment_distance(q, p, v, u, false);
      if (distance < 0 || !(distance < best) || (end == 0 ? !(u < 0) : !(u > 0))) continue;
      best = distance;
      t = end + u;
      found = true;
    }
  }
  return found ? 0 : -1;
}

// Newton iteration on the tangential component of q - S(t). Answers the steps
// taken, or -1 when 1002 steps do not converge.
int32_t spline::refine(const vec2& q, double tolerance, double& t) const {
  for (int32_t step = 0; step < 1002; ++step) {
    vec2 s, s1, s2;
    evaluate(t, &s, &s1, &s2);
    vec2 r = q - s;
    double length = vec2_length(s1);
    double f = 0;
    double slope = 0;
    if (length != 0) {
      f = dot(r, s1) / length;
      slope = dot(r, s2) / length - dot(r, s1) * dot(s1, s2) / (length * length * length) - length;
    }
    if (slope == 0 || std::fabs(f) <= tolerance) return step;
    t -= f / slope;
  }
  return -1;
}

int32_t spline::nearest_point(const vec2& q, double tolerance, double& t, int16_t& guess,
                              vec2* point, vec2* first, vec2* second) const {
  bool from_caller = guess != 0;
  if (!from_caller && starting_guess(q, t) < 0) return -1;
  double search = t;
  int32_t steps = refine(q, tolerance, search);
  if (steps >= 0) {
    evaluate(search, point, first, second);
    t = search;
    guess = 1;
    return steps;
  }
  if (from_caller) {
    guess = 0;
    return nearest_point(q, tolerance, t, guess, point, first, second);
  }
  return -1;
}

int32_t spline::point_on_curve(const vec2& q, double tolerance) const {
  double t = 0;
  int16_t guess = 0;
  vec2 nearest;
  if (nearest_point(q, tolerance, t, guess, &nearest, nullptr, nullptr) < 0) return -3;
  if (!(vec2_distance(nearest, q) < tolerance)) return 0;
  if (t < 0) return -1;
  for (int32_t i = 0; i < count_; ++i) {
    if (knots_[i] > t) return i;
  }
  return -2;
}

}  // namespace qleng
