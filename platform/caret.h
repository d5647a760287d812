#pragma once
// The caret: one blinking-free block per application, owned by one window,
// shown inverted over what the window shows (never drawn into its image, so
// the window's pixels stay its own). It starts hidden; each HideCaret needs a
// ShowCaret to show it again.
#include "windef.h"

namespace platform {

// The bitmap is not used: the caret is a solid block of width by height.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Fail unless the window (null: any) owns the caret.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
// In the owner's client coordinates.
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);

}  // namespace platform
