#pragma once
// The messages, styles and notification codes of the controls the layer
// draws (buttons, statics, edit fields, list and combo boxes, scroll bars,
// trackbars, progress bars), with their Windows values.
#include "windef.h"

namespace platform {

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
                      BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5, BM_GETIMAGE = 0x00F6, BM_SETIMAGE = 0x00F7;
inline constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;

}  // namespace platform
