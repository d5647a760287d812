/*
 * Reads record 41 into world_settings and turns its requested steps and tolerance into working
 * values. read stores each of the three requested values twice, so derive always starts from what
 * was read and fits the integration step to the frame step before setting the limits.
 */
#include "objects/world_settings.h"

#include <algorithm>
#include <cmath>

#include "objects/token_reader.h"

namespace qleng {

int32_t round_setting(double value) {
  const double rounded = std::floor(value + 0.5);
  if (!(rounded == rounded)) return 0;
  return static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0));
}

namespace {

int16_t flag_of(double value) { return static_cast<int16_t>(round_setting(value) != 0); }

// Field 1 combines the program's switches for warnings 2107 and 2130; both
// flags are only ever set by it.
void apply_warning_switches(world_settings& s, double value) {
  // Flags are only raised: 0 leaves both as they were, 2 and 3 raise one each, and 1, negative or
  // larger values raise both.
  switch (round_setting(value)) {
    case 0:
      break;
    case 2:
      s.warn_2130 = 1;
      break;
    case 3:
      s.warn_2107 = 1;
      break;
    default:
      s.warn_2107 = 1;
      s.warn_2130 = 1;
      break;
  }
}

}  // namespace

void world_settings::read(token_reader& in) {
  in.read_field_head();
  apply_warning_switches(*this, in.read_double());
  requested.integration_step = integration_step = in.read_double();
  integrator = in.read_integer();
  in.read_double();
  second_tolerance = in.read_double();
  requested.frame_step = frame_step = in.read_double();
  in.read_double();
  accuracy_warnings = flag_of(in.read_double());
  variable_step = flag_of(in.read_double());
  integration_tolerance = in.read_double();
  in.read_double();
  warn_2128 = flag_of(in.read_double());
  requested.constraint_tolerance = constraint_tolerance = in.read_double();
  // The precision comes as a count of decimal places: 7 gives 1e-7.
  value_precision = std::pow(10.0, -static_cast<double>(in.read_integer()));
  in.read_integer();
  for (int i = 0; i < 8; ++i) in.skip_token();
  stage_factor = integrator == 3 ? 0.7142857 : 0.5;
}

void world_settings::derive() {
  double f = requested.frame_step;
  double h = requested.integration_step;
  double tolerance = requested.constraint_tolerance;
  if (!(f > 0.0 && f <= 1e200)) f = 0.01;
  // A step that is not positive or is longer than the frame becomes 1 % longer than the frame.
  if (!(h > 0.0 && h <= f)) h = f * 1.01;
  if (f > h) {
    // n whole steps per frame, each stretched by 1 % so that the last one
    // lands on the frame time.
    const double n = std::max(1.0, std::floor(f / (h * 1.01) + 0.5));
    // E.g. f = 0.1, h = 0.02: n = floor(0.1 / 0.0202 + 0.5) = 5, so h = 0.0202.
    h = f * 1.01 / n;
    if (!(h > 0.0)) h = f * 1.01;  // a step too small to be a number
  }
  if (!(tolerance > 0.0)) tolerance = 0.01;
  frame_step = f;
  integration_step = h;
  constraint_tolerance = tolerance;
  // With tolerance 0.05 and h = 0.0202 the velocity limit is about 123.8 and the acceleration
  // limit about 2451.
  velocity_limit = tolerance / h * 50.0;
  acceleration_limit = tolerance / (h * h) * 20.0;
  small_tolerance = tolerance * 0.3;
  working_tolerance = variable_step ? small_tolerance : tolerance;
  if (variable_step) integration_step = f * 1.01;
}

}  // namespace qleng
