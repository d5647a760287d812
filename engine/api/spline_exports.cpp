// The library's curve functions: each works on the spline behind an opaque
// handle, locked for the duration of the call. A zero handle gets the
// function's no-curve answer.
#include <cmath>

#include "base/engine_error.h"
#include "objects/spline.h"
#include "qleng.h"

namespace qleng {
namespace {

// The spline of a handle, locked while the call runs.
class locked_spline {
public:
  // The handle is the spline object itself; the lock taken here is undone by the destructor on
  // every way out of the export, and copying is forbidden so that one lock gets exactly one
  // unlock.
  explicit locked_spline(void* handle) : curve_(static_cast<spline*>(handle)) { curve_->lock(); }
  ~locked_spline() { curve_->unlock(); }
  locked_spline(const locked_spline&) = delete;
  locked_spline& operator=(const locked_spline&) = delete;
  spline* operator->() const { return curve_; }

private:
  spline* curve_;
};

// Reads a flat array x0, y0, x1, y1, … as points of two doubles each; a null array stays null.
vec2* as_points(double* xy) { return reinterpret_cast<vec2*>(xy); }

// The fields go in the order x1, y1, x2, y2 as the exports pass them.
spline_rect rect_of(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }

// The engine's infinite coordinates are 1e200 and beyond; -1e200 itself is
// accepted.
bool usable_point(const double* q) {
  for (int i = 0; i < 2; ++i) {
    // NaN in either coordinate is refused; 1e200 itself is refused while -1e200 passes and -1e201
    // does not.
    if (std::isnan(q[i]) || q[i] >= 1e200 || q[i] < -1e200) return false;
  }
  return true;
}

// Shared by the three interpolation exports; first and second may be null, but the continuation
// and the range are passed by reference, so the spline updates them for the caller's next call.
int32_t interpolate(void* handle, double* points, double* first, double* second, int32_t room,
                    double smallest_spacing, double largest_chord, const spline_rect& rect,
                    int16_t* continuation, double* from, double* to, int16_t extend) {
  if (points == nullptr || continuation == nullptr || from == nullptr || to == nullptr) return -1;
  locked_spline curve(handle);
  return curve->interpolate(as_points(points), as_points(first), as_points(second), room,
                            smallest_spacing, largest_chord, rect, *continuation, *from, *to,
                            extend);
}

}  // namespace
}  // namespace qleng

using namespace qleng;

QLENG_API void* EngineNewSpline(qleng_spline_type type) {
  // Only open and closed curves are made; any other type, like a failed allocation, answers null,
  // and a made spline is returned unlocked.
  if (type != spline_open && type != spline_closed) return nullptr;
  return guarded(
      [&]() -> void* {
        spline* curve = alloc_object<spline>(type);
        curve->unlock();
        return curve;
      },
      []() -> void* { return nullptr; });
}

QLENG_API void EngineDeleteSpline(void* handle) {
  if (handle == nullptr) return;
  // The spline is destroyed without being locked first.
  static_cast<spline*>(handle)->destroy(true);
}

QLENG_API int32_t EngineSetSplineType(void* handle, qleng_spline_type type) {
  // Most curve exports answer -1 for a null handle; the two plain interpolations below answer 0
  // and the inside test -3.
  if (handle == nullptr) return -1;
  locked_spline curve(handle);
  return curve->set_type(type);
}

QLENG_API int32_t EngineSetSplinePoints(void* handle, int32_t n, double* xy) {
  if (handle == nullptr) return -1;
  locked_spline curve(handle);
  return curve->set_points(n, as_points(xy));
}

QLENG_API int32_t EngineCurvPolySetSplinePoints(void* handle, int32_t n, double* xy) {
  if (handle == nullptr) return -1;
  locked_spline curve(handle);
  return curve->set_points_uniform(n, as_points(xy));
}

QLENG_API double* EngineSplineAt(void* handle, double t, double* point, double* first,
                                 double* second) {
  if (handle == nullptr) return nullptr;
  locked_spline curve(handle);
  return reinterpret_cast<double*>(
      curve->evaluate(t, as_points(point), as_points(first), as_points(second)));
}

QLENG_API int32_t EngineSplineQuickInterpolate(void* handle, double* points, int32_t m) {
  if (handle == nullptr || points == nullptr) return -1;
  locked_spline curve(handle);
  return curve->quick_interpolate(as_points(points), m);
}

QLENG_API int32_t EngineSplineInterpolate6(void* handle, double* points, int32_t room,
                                 double smallest_spacing, double largest_chord, double x1,
                                 double y1, double x2, double y2, int16_t* continuation,
                                 double* from, double* to, int16_t extend) {
  if (handle == nullptr) return 0;
  return interpolate(handle, points, nullptr, nullptr, room, smallest_spacing, largest_chord,
                     rect_of(x1, y1, x2, y2), continuation, from, to, extend);
}

QLENG_API int32_t EngineSplineInterpolate5(void* handle, double* points, int32_t room,
                                 double largest_chord, double x1, double y1, double x2,
                                 double y2, int16_t* continuation, double* from, double* to,
                                 int16_t extend) {
  if (handle == nullptr) return 0;
  // The five-argument form is the six-argument one with a smallest spacing of 0.
  return interpolate(handle, points, nullptr, nullptr, room, 0, largest_chord,
                     rect_of(x1, y1, x2, y2), continuation, from, to, extend);
}

QLENG_API int32_t EngineSplineInterpolateDerivs(void* handle, double* points, double* first,
                                      double* second, int32_t room, double largest_chord,
                                      double x1, double y1, double x2, double y2,
                                      int16_t* continuation, double* from, double* to,
                                      int16_t extend) {
  // Unlike the other interpolations, derivative arrays are required here.
  if (handle == nullptr || first == nullptr || second == nullptr) return -1;
  return interpolate(handle, points, first, second, room, 0, largest_chord,
                     rect_of(x1, y1, x2, y2), continuation, from, to, extend);
}

QLENG_API int32_t EngineSplineExtrapolate(void* handle, double x1, double y1, double x2, double y2,
                                double* out) {
  if (handle == nullptr || out == nullptr) return -1;
  locked_spline curve(handle);
  return curve->extrapolate(rect_of(x1, y1, x2, y2), as_points(out));
}

QLENG_API int32_t EngineSplineBoundingBox(void* handle, double* smallest_x, double* largest_y,
                                double* smallest_y, double* largest_x) {
  // The four bounds reach the spline in the same order as the arguments: smallest x, largest y,
  // smallest y, largest x.
  if (handle == nullptr || !smallest_x || !largest_y || !smallest_y || !largest_x) return -1;
  locked_spline curve(handle);
  return curve->bounding_box(*smallest_x, *largest_y, *smallest_y, *largest_x);
}

QLENG_API int32_t EngineSplineNearestPoint(void* handle, double* q, double tolerance, double* t,
                                 int16_t* guess, double* point, double* first, double* second) {
  if (handle == nullptr || q == nullptr || t == nullptr || guess == nullptr) return -1;
  // The query point is checked before the spline is locked, so a refused point never touches the
  // curve.
  if (!usable_point(q)) return -1;
  locked_spline curve(handle);
  return curve->nearest_point({q[0], q[1]}, tolerance, *t, *guess, as_points(point),
                              as_points(first), as_points(second));
}

QLENG_API int32_t EngineSplinePointInside(void* handle, double* q, double tolerance) {
  // Only the handle and the point are checked; the tolerance goes to the spline as it is.
  if (handle == nullptr || q == nullptr) return -3;
  locked_spline curve(handle);
  return curve->point_on_curve({q[0], q[1]}, tolerance);
}
