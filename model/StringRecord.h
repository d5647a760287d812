// The string record of the file format: a short, a long and a string.
#pragma once

#include <cstdint>

#include "PString.h"

struct StringRecord {
  int16_t kind = 0;
  int32_t value = 0;
  Str255 text;
};
