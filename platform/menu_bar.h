#pragma once
// Menus on windows: a top-level window's menu bar, context menus and
// accelerator keys, with the messages of the window system in its order.
#include "menu.h"
#include "message.h"

namespace platform {

// Gives a top-level window its menu bar (null removes it); the window does not own the menu.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// Shows the menu bar again after its menu data changed (while one of its
// popups shows, once they close). A window with a menu bar has its client area
// below the bar: its rectangle stays the client area.
BOOL DrawMenuBar(HWND hwnd);

// A context menu at a screen point, owned by `owner`: WM_INITMENU and
// WM_INITMENUPOPUP are sent, the program's messages keep flowing while it
// shows, WM_MENUSELECT with 0xFFFF flags tells it closed. With TPM_RETURNCMD
// the pick is answered (0 for none); otherwise it is posted as WM_COMMAND.
inline constexpr UINT TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_RETURNCMD = 0x100;
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);

// Input as if the user clicked: an entry of a window's menu bar (by
// position), an item of the popup that shows on top (by position, a popup
// item opens it), or away from the popups (closing them).
BOOL InjectMenuBarClick(HWND hwnd, int position);
BOOL InjectMenuItemClick(int position);
BOOL InjectMenuCancel();

// A key press that matches an entry of the table becomes the entry's command:
// WM_INITMENU and (when the command is in a popup of the window's menu)
// WM_INITMENUPOPUP are sent first; a command whose item is then disabled is
// not sent; otherwise WM_COMMAND (high word 1) is sent. Answers whether the
// key matched (it is then not dispatched).
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

}  // namespace platform
