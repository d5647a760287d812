/*
 * Collects warnings into one record that keeps the highest code posted, filtered by the current
 * world's switches. Operation codes save, restore, clear or demote that record, and a frame end
 * either moves the floor or empties the record.
 */
#include "base/engine_warning.h"

#include "base/engine_codes.h"

namespace qleng {

warning_switches current_warning_switches;

namespace {

// A code of 0 lies below any positive code, so the first switched-on warning replaces it.
constexpr warning_record empty_record{0, -1, -1};

warning_record record = empty_record;
warning_record saved_record = empty_record;
int32_t warning_floor = 0;

// Whether the world settings let this warning code be kept.
bool switched_on(int32_t code) {
  switch (code) {
    case code_acceleration:
    case code_velocity:
    case code_pair_kinematics:
    case code_mass_ratio:
    case code_shape_inside:
      return current_warning_switches.accuracy != 0;
    case code_redundant:
      return current_warning_switches.redundant != 0;
    case code_deviation:
      return current_warning_switches.deviation != 0;
    case code_inconsistent:
      // An inconsistency is dropped while a deviation or shape-inside warning is the record.
      return record.code != code_deviation && record.code != code_shape_inside &&
             current_warning_switches.inconsistent != 0;
    default:
      return true;
  }
}

void end_frame(int32_t first_index) {
  if (first_index != -1) {
    // An index sets the floor directly; without one, a record above the floor lifts it, otherwise
    // record and saved copy are emptied.
    warning_floor = first_index;
  } else if (record.code > warning_floor) {
    warning_floor = record.code;
  } else {
    record = saved_record = empty_record;
  }
}

}  // namespace

const warning_record* post_warning(int32_t code, int32_t first_index, int32_t second_index) {
  switch (code) {
    case warning_end_frame:
      end_frame(first_index);
      break;
    case warning_demote:
      if (record.code == code_shape_inside) record.code = code_deviation;
      break;
    case warning_restore:
      record = saved_record;
      break;
    case warning_save:
      saved_record = record;
      break;
    case warning_clear:
      record = saved_record = empty_record;
      break;
    case code_none:
    case code_not_simple:
    case code_no_effect_2115:
      break;
    default:
      // Only a strictly higher code replaces the record, so the first of equal codes keeps its
      // indices.
      if (switched_on(code) && record.code < code) record = {code, first_index, second_index};
      break;
  }
  return &record;
}

}  // namespace qleng
