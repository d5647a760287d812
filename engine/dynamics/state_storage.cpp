#include "dynamics/state_storage.h"

#include "math/row_pointer_matrix.h"

namespace qleng {

void state_storage::size_for(int32_t records) {
  if (capacity < records) {
    free();
    double** s = matrix_of_doubles(state_handle, slot_count, records * state_record);
    double** d = guarded_pass_on(
        [&] { return matrix_of_doubles(derivative_handle, slot_count, records * derivative_record); },
        [&] {
          matrix_free(s);
          state_handle = nullptr;
        });
    // Fresh slots start at zero: the limit checks read the derivatives of
    // every body, also of those a step never wrote.
    zero_matrix(s, slot_count, records * state_record);
    zero_matrix(d, slot_count, records * derivative_record);
    for (int32_t i = 0; i < slot_count; ++i) {
      states[i] = s[i];
      derivatives[i] = d[i];
    }
    capacity = records;
  }
  for (int32_t i = 0; i < slot_count; ++i) {
    zero_vector(states[i] + (records - 1) * state_record, state_record);
    zero_vector(derivatives[i] + (records - 1) * derivative_record, derivative_record);
  }
}

void state_storage::free() {
  matrix_free(static_cast<double**>(state_handle));
  matrix_free(static_cast<double**>(derivative_handle));
  *this = state_storage{};
}

}  // namespace qleng
