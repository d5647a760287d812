#pragma once
// Start of the layer, the clock, and the few process-wide services around it.
#include <functional>
#include <string>

#include "windef.h"

namespace platform {

// Creates the application object of the windowing system once (further calls
// do nothing). Every window, message and message box needs it. Numbers keep
// the C locale's form afterwards (Qt would take the user's).
void InitApplication(int argc, char** argv);
bool ApplicationStarted();

// Milliseconds since the layer started, from a monotonic clock.
DWORD GetTickCount();
// Sixtieths of a second: the milliseconds (as a signed 32-bit value) times 0.06.
LONG GetTickCount60();
// Replaces the clock that GetTickCount, the timers and double-click detection
// read (tests advance time by hand); an empty function restores the real one.
void SetMillisecondClock(std::function<DWORD()> clock);

// The user's configuration folder for this program (created on demand), with
// a trailing '/': $XDG_CONFIG_HOME/kn/ or ~/.config/kn/.
std::string ConfigurationDirectory();

}  // namespace platform
