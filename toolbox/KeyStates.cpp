/*
 * Answers whether keys are held down right now by polling the platform layer, with Control serving
 * both command-key queries.
 */
#include "KeyStates.h"

#include "platform/keystate.h"

namespace {
// The high bit of the state word is set while the key is held down.
bool Down(int key) { return platform::GetAsyncKeyState(key) & 0x8000; }
}  // namespace

bool ShiftKeyDown() { return Down(platform::VK_SHIFT); }
bool ControlKeyDown() { return Down(platform::VK_CONTROL); }
bool CommandKeyDown() { return ControlKeyDown(); }
bool CommandKeyDown2() { return ControlKeyDown(); }
bool DecimalKeyDown() { return Down(platform::VK_DECIMAL); }
bool EscapeKeyDown() { return Down(platform::VK_ESCAPE); }
bool UserWantsToStop() { return (ControlKeyDown() && DecimalKeyDown()) || EscapeKeyDown(); }
void SysBeep() { platform::MessageBeep(platform::MB_OK); }
