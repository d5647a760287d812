#pragma once
// What a rich edit changes of the edit field it is built on. Only the layer's
// sources include this header.
#include "window.h"

namespace platform::internal {

struct EditLook {
  bool rich = false;         // notifications follow the event mask; the limit is 32,767
  DWORD eventMask = 0;       // ENM_* (rich edits only)
  COLORREF textColor = 0xFFFFFFFF;  // none: the window text colour
};

EditLook& EditLookOf(HWND hwnd);
// The edit field's procedure, which the rich edit's passes its messages on to.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The height the field's text needs: its lines and the margins around them.
int EditContentHeight(HWND hwnd);

}  // namespace platform::internal
