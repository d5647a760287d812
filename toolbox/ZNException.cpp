/*
 * Raises failures as heap-allocated ZNException pointers and defines the pending memory and
 * resource error numbers that the Fail helpers test.
 */
#include "ZNException.h"

int16_t gMemoryError = 0;
int16_t gResourceError = 0;

// Whoever catches the pointer owns it: ErrorOfFailure deletes it, and CatchFailures rethrows the
// same object.
void Failure(int32_t error, int32_t message) {
  throw new ZNException(static_cast<int16_t>(error), message);
}

void FailNIL(const void* pointer) {
  if (pointer == nullptr) Failure(-108, 0);
}

int16_t FailOSErr(int16_t error) {
  if (error != 0) Failure(error, 0);
  return error;
}

// The pending error is cleared before the throw, so one failed resize is raised only once.
void FailMemError() {
  const int16_t error = gMemoryError;
  if (error == 0) return;
  gMemoryError = 0;
  Failure(error, 0);
}

void FailNILResource(const void* resource) {
  // A null resource still fails when no resource error was recorded, using error 2.
  if (resource == nullptr) Failure(gResourceError != 0 ? gResourceError : 2, 0);
}

void FailResError() {
  if (gResourceError != 0) Failure(gResourceError, 0);
}

bool ReserveIsLow() { return false; }

void FailLowReserve() {
  if (ReserveIsLow()) Failure(-107, -25111);
}
