#pragma once
// Cursors: the standard ones by their Windows ids, and cursors from the
// RT_CURSOR resources of a library. SetCursor shows a cursor over every window
// of the program until the next SetCursor (windows set theirs on WM_SETCURSOR).
#include "windef.h"

namespace platform {

inline constexpr unsigned IDC_ARROW_ID = 32512, IDC_IBEAM_ID = 32513, IDC_WAIT_ID = 32514, IDC_CROSS_ID = 32515,
                          IDC_UPARROW_ID = 32516, IDC_SIZENWSE_ID = 32642, IDC_SIZENESW_ID = 32643,
                          IDC_SIZEWE_ID = 32644, IDC_SIZENS_ID = 32645, IDC_SIZEALL_ID = 32646, IDC_NO_ID = 32648,
                          IDC_HAND_ID = 32649, IDC_APPSTARTING_ID = 32650;
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(IDC_ARROW_ID), IDC_IBEAM = MAKEINTRESOURCE(IDC_IBEAM_ID),
                    IDC_WAIT = MAKEINTRESOURCE(IDC_WAIT_ID), IDC_CROSS = MAKEINTRESOURCE(IDC_CROSS_ID),
                    IDC_UPARROW = MAKEINTRESOURCE(IDC_UPARROW_ID), IDC_SIZENWSE = MAKEINTRESOURCE(IDC_SIZENWSE_ID),
                    IDC_SIZENESW = MAKEINTRESOURCE(IDC_SIZENESW_ID), IDC_SIZEWE = MAKEINTRESOURCE(IDC_SIZEWE_ID),
                    IDC_SIZENS = MAKEINTRESOURCE(IDC_SIZENS_ID), IDC_SIZEALL = MAKEINTRESOURCE(IDC_SIZEALL_ID),
                    IDC_NO = MAKEINTRESOURCE(IDC_NO_ID), IDC_HAND = MAKEINTRESOURCE(IDC_HAND_ID),
                    IDC_APPSTARTING = MAKEINTRESOURCE(IDC_APPSTARTING_ID);

// A null module gives the standard cursors; a library gives its RT_CURSOR
// resource of that name or number, or null. Cursors are shared, as the window
// system's are: loading one again answers the same handle, and none is ever
// destroyed.
HCURSOR LoadCursor(HINSTANCE module, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);  // null hides the cursor; answers the previous one
HCURSOR GetCursor();
// The hotspot of a cursor, for callers that keep cursor records.
POINT CursorHotspot(HCURSOR cursor);
int ShowCursor(BOOL show);  // answers the display count
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

}  // namespace platform
