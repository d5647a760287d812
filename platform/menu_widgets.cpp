/*
 * Builds Qt menus from the menu data lazily. FillMenuBar makes one entry per popup or command of
 * the window's menu. Each popup, including those that FillMenu adds below it, is emptied and
 * filled again from the data every time it is about to show, after WM_INITMENUPOPUP lets the
 * program change the items. MenuPath finds the data anew from a root function and positions, so no
 * menu handle is held between openings. The bar's popups share the window's menuOpen flag: the
 * first to open sends WM_INITMENU, and a deferred check after the last one closes sends the
 * closing WM_MENUSELECT and rebuilds a stale bar.
 */
#include "menu_widgets.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <memory>

#include "menu_bar.h"
#include "window_internal.h"

namespace platform::internal {
namespace {

// Keeps the low byte: for a popup with 3 items GetMenuState answers 0x0310, and this gives 0x10,
// MF_POPUP.
UINT ItemFlags(HMENU menu, int position) { return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & 0xFF; }

// Sends WM_INITMENUPOPUP for the popup at `path` and fills the Qt menu from what the handlers left.
void OpenPopup(QMenu& menu, HWND owner, const MenuPath& path, const std::function<void(UINT)>& picked) {
  HMENU data = path.Resolve();
  if (!data || !IsWindow(owner)) return;
  // The low word gives the program the popup's position in its parent; positions is never empty
  // here, because only popups below a path call this.
  SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(data), MAKELPARAM(path.positions.back(), 0));
  FillMenu(menu, owner, path, picked);
}

// The menu text in Qt's form: a backspace (the Macintosh-style right-aligned
// part) becomes the tab that sets a shortcut's text apart.
QString MenuText(const std::string& text) { return QString::fromLatin1(text.c_str()).replace(QChar(8), QChar('\t')); }

}  // namespace

HMENU MenuPath::Resolve() const {
  HMENU menu = root ? root() : nullptr;
  // The root is called on every resolve, so a menu that the program replaced is followed.
  for (int p : positions) menu = GetSubMenu(menu, p);
  return menu;
}

void FillMenu(QMenu& menu, HWND owner, const MenuPath& path, const std::function<void(UINT)>& picked) {
  menu.clear();
  HMENU data = path.Resolve();
  // One counter per filling, shared by the hover handlers of all its items and replaced by the
  // next filling.
  auto lastHovered = std::make_shared<int>(-1);  // a press over the hovered item hovers it again
  for (int i = 0; i < GetMenuItemCount(data); ++i) {
    char text[256];
    // Text longer than 255 characters is cut.
    GetMenuString(data, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    UINT flags = ItemFlags(data, i);
    if (flags & MF_SEPARATOR) {
      menu.addSeparator();
      continue;
    }
    QAction* action;
    if (flags & MF_POPUP) {
      QMenu* sub = menu.addMenu(MenuText(text));
      MenuPath inner = path;
      inner.positions.push_back(i);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, owner, inner, picked] { OpenPopup(*sub, owner, inner, picked); });
      action = sub->menuAction();
    } else {
      UINT id = GetMenuItemID(data, i);
      action = menu.addAction(MenuText(text));
      // An unchecked item is made not checkable, so Qt draws no check box for it.
      action->setCheckable(flags & MF_CHECKED);
      action->setChecked(flags & MF_CHECKED);
      QObject::connect(action, &QAction::triggered, &menu, [picked, id] { picked(id); });
    }
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    QObject::connect(action, &QAction::hovered, &menu, [owner, path, i, lastHovered] {
      if (*lastHovered == i) return;
      *lastHovered = i;
      HMENU now = path.Resolve();
      UINT f = ItemFlags(now, i);
      // A popup reports its position and a command its number, with the flags in the high word;
      // for example, hovering checked command 0x9C41 sends 0x00089C41.
      UINT item = (f & MF_POPUP) ? static_cast<UINT>(i) : GetMenuItemID(now, i);
      if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, static_cast<WPARAM>(MAKELONG(static_cast<WORD>(item), static_cast<WORD>(f))),
                                       reinterpret_cast<LPARAM>(now));
    });
  }
}

void FillMenuBar(QMenuBar& bar, HWND owner) {
  bar.clear();
  HMENU data = GetMenu(owner);
  auto root = [owner] { return GetMenu(owner); };
  auto post = [owner](UINT id) { PostMessage(owner, WM_COMMAND, id, 0); };
  // The bar can be destroyed before the deferred check runs; the guard then reads null and the
  // visibility check is skipped.
  QPointer<QMenuBar> guard(&bar);
  for (int i = 0; i < GetMenuItemCount(data); ++i) {
    char text[256];
    GetMenuString(data, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    UINT flags = ItemFlags(data, i);
    if (flags & MF_SEPARATOR) continue;
    if (!(flags & MF_POPUP)) {
      UINT id = GetMenuItemID(data, i);
      QAction* action = bar.addAction(MenuText(text));
      action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
      QObject::connect(action, &QAction::triggered, &bar, [post, id] { post(id); });
      continue;
    }
    QMenu* popup = bar.addMenu(MenuText(text));
    popup->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    MenuPath path{root, {i}};
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, owner, path, post] {
      if (!IsWindow(owner)) return;
      // Only the first popup of an opening sends WM_INITMENU; moving between popups keeps menuOpen
      // set.
      if (!owner->menuOpen) {
        owner->menuOpen = true;
        SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(owner)), 0);
      }
      OpenPopup(*popup, owner, path, post);
    });
    QObject::connect(popup, &QMenu::aboutToHide, popup, [owner, guard] {
      // Moving to the next popup of the bar hides this one first: the menu
      // counts as closed only when no popup of the bar shows a moment later.
      QTimer::singleShot(0, [owner, guard] {
        if (!IsWindow(owner) || !owner->menuOpen) return;
        if (guard)
          for (QAction* a : guard->actions())
            if (a->menu() && a->menu()->isVisible()) return;
        owner->menuOpen = false;
        SendMessage(owner, WM_MENUSELECT, static_cast<WPARAM>(MAKELONG(0, 0xFFFF)), 0);
        // A DrawMenuBar call made while the popups showed is carried out now.
        if (IsWindow(owner) && owner->menuBarStale) DrawMenuBar(owner);
      });
    });
  }
}

}  // namespace platform::internal
