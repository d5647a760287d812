// The failure convention: every failure outside the engine travels as a
// heap-allocated ZNException thrown by pointer, raised only through Failure
// and its family, and caught by guarded blocks that clean up and pass it on.
#pragma once

#include <cstdint>

class ZNException {
public:
  ZNException(int16_t error, int32_t message) : fError(error), fMessage(message) {}
  virtual ~ZNException() = default;

  int16_t fError;    // the reason; 0 is a silent failure
  int32_t fMessage;  // high half a string-list id, low half an item; 0 for none
};

// Builds a message number from a string list and an item of it.
constexpr int32_t MessageNumber(int32_t list, int32_t item) {
  return static_cast<int32_t>((static_cast<uint32_t>(list) << 16) | static_cast<uint16_t>(item));
}

// The system's error numbers that several subsystems raise themselves.
constexpr int16_t kMemoryFull = -108;  // a block could not be allocated or grown
constexpr int16_t kIOError = -36;      // a read or write of a file failed

// The pending memory error, set by the handle services when a resize fails.
extern int16_t gMemoryError;
// The resource error: nothing sets it, so it stays 0.
extern int16_t gResourceError;

[[noreturn]] void Failure(int32_t error, int32_t message);
void FailNIL(const void* pointer);
int16_t FailOSErr(int16_t error);
void FailMemError();
void FailNILResource(const void* resource);
void FailResError();
bool ReserveIsLow();
void FailLowReserve();
inline void Success() {}

// A failure handler of a guarded block: (error, message, context).
using FailureHandler = void (*)(int16_t error, int32_t message, void* context);

// Runs body; when a ZNException escapes it, calls handler with the exception's
// numbers and context, then throws the same exception object on. Other
// exceptions pass through without running the handler.
template <class Body>
void CatchFailures(Body&& body, FailureHandler handler, void* context) {
  try {
    body();
  } catch (ZNException* failure) {
    handler(failure->fError, failure->fMessage, context);
    throw;
  }
  Success();
}

// The converting form: runs body and answers 0, or the error number of a
// ZNException that escaped it (the exception object is deleted).
template <class Body>
int16_t ErrorOfFailure(Body&& body) {
  try {
    body();
  } catch (ZNException* failure) {
    const int16_t error = failure->fError;
    delete failure;
    return error;
  }
  return 0;
}
