#pragma once
// The MDI client: the window class "MDICLIENT", a child of a frame that holds
// the document windows (MDI children) as its own child windows and keeps one
// of them active. The layer draws no frames, so a child has no caption; it is
// activated by a click inside it, by WM_MDIACTIVATE or WM_MDINEXT
// (Ctrl+F6), and closed with Ctrl+F4 or its system menu.
//
// Messages to the client (the Windows numbers, message.h): WM_MDICREATE
// (MDICREATESTRUCT*; answers the child), WM_MDIDESTROY (child),
// WM_MDIACTIVATE (child), WM_MDINEXT (child or null, nonzero lParam for the
// previous one), WM_MDIMAXIMIZE, WM_MDIRESTORE (child), WM_MDITILE
// (MDITILE_*), WM_MDICASCADE, WM_MDIICONARRANGE, WM_MDIGETACTIVE (answers the
// active child; BOOL* in lParam learns whether it is maximised), WM_MDISETMENU
// (frame menu; answers the frame's menu before).
//
// A child receives WM_MDIACTIVATE with the deactivated child in wParam and the
// activated one in lParam: the one losing activation first. While a child is
// maximised it fills the client and the frame's menu bar has the child's
// system menu in front (every other popup one position further on).
#include "message.h"
#include "window.h"

namespace platform {

inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr UINT MDITILE_VERTICAL = 0x0, MDITILE_HORIZONTAL = 0x1, MDITILE_SKIPDISABLED = 0x2;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
// System commands (WM_SYSCOMMAND) of a child's system menu.
inline constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
                      SC_NEXTWINDOW = 0xF040, SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
inline constexpr const char* kMdiClientClass = "MDICLIENT";

// WM_CREATE's lpCreateParams for the client (the layer keeps no list of children in a window menu).
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu = nullptr;
  UINT idFirstChild = 0;
};

struct MDICREATESTRUCT {
  LPCSTR szClass = nullptr;
  LPCSTR szTitle = nullptr;
  HINSTANCE hOwner = nullptr;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  DWORD style = 0;
  LPARAM lParam = 0;
};

// Registers "MDICLIENT" (done by the first client made through CMDIFrameWnd,
// or by a caller that makes one with CreateWindowEx).
void RegisterMdiClientClass();
// What an MDI child passes on: closing asks the client to destroy it, system
// commands restore, maximise, minimise, close or go to the next child, a click
// activates it.
LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 closes and Ctrl+F6 (with Shift the other way) switches the active child; true when the key was one.
BOOL TranslateMDISysAccel(HWND client, MSG* msg);

}  // namespace platform
