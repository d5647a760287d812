// Variable list (code 1600): formula values attached to an object (a meter's
// columns, the world's time), written to every history frame.
#pragma once

#include <cstdint>

#include "base/handle_list.h"
#include "formula/formula_value.h"
#include "objects/model_object.h"

namespace qleng {

class var_list : public model_object {
 public:
  static constexpr int32_t inline_values = 5;

  var_list();
  ~var_list() override;

  void lock() override;
  engine_object* unlock() override;
  int32_t type_code() const override;
  int32_t family_code() const override;
  // A variable list is its own attached list.
  model_object* variable_list() override;
  int32_t read(token_reader& in) override;
  void register_formulas(world_model& model) override;
  int32_t extra_state_size() const override;
  void write_extra_state(double*& cursor) override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  // Entry i: inline below 5, else the (i - 5)th further value.
  formula_value& at(int32_t i) {
    return i < inline_values ? values[i] : *further.value<formula_value*>(i - inline_values);
  }
  // Entry i evaluated at order 0; 0 when i is not below the count. Inline:
  // the model's time is entry 0, which every drive's right-hand side reads.
  double value_at(int32_t i) { return i < 0 || i >= count ? 0.0 : at(i).value(); }
  // One value, the constant v.
  void set_single(double v);

  int32_t count = 0;
  formula_value values[inline_values];
  handle_list further;

 private:
  void destroy_further();
};

}  // namespace qleng
