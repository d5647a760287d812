// Window timers by identifier, for the run command and the progress callback.
#pragma once

#include <cstdint>

#include "platform/message.h"

// The platform's timer identifier, 0 when none was made.
uintptr_t DoSetTimer(platform::HWND window, uintptr_t identifier, uint32_t milliseconds, platform::TIMERPROC function);
void DoKillTimer(platform::HWND window, uintptr_t identifier);
