// The process-wide number, with its decimal text, that the next world
// object made is given. Start-up sets it to 1; the world advances it.
#pragma once

#include <cstdint>

#include "PString.h"

int16_t NextWorldNumber();
const Str255& NextWorldNumberText();
void SetNextWorldNumber(int16_t number);
