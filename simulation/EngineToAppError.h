// Engine result codes as program error numbers: 0 stays 0, the engine's
// memory error 1202 is -108, any other code n is n - 29999 (16 bits).
#pragma once

#include <cstdint>

int16_t EngineToAppError(int32_t code);
