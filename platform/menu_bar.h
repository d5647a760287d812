#pragma once
// Menus on windows: a top-level window's menu bar, context menus and
// accelerator keys, with the messages of the window system in its order.
#include "menu.h"
#include "message.h"

namespace platform {

// Gives a top-level window its menu bar (null removes it); the window does not own the menu.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Shows the menu bar again after its menu data changed.
BOOL DrawMenuBar(HWND hwnd);

// A key press that matches an entry of the table becomes the entry's command:
// WM_INITMENU and (when the command is in a popup of the window's menu)
// WM_INITMENUPOPUP are sent first; a command whose item is then disabled is
// not sent; otherwise WM_COMMAND (high word 1) is sent. Answers whether the
// key matched (it is then not dispatched).
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

}  // namespace platform
