/*
 * Maps the error numbers the interpreter raises to their message texts. BasicError calls it when
 * it is built from a number alone, so every such error carries its message.
 */
#include "basic_error.h"

namespace basic {

std::string ErrorMessage(int32_t number) {
  switch (number) {
    case kErrInvalidCall: return "Invalid procedure call or argument";
    case kErrOverflow: return "Overflow";
    case kErrOutOfMemory: return "Out of memory";
    case kErrSubscript: return "Subscript out of range";
    case kErrArrayLocked: return "This array is fixed or temporarily locked";
    case kErrDivisionByZero: return "Division by zero";
    case kErrTypeMismatch: return "Type mismatch";
    case kErrStopped: return "User interrupt occurred";
    case kErrResumeWithoutError: return "Resume without error";
    case kErrOutOfStack: return "Out of stack space";
    case kErrNotDefined: return "Sub or Function not defined";
    case kErrObjectNotSet: return "Object variable or With block variable not set";
    case kErrInvalidUseOfNull: return "Invalid use of Null";
    case kErrObjectRequired: return "Object required";
    case kErrNoSuchMember: return "Object doesn't support this property or method";
    case kErrArgumentNotOptional: return "Argument not optional";
    case kErrWrongArguments: return "Wrong number of arguments or invalid property assignment";
    // Any number without its own text, such as one a script raises itself, gets this generic
    // message.
    default: return "Application-defined or object-defined error";
  }
}

}  // namespace basic
