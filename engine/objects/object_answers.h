// What running formulas ask of bodies, points and constraints: their states,
// parameters, points and forces, named by the objects' formula handles.
#pragma once

#include <cstdint>

#include "formula/formula_world.h"

namespace qleng {

class object_answers : public formula_objects {
 public:
  void body_state(int32_t h, int32_t which, double out[3]) override;
  double body_parameter(int32_t h, int32_t which) override;
  int32_t body_cofm_point(int32_t h) override;
  double body_extent(int32_t h, int32_t which) override;
  int32_t body_vertex_count(int32_t h) override;
  void body_vertex(int32_t h, int32_t i, double out[3]) override;
  void point_state(int32_t h, int32_t which, double out[3]) override;
  int32_t point_body(int32_t h) override;
  void point_force(int32_t h, double out[3]) override;
  double constraint_active(int32_t h) override;
  void constraint_force(int32_t h, double out[3]) override;
  void constraint_separation(int32_t h, int32_t order, double out[3]) override;
  int32_t constraint_point(int32_t h, int32_t which) override;
};

// The object side of every world model.
object_answers& engine_object_answers();

}  // namespace qleng
