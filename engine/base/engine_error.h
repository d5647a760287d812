// Error frames and the recorded error.
//
// A failure travels as an engine_failure exception to the innermost guarded
// section. The section's failure branch releases what it holds and either
// recovers or passes the failure on with raise_error(code_pass_on), which keeps
// the first recorded code, so that code reaches the export.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/engine_codes.h"

namespace qleng {

// The exception a raise throws: the code and object index it was raised with.
struct engine_failure {
  int32_t code;
  int32_t object_index;
};

// One active guarded section; frames link to the previous innermost one.
class error_frame {
public:
  error_frame();
  ~error_frame();
  error_frame(const error_frame&) = delete;
  error_frame& operator=(const error_frame&) = delete;

  // Makes the previous frame the innermost again and answers this frame.
  // Runs at most once: the destructor pops a frame that is still pushed.
  error_frame* pop_error_frame();

private:
  error_frame* link_;
  bool pushed_;
};

// The innermost active frame, or null outside every guarded section.
error_frame* error_frame_head();

// Raises a failure, or performs one of the raise operations (see engine_code
// and raise_operation). Answers only for codes that do not raise.
int32_t raise_error(int32_t code, int32_t object_index = -1);
// Raises 2135 whether or not it was raised before: the failure of a run that
// cannot go on (a step that moves no time on, a state that is not finite).
[[noreturn]] void raise_step_failure(int32_t object_index = -1);

// raise_error(code_pass_on): passes the recorded failure on to the next frame.
[[noreturn]] void pass_on_failure();

// Fills status with the recorded code, the recorded object index and -1, and
// answers the code.
int32_t get_error(int32_t status[3]);

// Records 1202 for a failed allocation outside raise_error (std::bad_alloc).
void record_out_of_memory();

// Runs body() under an error frame. On a failure (a raise, or an allocation the
// standard library could not satisfy) the frame is gone and on_failure() runs.
// Both must answer the same type.
template <class Body, class Failure>
auto guarded(Body&& body, Failure&& on_failure) -> decltype(body()) {
  {
    error_frame frame;
    try {
      if constexpr (std::is_void_v<decltype(body())>) {
        std::forward<Body>(body)();
        frame.pop_error_frame();
        return;
      } else {
        auto result = std::forward<Body>(body)();
        frame.pop_error_frame();
        return result;
      }
    } catch (const engine_failure&) {
    } catch (const std::bad_alloc&) {
      record_out_of_memory();
    }
  }
  return std::forward<Failure>(on_failure)();
}

// A guarded section whose failure branch releases with cleanup() and passes the
// failure on.
template <class Body, class Cleanup>
auto guarded_pass_on(Body&& body, Cleanup&& cleanup) -> decltype(body()) {
  return guarded(std::forward<Body>(body), [&]() -> decltype(body()) {
    cleanup();
    pass_on_failure();
  });
}

// The outermost layer of an export: nothing may leave it as an exception, so
// an unexpected one ends the call with the given result.
template <class Result, class Body>
Result export_boundary(Result fallback, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return fallback;
  }
}

}  // namespace qleng
