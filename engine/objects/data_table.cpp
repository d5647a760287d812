/*
 * Reads a data table from the token stream into one heap block of doubles laid out row after row,
 * and registers its maker for the data table type code. read, reset and drop_sub_objects free the
 * block before anything else, so an old block is let go before a new table is read.
 */
#include "objects/data_table.h"

#include <algorithm>
#include <cstring>

#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/type_codes.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"

namespace qleng {

namespace {

model_object* make_data_table() { return alloc_object<data_table>(); }
const object_maker_registration data_table_maker{object_type::data_table, &make_data_table,
                                                 described_code};

}  // namespace

data_table::~data_table() { free_values(); }

int32_t data_table::type_code() const { return object_type::data_table; }

int32_t data_table::family_code() const { return object_type::data_table; }

void data_table::free_values() {
  free_block(values);
  values = nullptr;
}

int32_t data_table::read(token_reader& in) {
  free_values();
  // Sizes are zeroed first, so a read that stops early leaves an empty table with no block.
  columns = rows = 0;
  in.read_field_head();
  const int32_t c = in.read_integer();
  const int32_t r = in.read_integer();
  if (c < 0 || r < 0) {
    in.record_error(code_bad_integer);
    return 0;
  }
  // The count is taken in 64 bits so two large sizes cannot overflow before the size check: 100000
  // by 100000 gives 10^10 values.
  const int64_t count = static_cast<int64_t>(c) * r;
  if (count * static_cast<int64_t>(sizeof(double)) > block_limit) raise_error(code_out_of_memory);
  if (!in.check_count(count, sizeof(double))) return 0;
  // With zero values no block is taken and values stays null.
  if (count > 0) values = static_cast<double*>(alloc_block(static_cast<size_t>(count) * sizeof(double)));
  columns = c;
  rows = r;
  for (int64_t i = 0; i < count; ++i) values[i] = in.read_double();
  return model_object::read(in);
}

void data_table::reset(int32_t code) {
  model_object::reset(code);
  free_values();
  columns = rows = 0;
}

void data_table::drop_sub_objects() {
  free_values();
  model_object::drop_sub_objects();
}

int32_t data_table::distinct_rows(double* out) const {
  if (values == nullptr || rows == 0) return 0;
  const size_t row_bytes = static_cast<size_t>(columns) * sizeof(double);
  std::memcpy(out, values, row_bytes);
  int32_t copied = 1;
  for (int32_t r = 1; r < rows; ++r) {
    const double* row = values + static_cast<size_t>(r) * columns;
    // Each row is compared with the row before it in the table, not with the last row copied, so
    // rows 1, 1, 2, 1 copy as 1, 2, 1; out needs room for every row.
    if (std::equal(row, row + columns, row - columns)) continue;
    std::memcpy(out + static_cast<size_t>(copied) * columns, row, row_bytes);
    ++copied;
  }
  return copied;
}

}  // namespace qleng
