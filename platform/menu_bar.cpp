#include "menu_bar.h"

#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

// The popup of `menu` (at any depth) that holds the command directly, with its position in its parent.
bool FindPopupOf(HMENU menu, UINT id, HMENU* popup, int* position, int depth = 0) {
  if (depth > 16) return false;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub) continue;
    for (int j = 0; j < GetMenuItemCount(sub); ++j)
      if (GetMenuItemID(sub, j) == id) {
        *popup = sub;
        *position = i;
        return true;
      }
    if (FindPopupOf(sub, id, popup, position, depth + 1)) return true;
  }
  return false;
}

BYTE ModifiersDown(const MSG& msg) {
  BYTE mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0 || msg.message == WM_SYSKEYDOWN) mods |= FALT;
  return mods;
}

}  // namespace

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!IsWindow(hwnd) || (hwnd->style & WS_CHILD)) return FALSE;
  hwnd->menu = menu;
  return DrawMenuBar(hwnd);
}

HMENU GetMenu(HWND hwnd) { return IsWindow(hwnd) ? hwnd->menu : nullptr; }

BOOL DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  if (!IsWindow(hwnd) || !table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  WORD command = AcceleratorCommand(table, static_cast<WORD>(msg->wParam), ModifiersDown(*msg));
  if (!command) return 0;
  if (HMENU menu = GetMenu(hwnd)) {
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    HMENU popup = nullptr;
    int position = 0;
    if (IsWindow(hwnd) && FindPopupOf(menu, command, &popup, &position))
      SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    UINT state = IsWindow(hwnd) ? GetMenuState(menu, command, MF_BYCOMMAND) : kNoMenuItem;
    if (state != kNoMenuItem && (state & (MF_GRAYED | MF_DISABLED))) return 1;
  }
  SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(MAKELONG(command, 1)), 0);
  return 1;
}

}  // namespace platform
