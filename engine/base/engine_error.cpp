/*
 * Keeps the chain of error frames, the recorded code, the recorded object index and a once flag as
 * file state shared by every guarded section. raise_error either performs one of its operations,
 * answering a value, or records the code and throws engine_failure to the innermost guarded
 * section.
 */
#include "base/engine_error.h"

namespace qleng {

namespace {

error_frame* frame_head = nullptr;
int32_t recorded_code = 0;
int32_t recorded_object_index = -1;
int32_t once_flag = 0;

bool has_no_effect(int32_t code) {
  return (code >= code_no_effect_first && code <= code_no_effect_last) ||
         code == code_no_effect_2136;
}

}  // namespace

error_frame::error_frame() : link_(frame_head), pushed_(true) { frame_head = this; }

error_frame::~error_frame() { pop_error_frame(); }

error_frame* error_frame::pop_error_frame() {
  if (pushed_) {
    frame_head = link_;
    pushed_ = false;
  }
  return this;
}

error_frame* error_frame_head() { return frame_head; }

int32_t raise_error(int32_t code, int32_t object_index) {
  switch (code) {
    case raise_rearm:
      once_flag = 0;
      recorded_object_index = -1;
      return recorded_code;
    case raise_object_index:
      return recorded_object_index;
    case raise_clear:
      recorded_code = 0;
      return 0;
    case raise_query:
      return recorded_code;
    default:
      break;
  }
  // These codes neither record nor throw, and answer 0.
  if (has_no_effect(code)) return 0;
  // Code 2135 is thrown only the first time until the once flag is cleared by raise_rearm;
  // raise_step_failure clears it first, so it always throws.
  if (code == code_step_too_small) {
    if (once_flag) return 0;
    once_flag = 1;
  }
  // An index of -1 keeps the earlier recorded index, so a pass-on carries the first failure's
  // object on.
  if (object_index != -1) recorded_object_index = object_index;
  // A pass-on keeps the recorded code, so the thrown failure carries the original code outward.
  if (code != code_pass_on) recorded_code = code;
  throw engine_failure{recorded_code, recorded_object_index};
}

void raise_step_failure(int32_t object_index) {
  once_flag = 0;
  raise_error(code_step_too_small, object_index);
  __builtin_unreachable();
}

void pass_on_failure() {
  raise_error(code_pass_on);
  __builtin_unreachable();
}

int32_t get_error(int32_t status[3]) {
  status[0] = recorded_code;
  status[1] = recorded_object_index;
  status[2] = -1;
  return recorded_code;
}

void record_out_of_memory() { recorded_code = code_out_of_memory; }

}  // namespace qleng
