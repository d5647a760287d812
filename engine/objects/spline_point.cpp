// A point that follows a curve lying in its own frame: constraints ask it for
// the curve point nearest to another point, with the tangent and curvature.
#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/type_codes.h"
#include "math/vec2_ops.h"
#include "objects/data_table.h"
#include "objects/engine_registry.h"
#include "objects/point.h"
#include "objects/spline.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

// Lets the registry create a spline point when it meets that type code.
model_object* make_spline_point() { return new spline_point(); }
object_maker_registration spline_point_maker{object_type::spline_point, &make_spline_point,
                                             described_code};

constexpr double two_pi = 6.283185307179586;

}  // namespace

spline_point::spline_point() = default;
spline_point::~spline_point() { delete curve; }

int32_t spline_point::type_code() const { return object_type::spline_point; }

// Only a flag of 0 or 1 sets closed; any other value keeps the current setting. When the point
// record is missing, code_missing_part is recorded and 0 is answered.
int32_t spline_point::read(token_reader& in) {
  in.read_field_head();
  int32_t flag = in.read_integer();
  if (flag == 0 || flag == 1) closed = static_cast<int16_t>(flag);
  table_id = in.read_integer();
  if (!in.seek_record(object_type::point)) {
    in.record_error(code_missing_part);
    return 0;
  }
  return read_point_fields(in);
}

void spline_point::link() {
  auto* table =
      static_cast<data_table*>(current_model()->find_object(object_type::data_table, table_id));
  if (!table) raise_error(code_object_missing, id);
  delete curve;
  curve = nullptr;
  // The curve is rebuilt on every link from the table's first two columns, and closed is passed as
  // the spline type (0 open, 1 closed). A table with no rows, or with fewer than two columns,
  // leaves the curve empty.
  curve = new spline(closed);
  int32_t rows = table->rows, columns = table->columns;
  if (rows > 0 && columns >= 2) {
    // A copy is passed because set_points may remove coincident points from the array it is given.
    auto* points = static_cast<vec2*>(alloc_elements(rows, sizeof(vec2), 16));
    for (int32_t i = 0; i < rows; ++i) points[i] = {table->value(i, 0), table->value(i, 1)};
    curve->set_points(rows, points);
    free_block(points);
  }
  point::link();
}

void spline_point::unlink() {
  delete curve;
  curve = nullptr;
  point::unlink();
}

void spline_point::reset(int32_t code) {
  // A zero segment clears the guess flag, so the next track searches afresh; a negative step is
  // recomputed on its next use.
  last_segment = 0;
  last_parameter = 0;
  step = -1;
  point::reset(code);
}

double spline_point::parameter_step() {
  // For example, a tolerance of 1e-3 gives a step of 1e-9, which is kept until reset.
  if (step < 0) step = current_model()->settings.constraint_tolerance * 1e-6;
  return step;
}

int32_t spline_point::track(const vec3& p, vec3& out, double* curvature) {
  if (!curve) return -1;
  const vec3& f = world_pose();
  double c = std::cos(f.angle), s = std::sin(f.angle);
  double dx = p.x - f.x, dy = p.y - f.y;
  // p expressed in the curve's frame: moved to the frame origin, then rotated by minus the frame
  // angle.
  vec2 q{dx * c + dy * s, dy * c - dx * s};
  double angle = p.angle - f.angle;
  vec2 nearest, d1, d2;
  // The parameter and the guess flag are updated in place, so each call starts from the previous
  // answer.
  if (curve->nearest_point(q, parameter_step(), last_parameter, last_segment, &nearest, &d1, &d2) < 0)
    return -1;
  bool no_tangent = d1.x == 0 && d1.y == 0;
  // Signed curvature is cross(d1, d2) / |d1|^3. A zero tangent gives curvature 0 and a tangent
  // angle of 0.
  if (curvature) {
    double len = vec2_length(d1);
    *curvature = no_tangent ? 0 : vec2_cross(d1, d2) / (len * len * len);
  }
  double tangent = no_tangent ? 0 : std::atan2(d1.y, d1.x);
  wrap_to_period(angle, tangent, two_pi);
  out = {nearest.x * c - nearest.y * s + f.x, nearest.x * s + nearest.y * c + f.y, f.angle + tangent};
  return 0;
}

}  // namespace qleng
