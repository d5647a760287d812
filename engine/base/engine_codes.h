// The engine's error and warning codes, named for its own code; the numbers
// and their meanings are the public table of qleng.h. Errors travel through
// raise_error and come back from the guarded exports; warnings are kept by
// post_warning and come back from run_world in status[0..2].
#pragma once

#include <cstdint>

#include "qleng.h"

namespace qleng {

enum engine_code : int32_t {
  code_none = 0,

  // Reader of the world description.
  code_end_of_data = QLENG_END_OF_DATA,
  code_bad_real = QLENG_BAD_REAL,
  code_bad_integer = QLENG_BAD_INTEGER,
  code_bad_character = QLENG_BAD_CHARACTER,
  code_long_skipped_list = QLENG_LONG_SKIPPED_LIST,
  code_open_comment = QLENG_OPEN_COMMENT,
  code_long_string = QLENG_LONG_STRING,
  code_long_token = QLENG_LONG_TOKEN,
  code_missing_part = QLENG_MISSING_PART,
  code_bad_field_kind = QLENG_BAD_FIELD_KIND,
  code_nested_comment = QLENG_NESTED_COMMENT,

  // Formula language.
  code_formula_syntax = QLENG_FORMULA_SYNTAX,
  code_formula_types = QLENG_FORMULA_TYPES,
  code_formula_too_long = QLENG_FORMULA_TOO_LONG,
  code_formula_kind = QLENG_FORMULA_KIND,
  code_formula_text = QLENG_FORMULA_TEXT,
  code_formula_empty = QLENG_FORMULA_EMPTY,
  code_no_effect_first = 1187,  // 1187 to 1191: raising them has no effect
  code_no_effect_last = 1191,

  // Memory and history.
  code_history_full = QLENG_HISTORY_FULL,
  code_out_of_memory = QLENG_OUT_OF_MEMORY,
  code_history_layout = QLENG_HISTORY_LAYOUT,
  code_too_many_bodies = QLENG_TOO_MANY_BODIES,

  // Objects of the world description.
  code_too_many_links = QLENG_TOO_MANY_LINKS,
  code_group_body_missing = QLENG_GROUP_BODY_MISSING,
  code_object_missing = QLENG_OBJECT_MISSING,
  code_point_body_missing = QLENG_POINT_BODY_MISSING,
  code_constraint_body = QLENG_CONSTRAINT_BODY,
  code_constraint_points = QLENG_CONSTRAINT_POINTS,
  code_constraint_kind = QLENG_CONSTRAINT_KIND,
  code_unknown_type = QLENG_UNKNOWN_TYPE,

  code_not_available = QLENG_NOT_AVAILABLE,

  code_singular = QLENG_SINGULAR,
  code_not_simple = QLENG_NOT_SIMPLE,

  // Run.
  code_stopped = QLENG_STOPPED,
  code_acceleration = QLENG_ACCELERATION,
  code_velocity = QLENG_VELOCITY,
  code_pair_kinematics = QLENG_PAIR_KINEMATICS,
  code_redundant = QLENG_REDUNDANT,
  code_zero_mass = QLENG_ZERO_MASS,
  code_mass_ratio = QLENG_MASS_RATIO,
  code_shape_inside = QLENG_SHAPE_INSIDE,
  code_no_effect_2115 = 2115,  // warning operation that does nothing
  code_deviation = QLENG_DEVIATION,
  code_inconsistent = QLENG_INCONSISTENT,
  code_step_too_small = QLENG_STEP_TOO_SMALL,
  code_no_effect_2136 = 2136,  // raising it has no effect

  code_pass_on = QLENG_PASS_ON,
};

// Operations of raise_error that do not raise.
enum raise_operation : int32_t {
  raise_rearm = -2,        // clear the once flag and the recorded object index
  raise_object_index = -7, // answer the recorded object index
  raise_clear = -1,        // clear the recorded code
  raise_query = 0,         // answer the recorded code
};

// Operations of post_warning that keep no warning.
enum warning_operation : int32_t {
  warning_end_frame = -6,  // with an index: set the floor; without: end the frame
  warning_demote = -5,     // a kept 2111 becomes 2128
  warning_restore = -4,    // restore the record from the saved record
  warning_save = -3,       // copy the record to the saved record
  warning_clear = -2,      // clear the record and the saved record
};

}  // namespace qleng
