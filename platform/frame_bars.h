#pragma once
// The bar areas of a top-level window: a bar window (a child of the frame)
// placed in one of them sits outside the client area, beside the menu bar.
// SetFrameBar gives a bar a line of its own across the area, keeping the
// height (or, at the sides, the width) it was made with; DockFrameBar puts it
// in a row of bars (a column at the sides) at its own size, rows in order from
// the top (from the left); FloatFrameBar shows it in a tool window of its own
// that stays above the frame.
#include <vector>

#include "windef.h"

namespace platform {

inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801, AFX_IDW_DOCKBAR_TOP = 0xE81B, AFX_IDW_DOCKBAR_LEFT = 0xE81C,
                      AFX_IDW_DOCKBAR_RIGHT = 0xE81D, AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,
                      AFX_IDW_DOCKBAR_FLOAT = 0xE81F;

// Places `bar` (a child window of `frame`) in the frame's area `side`; false for windows that do not fit.
BOOL SetFrameBar(HWND frame, HWND bar, UINT side);
// Docks `bar` in row `row` of the side at place `index` (clamped); with
// newRow a new row is made at position `row` (clamped) for it.
BOOL DockFrameBar(HWND frame, HWND bar, UINT side, int row, int index, BOOL newRow);
// Shows `bar` in a tool window of its own whose client area starts at `screen`.
BOOL FloatFrameBar(HWND frame, HWND bar, POINT screen);
// Where a bar sits: its side (AFX_IDW_DOCKBAR_FLOAT when floating, 0 when
// neither), its row and its place in the row (-1 for a bar on a line of its own or not placed).
BOOL GetFrameBarPlace(HWND bar, UINT* side, int* row, int* index);
// The bars of each row of a side, in order.
std::vector<std::vector<HWND>> GetFrameBarRows(HWND frame, UINT side);

}  // namespace platform
