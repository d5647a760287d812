// World settings: the values of record 41 and the limits derived from them.
#pragma once

#include <cstdint>

namespace qleng {

class token_reader;

// The values record 41 asked for, kept as read so that every preparation of
// a run derives its working values from them and not from earlier results.
struct requested_steps {
  double frame_step = 0.02;
  double integration_step = 0.02;
  double constraint_tolerance = 0.05;
};

struct world_settings {
  int32_t evaluation_stamp = 0;
  double frame_step = 0.02;
  double integration_step = 0.02;
  double current_step = 0.0;
  // Set while the stepper evaluates a later stage of a step: equality drives
  // then follow the feedback of the step's start.
  int16_t hold_feedback = 0;
  int32_t integrator = 3;
  double constraint_tolerance = 0.05;
  int16_t accuracy_warnings = 1;
  int16_t warn_2128 = 1;
  int16_t warn_2107 = 0;
  int16_t warn_2130 = 1;
  double second_tolerance = 0.05;
  double integration_tolerance = 0.05;
  double value_precision = 1e-7;
  double stage_factor = 0.7142857;
  int16_t variable_step = 0;
  double velocity_limit = 0.0;
  double acceleration_limit = 0.0;
  double small_tolerance = 0.0;
  double working_tolerance = 0.0;
  requested_steps requested;

  // Record 41, from its field head on.
  void read(token_reader& in);
  // Frame step, integration step, tolerance and limits from the requested values.
  void derive();
};

// Floor of value + 0.5, limited to the 32-bit range; NaN gives 0.
int32_t round_setting(double value);

}  // namespace qleng
