#pragma once
// Windows: classes, creation and destruction, parents and children, showing,
// moving and sizing, update areas and painting, capture, focus, activation.
//
// A window's rectangle is its client area: the layer draws no frame of its
// own (a top-level window's frame belongs to the desktop), so the window and
// client rectangles have the same size. Each window keeps a backing image of
// its client area; device contexts draw into it at any time and the screen
// shows it.
#include <string>

#include "message.h"
#include "windef.h"

namespace platform {

inline constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                       WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                       WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                       WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                       WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                       WS_THICKFRAME = 0x00040000, WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                       WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000;
// A top-level window that is never activated (a dropped list): it takes no focus from the active window.
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
inline constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
                     SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWNA = 8,
                     SW_RESTORE = 9;
// SWP_FRAMECHANGED changes nothing: the layer draws no frames.
inline constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
                      SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
// Places in the stacking order for SetWindowPos's insert-after (there is no topmost band).
inline HWND HWND_TOP() { return nullptr; }
inline HWND HWND_BOTTOM() { return reinterpret_cast<HWND>(1); }
inline HWND HWND_TOPMOST() { return reinterpret_cast<HWND>(-1); }
inline HWND HWND_NOTOPMOST() { return reinterpret_cast<HWND>(-2); }
// GWLP_WNDPROC replaces the window's procedure (the old one is answered, for CallWindowProc).
inline constexpr int GWLP_USERDATA = -21, GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_ID = -12, GWLP_WNDPROC = -4;

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // null: the window erases nothing
  LPCSTR lpszClassName = nullptr;
};

struct CREATESTRUCT {
  void* lpCreateParams;
  HMENU hMenu;
  HWND hwndParent;
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// WM_GETMINMAXINFO: the sizes a top-level window may take (ptReserved unused).
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

// WM_NOTIFY's header.
struct NMHDR {
  HWND hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  UINT code = 0;
};

// Owner drawing: control kinds, actions and states.
inline constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
inline constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10,
                      ODS_DEFAULT = 0x20, ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemAction = 0, itemState = 0;
  HWND hwndItem = nullptr;
  HDC hDC = nullptr;
  RECT rcItem;
  uintptr_t itemData = 0;
};

struct MEASUREITEMSTRUCT {
  UINT CtlType = 0, CtlID = 0, itemID = 0, itemWidth = 0, itemHeight = 0;
  uintptr_t itemData = 0;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};

BOOL RegisterClass(const WNDCLASS* wc);
// A child's `menu` is its control id. lpParam reaches WM_CREATE in CREATESTRUCT.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, void* lpParam);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
// The stacking order, per parent (and one for the top-level windows), the
// topmost first: GW_CHILD gives a window's topmost child, GW_HWNDNEXT the
// sibling below. A new child goes below its siblings (so children made in
// order keep that order from the top, as a dialog's controls do); a new
// top-level window goes on top, as does one activated or brought to the top.
// WindowFromPoint, BringWindowToTop and SetWindowPos follow it.
inline constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
HWND GetDesktopWindow();

BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Where a window is shown: its show state and its rectangle when neither
// minimised nor maximised (as the window rectangle: the client area). The
// record has the 44-byte layout that is stored in the profile; length must be 44.
struct WINDOWPLACEMENT {
  UINT length = 44;
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition, ptMaxPosition;
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
// Restores the window, moves it to the normal rectangle and shows it with the show command.
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT screenPoint);
// Limits where a window shows and is hit (by the mouse and WindowFromPoint) to
// a region in its client coordinates; null gives it its whole rectangle back.
// The window owns the region from then on. Windows under the rest show through.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
std::string GetWindowTextString(HWND hwnd);
intptr_t GetWindowLongPtr(HWND hwnd, int index);
intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value);

// Update areas. A null rectangle means the whole client area.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
// Sends WM_PAINT at once when the window has an update area.
BOOL UpdateWindow(HWND hwnd);
// Invalidates (RDW_INVALIDATE, erasing with RDW_ERASE) or validates (RDW_VALIDATE)
// the rectangle, the region or the whole client area, the children's whole
// areas too with RDW_ALLCHILDREN, then paints at once with RDW_UPDATENOW. The
// layer draws no frames, so RDW_FRAME changes nothing.
inline constexpr UINT RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8, RDW_NOCHILDREN = 0x40,
                      RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_FRAME = 0x400;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
// A context clipped to the update area, after WM_ERASEBKGND when erasing is due;
// the update area is validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);

// Moves the pixels of the client area (all of it, or `scroll`) by (dx, dy)
// inside `clip`; the area left behind joins the update area with
// SW_INVALIDATE (erased with SW_ERASE) and is answered in `update` /
// `updateRect`. SW_SCROLLCHILDREN (and ScrollWindow without a rectangle)
// moves the children too.
inline constexpr UINT SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4;
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL BringWindowToTop(HWND hwnd);

// System metrics with their Windows indices. The layer draws no window frames,
// so the sizes of captions, borders and frames are 0.
inline constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
                     SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
                     SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
                     SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CYKANJIWINDOW = 18,
                     SM_MOUSEPRESENT = 19, SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_DEBUG = 22, SM_SWAPBUTTON = 23,
                     SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32,
                     SM_CYFRAME = 33, SM_CXMINTRACK = 34, SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36,
                     SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38, SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40,
                     SM_PENWINDOWS = 41, SM_DBCSENABLED = 42, SM_CXMINIMIZED = 57, SM_CYMINIMIZED = 58;
int GetSystemMetrics(int index);
UINT GetDoubleClickTime();

// Input as if the desktop reported it over a window (client coordinates):
// routed, translated and queued as the window system's own events are.
void InjectMouseInput(HWND over, UINT message, int x, int y, WPARAM keys);
void InjectKeyInput(HWND over, int virtualKey, bool down, const std::string& text);

// Writes what the window shows (with its children) as a PNG file.
bool SaveWindowImage(HWND hwnd, const std::string& path);

}  // namespace platform
