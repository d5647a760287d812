/*
 * Passes window timer calls straight to the platform's SetTimer and KillTimer.
 */
#include "WindowTimers.h"

uintptr_t DoSetTimer(platform::HWND window, uintptr_t identifier, uint32_t milliseconds, platform::TIMERPROC function) {
  return platform::SetTimer(window, identifier, milliseconds, function);
}

void DoKillTimer(platform::HWND window, uintptr_t identifier) { platform::KillTimer(window, identifier); }
