// Counters and extremes of a run that the formula language's world queries read.
#pragma once

#include <cstdint>

namespace qleng {

struct run_statistics {
  int32_t tries = 0;
  int32_t steps = 0;        // solve phases in the current frame
  int32_t total_steps = 0;  // solve phases since frame 0
  int32_t solves = 0;       // linear solves of the force solver in the current frame
  int32_t total_solves = 0;
  double smallest_step = 1e200;
  double largest_step = 0.0;
  double integration_error = 0.0;
  double constraint_error = 0.0;
  double contact_error = 0.0;
};

}  // namespace qleng
