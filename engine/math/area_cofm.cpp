// Area, centre of mass and polar moment of a simple polygon.
#include <cmath>
#include <vector>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "math/segment_intersection.h"
#include "math/vec2_ops.h"
#include "qleng.h"

namespace qleng {

namespace {

// Two equal points next to each other or one apart, or no area at all.
bool is_degenerate(const std::vector<vec2>& p) {
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    if (vec2_equal(p[i], p[(i + 1) % n]) || vec2_equal(p[i], p[(i + 2) % n])) return true;
  }
  return false;
}

// Whether two edges that share no point meet; touching counts.
bool crosses_itself(const std::vector<vec2>& p) {
  const size_t n = p.size();
  for (size_t i = 0; i + 3 <= n; ++i) {
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      vec2 at;
      if (segment_intersection({p[i], p[i + 1]}, {p[j], p[(j + 1) % n]}, at) != segments_apart) {
        return true;
      }
    }
  }
  return false;
}

// For a polygon that is not simple: the disc about the points' mean that holds
// every point. The centre output stays as it was.
int32_t circle_replacement(const std::vector<vec2>& p, double& area, double& moment) {
  vec2 o{0.0, 0.0};
  for (const vec2& q : p) vec2_add(o, q, o);
  if (!p.empty()) vec2_scale(o, 1.0 / static_cast<double>(p.size()), o);
  double r2 = 0.0;
  for (const vec2& q : p) {
    vec2 d;
    vec2_sub(q, o, d);
    r2 = max_double(r2, vec2_length2(d));
  }
  area = r2 * 3.141592653589793;
  moment = area * 0.5 * r2;
  return code_not_simple;
}

struct fan_triangle {
  vec2 e1;      // from the fan's apex to the first corner
  vec2 e2;      // from the first corner to the second
  vec2 centre;
  double area;  // signed
};

// Triangle i of the fan from the last point.
fan_triangle fan(const std::vector<vec2>& p, size_t i) {
  const vec2& apex = p.back();
  fan_triangle t;
  vec2_sub(p[i], apex, t.e1);
  vec2_sub(p[i + 1], p[i], t.e2);
  t.area = vec2_cross(t.e1, t.e2) * 0.5;
  vec2_add(apex, p[i], t.centre);
  vec2_add(t.centre, p[i + 1], t.centre);
  vec2_scale(t.centre, 0.3333333333333333, t.centre);
  return t;
}

int32_t polygon_properties(const double* xy, int32_t n, double& area, double& moment,
                           double* cofm) {
  std::vector<vec2> p;
  if (xy != nullptr && n > 0) {
    p.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < p.size(); ++i) p[i] = {xy[2 * i], xy[2 * i + 1]};
  }
  if (p.size() < 3 || is_degenerate(p) || crosses_itself(p)) {
    return circle_replacement(p, area, moment);
  }

  const size_t triangles = p.size() - 2;
  double a = 0.0;
  vec2 m{0.0, 0.0};
  for (size_t i = 0; i < triangles; ++i) {
    const fan_triangle t = fan(p, i);
    a += t.area;
    vec2 weighted;
    vec2_scale(t.centre, t.area, weighted);
    vec2_add(m, weighted, m);
  }
  // Collinear points bound no area and have no centre; neither has an area
  // too small to divide by.
  if (!std::isfinite(1.0 / a)) return circle_replacement(p, area, moment);
  vec2_scale(m, 1.0 / a, m);

  double j = 0.0;
  for (size_t i = 0; i < triangles; ++i) {
    const fan_triangle t = fan(p, i);
    // The triangle's own polar moment about its centre; the constant is a
    // little short of 1/36.
    const double own = (vec2_length2(t.e1) + vec2_length2(t.e2) + vec2_dot(t.e1, t.e2)) *
                       vec2_cross(t.e1, t.e2) * 0.02777777777777;
    vec2 offset;
    vec2_sub(m, t.centre, offset);
    j += vec2_length2(offset) * t.area + own;
  }
  // Coordinates so large that the area or the moment overflow give no
  // usable properties either.
  if (!std::isfinite(a) || !std::isfinite(j) || !std::isfinite(m.x) || !std::isfinite(m.y)) {
    return circle_replacement(p, area, moment);
  }

  area = a > 0.0 ? a : -a;
  moment = j > 0.0 ? j : -j;
  cofm[0] = m.x;
  cofm[1] = m.y;
  return 0;
}

}  // namespace

}  // namespace qleng

using namespace qleng;

extern "C" QLENG_API int32_t area_cofm(double* xy, int32_t n, double* area, double* moment,
                                       double* cofm) {
  // The work array comes from the general heap; a count too large for it is
  // out of memory.
  return export_boundary(int32_t{code_out_of_memory}, [&] {
    return polygon_properties(xy, n, *area, *moment, cofm);
  });
}
