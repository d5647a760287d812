#pragma once
// The message queue: posted and sent messages, polling and waiting, timers by
// id, translation of keys into characters, dispatch to window procedures.
//
// Order of retrieval (as Windows has it): messages sent from the windowing
// system are delivered while a message is being looked for; then posted
// messages, then input (mouse, keys), then the quit request, then paint for a
// window with an update area, then due timers.
#include "windef.h"

namespace platform {

inline constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                      WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
                      WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
                      WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C, WM_SETCURSOR = 0x0020,
                      WM_MOUSEACTIVATE = 0x0021, WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCHITTEST = 0x0084,
                      WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
                      WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
                      WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_MOUSEMOVE = 0x0200,
                      WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                      WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206,
                      WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MBUTTONDBLCLK = 0x0209,
                      WM_MOUSEWHEEL = 0x020A, WM_CAPTURECHANGED = 0x0215, WM_USER = 0x0400,
                      WM_GETMINMAXINFO = 0x0024, WM_NEXTDLGCTL = 0x0028, WM_DRAWITEM = 0x002B,
                      WM_MEASUREITEM = 0x002C, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
                      WM_NOTIFY = 0x004E, WM_CONTEXTMENU = 0x007B,
                      WM_GETDLGCODE = 0x0087, WM_INITDIALOG = 0x0110, WM_INITMENU = 0x0116,
                      WM_INITMENUPOPUP = 0x0117, WM_MENUSELECT = 0x011F, WM_ENTERIDLE = 0x0121,
                      WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
                      WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137,
                      WM_CTLCOLORSTATIC = 0x0138, WM_MDICREATE = 0x0220, WM_MDIDESTROY = 0x0221,
                      WM_MDIACTIVATE = 0x0222, WM_MDIRESTORE = 0x0223, WM_MDINEXT = 0x0224,
                      WM_MDIMAXIMIZE = 0x0225, WM_MDITILE = 0x0226, WM_MDICASCADE = 0x0227,
                      WM_MDIICONARRANGE = 0x0228, WM_MDIGETACTIVE = 0x0229, WM_MDISETMENU = 0x0230,
                      WM_IDLEUPDATECMDUI = 0x0363;
// A control's notification offered back to the control's own object comes as
// this base plus the message number (WM_COMMAND arrives as 0xBD11).
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Key-state flags of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;
// WM_SIZE kinds, WM_ACTIVATE states, WM_SETCURSOR hit code.
inline constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
inline constexpr WPARAM WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
inline constexpr int HTCLIENT = 1;
// WM_MOUSEACTIVATE's answers.
inline constexpr LRESULT MA_ACTIVATE = 1, MA_NOACTIVATE = 3;
// PeekMessage options.
inline constexpr UINT PM_NOREMOVE = 0x0, PM_REMOVE = 0x1, PM_NOYIELD = 0x2;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, uintptr_t, DWORD);

// Waits for a message; answers 0 for WM_QUIT, else nonzero. A window filter
// takes the window's and its descendants' messages; min = max = 0 takes all.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Looks without waiting; answers whether a message was there.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until a message is there or the timeout runs out (milliseconds).
void WaitMessage(DWORD timeout = 0xFFFFFFFF);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Posting to no window posts a message of the thread (dispatched to nobody).
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Whether messages of the given kinds wait: QS_* bits.
inline constexpr UINT QS_KEY = 0x1, QS_MOUSE = 0x6, QS_POSTMESSAGE = 0x8, QS_TIMER = 0x10, QS_PAINT = 0x20,
                      QS_ALLINPUT = 0xFF;
DWORD GetQueueStatus(UINT flags);

// A timer repeats every `elapse` milliseconds until killed; one WM_TIMER at
// most waits per timer. Setting an existing id again restarts it.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, uintptr_t id);

// The message being dispatched (the one GetMessage or PeekMessage took last).
const MSG& GetCurrentMessage();
DWORD GetMessageTime();
// The cursor's screen position of that message: x in the low word, y in the high word.
DWORD GetMessagePos();

}  // namespace platform
