// The engine's error and warning codes. Errors travel through raise_error and
// come back from the guarded exports; warnings are kept by post_warning and come
// back from run_world in status[0..2].
#pragma once

#include <cstdint>

#include "qleng.h"

namespace qleng {

enum engine_code : int32_t {
  code_none = 0,

  // Reader of the world description.
  code_end_of_data = 1000,        // end of data inside a token or record
  code_bad_real = 1001,           // a real-number token did not convert
  code_bad_integer = 1002,        // an integer token did not convert
  code_bad_character = 1006,      // a character that starts no token, or a lone "/"
  code_long_skipped_list = 1007,  // a skipped list field has more than 100 entries
  code_open_comment = 1009,       // a comment is not closed before the end of the data
  code_long_string = 1011,        // a quoted string of 99 or more characters
  code_long_token = 1012,         // a bare token of 99 or more characters
  code_missing_part = 1013,       // a required record part is missing
  code_bad_field_kind = 1015,     // a field kind other than 1 or 2
  code_nested_comment = 1016,     // a comment opened inside a comment

  // Formula language.
  code_formula_syntax = 1180,     // syntax error, or a registered formula did not compile
  code_formula_types = 1181,      // no overload accepts the operand types; non-scalar result
  code_formula_too_long = 1182,   // program exceeds the 4096-byte code buffer
  code_formula_kind = 1183,       // no type descriptor has a keyword's kind
  code_formula_text = 1184,       // formula text longer than 2048 characters
  code_formula_empty = 1185,      // an empty expression or operand
  code_no_effect_first = 1187,    // 1187 to 1191: raising them has no effect
  code_no_effect_last = 1191,

  // Memory and history.
  code_history_full = 1201,       // the history buffer is too small for the next frame
  code_out_of_memory = 1202,      // allocation failed, above the block limit, or a pool is full

  // Objects of the world description.
  code_too_many_links = 1312,     // a constraint lists more than 15 points or 15 drives
  code_group_body_missing = 1320, // a force group names a body that is not in the world
  code_object_missing = 1330,     // a body or spline point names a missing object
  code_point_body_missing = 1340, // a point names a body that is not in the world
  code_constraint_points = 1341,  // 1341, 1342, 1361: a constraint names unfit objects
  code_constraint_objects = 1342,
  code_constraint_kind = 1361,
  code_unknown_type = 1360,       // unknown type code in the world description

  code_not_available = QLENG_NOT_AVAILABLE,  // entry point not in this build

  code_singular = 2002,           // singular matrix in the LU decomposition (returned)
  code_not_simple = 2010,         // a polygon that is not simple

  // Run.
  code_stopped = 2101,            // the progress callback asked to stop
  code_acceleration = 2102,       // warning: a body's acceleration exceeds the limit
  code_velocity = 2103,           // warning: a body's velocity exceeds the limit
  code_pair_kinematics = 2104,    // warning: point-pair kinematics
  code_redundant = 2107,          // warning: singular system with a small residual
  code_zero_mass = 2109,          // warning: a body with zero (or negative) mass or moment
  code_mass_ratio = 2110,         // warning: extreme mass ratio in one connected group
  code_shape_inside = 2111,       // warning: a shape lies wholly inside another
  code_no_effect_2115 = 2115,     // warning operation that does nothing
  code_deviation = 2128,          // warning: a constraint deviates beyond its tolerance at start
  code_inconsistent = 2130,       // warning: inconsistent constraints
  code_step_too_small = 2135,     // the variable step became too small (once until re-armed)
  code_no_effect_2136 = 2136,     // raising it has no effect

  code_pass_on = 2400,            // pass the recorded failure on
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
