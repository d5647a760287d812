#pragma once
// Run-time and compile errors of the interpreter: a number and its message.
#include <cstdint>
#include <string>

namespace basic {

// The usual BASIC error numbers that the interpreter itself raises.
enum ErrorNumber : int32_t {
  kErrResumeWithoutError = 20,
  kErrInvalidCall = 5,
  kErrOverflow = 6,
  kErrOutOfMemory = 7,
  kErrSubscript = 9,
  kErrArrayLocked = 10,
  kErrDivisionByZero = 11,
  kErrTypeMismatch = 13,
  kErrStopped = 18,
  kErrOutOfStack = 28,
  kErrNotDefined = 35,
  kErrObjectNotSet = 91,
  kErrInvalidUseOfNull = 94,
  kErrObjectRequired = 424,
  kErrNoSuchMember = 438,
  kErrArgumentNotOptional = 449,
  kErrWrongArguments = 450,
};

// The message of a standard error number ("Application-defined or
// object-defined error" for numbers without one of their own).
std::string ErrorMessage(int32_t number);

// A run-time error on its way to the handler of the running procedure.
struct BasicError {
  int32_t number;
  std::string message;
  explicit BasicError(int32_t n) : number(n), message(ErrorMessage(n)) {}
  BasicError(int32_t n, std::string m) : number(n), message(std::move(m)) {}
};

}  // namespace basic
