#pragma once
// The layer's own window record and the Qt widget that shows it. Only the
// layer's sources include this header.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

#include "window.h"

namespace platform {

class CWnd;
class HostWidget;
namespace internal {
class FrameHost;
}

struct Window {
  std::string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  HBRUSH background = nullptr;
  std::string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;
  std::vector<HWND> children;  // WS_CHILD windows, in creation order
  std::vector<HWND> owned;     // top-level windows this one owns
  int id = 0;
  QRect rect;  // the client area, in the parent's client coordinates (screen for top-level windows)
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  QRect normalRect;  // the rectangle before maximising, which restoring gives back
  QImage backing;
  QRegion shape;  // where the window shows and is hit (SetWindowRgn); empty: its whole rectangle
  QRegion update;
  bool erasePending = false;
  QPointer<QWidget> widget;  // the HostWidget showing the window
  intptr_t userData = 0;
  CWnd* object = nullptr;       // the CWnd this window belongs to, if any
  CWnd* ownedObject = nullptr;  // a CWnd made by FromHandle, deleted with the window
  bool destroying = false;
  HMENU menu = nullptr;  // a top-level window's menu bar, destroyed with the window
  internal::FrameHost* frame = nullptr;  // the container of a window with a menu bar or bars
  bool menuOpen = false;      // a popup of the menu bar shows
  bool menuBarStale = false;  // the menu bar is to be built again once its popups close
  UINT dockSide = 0;          // the frame's bar area a bar sits in (0: none)
  bool inDockRow = false;     // a docked bar sits in a row of bars at its own size
  QPointer<QWidget> floater;  // the tool window of a floating bar
};

namespace internal {

bool IsLive(HWND hwnd);
// The live windows in creation order.
const std::vector<HWND>& AllWindows();
// A visible window (filtered by hwnd: it or its descendants) with an update area.
HWND WindowNeedingPaint(HWND filter);
bool InFilter(HWND hwnd, HWND filter);
QPoint ClientOrigin(HWND hwnd);  // screen position of the client area's top-left
// The Qt widget's region of the window that needs showing again.
void ShowOnScreen(HWND hwnd, const QRect& deviceRect);

// From the message queue.
void PostInput(const MSG& msg, std::string text = {});  // text: the characters of a key
// Depth of window-system event handlers in progress (nothing may be deleted under them).
int& EventDepth();
void ForgetWindow(HWND hwnd);  // drops its posted messages and timers
void ProcessWindowSystemEvents(bool wait, int timeoutMs);
// The virtual-key code of a Qt key, 0 for keys without one.
int VirtualKeyOf(int qtKey);
// The window classes of the controls the layer draws, registered before the first window is made.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterListBoxClass();
void RegisterEditClass();
void RegisterRichEditClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterTrackbarClass();
void RegisterProgressClass();
void RegisterToolBarClass();
void RegisterStatusBarClass();
// The caret's rectangle when it shows in the window.
bool CaretIn(HWND hwnd, RECT* rect);

}  // namespace internal
}  // namespace platform
