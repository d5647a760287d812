/*
 * Joins the menu data to a top-level window's Qt frame. SetMenu stores the handle, and DrawMenuBar
 * rebuilds the frame's QMenuBar through FillMenuBar, but only while no popup of the bar shows. The
 * window's menuOpen and menuBarStale fields are shared with the bar's close handler, which redraws
 * once the last popup hides. TrackPopupMenu shows a context menu and keeps the program's messages
 * flowing until it closes. The Inject functions feed synthetic mouse events to the bar or to the
 * topmost popup, and TranslateAccelerator turns a key into a command after giving the window the
 * menu messages.
 */
#include "menu_bar.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>

#include "frame_host.h"
#include "keyboard.h"
#include "menu_widgets.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

// The popup of `menu` (at any depth) that holds the command directly, with its position in its parent.
bool FindPopupOf(HMENU menu, UINT id, HMENU* popup, int* position, int depth = 0) {
  // Bounds the recursion at 17 levels of popups, so the search ends even on a very deep or looping
  // popup chain.
  if (depth > 16) return false;
  // Each popup's direct items are checked before its own popups are searched; the position
  // answered is that of the popup within the menu that holds it, which WM_INITMENUPOPUP then
  // carries in its low word.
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
  // GetKeyState answers a negative value while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
  // A WM_SYSKEYDOWN counts as Alt held even when the key state does not show Alt.
  if (GetKeyState(VK_MENU) < 0 || msg.message == WM_SYSKEYDOWN) mods |= FALT;
  return mods;
}

}  // namespace

BOOL SetMenu(HWND hwnd, HMENU menu) {
  // Child windows have no menu bar.
  if (!IsWindow(hwnd) || (hwnd->style & WS_CHILD)) return FALSE;
  hwnd->menu = menu;
  hwnd->menuBarStale = false;
  return DrawMenuBar(hwnd);
}

HMENU GetMenu(HWND hwnd) { return IsWindow(hwnd) ? hwnd->menu : nullptr; }

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd) || (hwnd->style & WS_CHILD)) return FALSE;
  // With neither a menu nor a frame there is no bar to hide, so nothing is built.
  if (!hwnd->menu && !hwnd->frame) return TRUE;
  if (hwnd->menuOpen) {
    hwnd->menuBarStale = true;  // the open popups belong to the bar: it is built again when they close
    return TRUE;
  }
  hwnd->menuBarStale = false;
  internal::FrameHost& frame = internal::FrameOf(hwnd);
  internal::ChangeFrame(hwnd, [&] {
    internal::FillMenuBar(frame.MenuBar(), hwnd);
    // A null menu keeps the bar but hides it.
    frame.MenuBar().setVisible(hwnd->menu != nullptr);
  });
  return TRUE;
}

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!menu || !IsWindow(owner)) return 0;
  // Each send may run handlers that destroy the owner, hence the IsWindow check after every one.
  SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  if (IsWindow(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  if (!IsWindow(owner)) return 0;
  UINT picked = 0;
  QMenu popup(internal::TopWidget(owner));
  // The root is the menu itself with no positions, so the popup is filled from the menu directly
  // rather than through OpenPopup.
  internal::MenuPath path{[menu] { return menu; }, {}};
  internal::FillMenu(popup, owner, path, [&picked](UINT id) { picked = id; });
  popup.popup(QPoint(x, y));
  // Runs the program's messages until the popup is hidden by a pick or a click away.
  internal::PumpWhile([&] { return popup.isVisible(); });
  popup.hide();
  if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, static_cast<WPARAM>(MAKELONG(0, 0xFFFF)), 0);
  // A command numbered 0 cannot be told apart from no pick.
  if (!picked) return 0;
  if (flags & TPM_RETURNCMD) return picked;
  if (IsWindow(owner)) PostMessage(owner, WM_COMMAND, picked, 0);
  return TRUE;
}

namespace {

// Sends a press and a release (after a move, so that the item is hovered) to the middle of an item.
bool ClickAt(QWidget* widget, const QRect& item) {
  if (!widget || item.isEmpty()) return false;
  QPointF at = item.center();
  QPointF global = widget->mapToGlobal(at.toPoint());
  QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  if (QApplication::activePopupWidget() && QApplication::activePopupWidget() != widget && qobject_cast<QMenuBar*>(widget))
    return true;  // the bar opened a popup, which takes the release
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
  return true;
}

}  // namespace

BOOL InjectMenuBarClick(HWND hwnd, int position) {
  if (!IsWindow(hwnd) || !hwnd->frame) return FALSE;
  QMenuBar& bar = hwnd->frame->MenuBar();
  QList<QAction*> actions = bar.actions();
  // Positions count the bar's actions; FillMenuBar adds none for separators, so with separators in
  // the menu a position differs from the item's position in the data.
  if (position < 0 || position >= actions.size()) return FALSE;
  return ClickAt(&bar, bar.actionGeometry(actions[position]));
}

BOOL InjectMenuItemClick(int position) {
  // Only a QMenu showing as the active popup is clicked; FillMenu gives it one action per item,
  // separators included, so positions match the menu data.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return FALSE;
  QList<QAction*> actions = menu->actions();
  if (position < 0 || position >= actions.size()) return FALSE;
  return ClickAt(menu, menu->actionGeometry(actions[position]));
}

BOOL InjectMenuCancel() {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup) return FALSE;
  popup->close();
  return TRUE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
  // Only key presses are translated; key releases and characters pass through.
  if (!IsWindow(hwnd) || !table || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return 0;
  WORD command = AcceleratorCommand(table, static_cast<WORD>(msg->wParam), ModifiersDown(*msg));
  if (!command) return 0;
  // The init messages let the program update enable states before the check below; without a menu
  // the command is sent with no check.
  if (HMENU menu = GetMenu(hwnd)) {
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    HMENU popup = nullptr;
    int position = 0;
    if (IsWindow(hwnd) && FindPopupOf(menu, command, &popup, &position))
      SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    UINT state = IsWindow(hwnd) ? GetMenuState(menu, command, MF_BYCOMMAND) : kNoMenuItem;
    // A disabled command still counts as matched, so the key is swallowed without any WM_COMMAND.
    if (state != kNoMenuItem && (state & (MF_GRAYED | MF_DISABLED))) return 1;
  }
  // The high word 1 marks the command as coming from an accelerator.
  SendMessage(hwnd, WM_COMMAND, static_cast<WPARAM>(MAKELONG(command, 1)), 0);
  return 1;
}

}  // namespace platform
