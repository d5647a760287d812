// Engine result codes as program error numbers: 0 stays 0, the engine's
// memory error 1202 is -108, any other code n is n - 29999. A code whose
// n - 29999 is not a negative 16-bit number (29999 itself, or codes far out of
// the engine's range) is -29999, so that no failure ever reads as success.
#pragma once

#include <cstdint>

int16_t EngineToAppError(int32_t code);
