#pragma once
// Virtual-key codes (the Windows values) and the state of keys and buttons.
#include "keystate.h"

namespace platform {

// Beside those of keystate.h.
inline constexpr int VK_CANCEL = 0x03, VK_BACK = 0x08,
                     VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
                     VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_SPACE = 0x20,
                     VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                     VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F,
                     VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
                     VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F4 = 0x73, VK_F24 = 0x87, VK_NUMLOCK = 0x90, VK_OEM_PLUS = 0xBB,
                     VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE;

// The state of a key as of the message being handled: the high bit (0x8000)
// is set while it is down. Here it is the state at this moment.
int16_t GetKeyState(int virtualKey);

}  // namespace platform
