#pragma once
// The state of keys and mouse buttons at this moment, and the system beep.
#include "windef.h"

namespace platform {

inline constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_SHIFT = 0x10,
                     VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_DECIMAL = 0x6E;

// The high bit (0x8000) is set while the key or button is down.
int16_t GetAsyncKeyState(int virtualKey);
// The message pump reports key presses and releases here, so that keys with
// no modifier role (Escape, the keypad's decimal key) are known too.
void NoteKeyState(int virtualKey, bool down);

inline constexpr UINT MB_OK = 0x0;
BOOL MessageBeep(UINT type);

}  // namespace platform
