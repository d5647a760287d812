// Data table (code 1701): columns of numbers stored row after row.
#pragma once

#include <cstdint>

#include "objects/model_object.h"

namespace qleng {

class data_table : public model_object {
 public:
  data_table() = default;
  ~data_table() override;

  int32_t type_code() const override;
  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  // Copies the first row and every row that differs from the one before it;
  // answers the number of rows copied.
  int32_t distinct_rows(double* out) const;
  double value(int32_t row, int32_t column) const { return values[row * columns + column]; }

  int32_t columns = 0;
  int32_t rows = 0;
  double* values = nullptr;

 private:
  void free_values();
};

}  // namespace qleng
