#pragma once
// The bar areas of a top-level window: a bar window (a child of the frame)
// placed in one of them sits outside the client area, beside the menu bar,
// and keeps the height (or, at the sides, the width) it was made with.
#include "windef.h"

namespace platform {

inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801, AFX_IDW_DOCKBAR_TOP = 0xE81B, AFX_IDW_DOCKBAR_LEFT = 0xE81C,
                      AFX_IDW_DOCKBAR_BOTTOM = 0xE81D, AFX_IDW_DOCKBAR_RIGHT = 0xE81E;

// Places `bar` (a child window of `frame`) in the frame's area `side`; false for windows that do not fit.
BOOL SetFrameBar(HWND frame, HWND bar, UINT side);

}  // namespace platform
