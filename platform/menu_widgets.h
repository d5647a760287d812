#pragma once
// Qt menus that show the layer's menu data. Only the layer's sources include this header.
#include <functional>
#include <vector>

#include "menu.h"

class QMenu;
class QMenuBar;

namespace platform::internal {

// Where the data of a shown menu is found again each time it opens: the root
// menu (looked up anew, since the program may replace it) and the positions
// of the popups leading down from it.
struct MenuPath {
  std::function<HMENU()> root;
  std::vector<int> positions;
  HMENU Resolve() const;
};

// Fills a Qt menu from the data at `path`: commands report hovering as
// WM_MENUSELECT to the owner and a pick to `picked`; each popup below sends
// WM_INITMENUPOPUP to the owner when it opens and is filled then.
void FillMenu(QMenu& menu, HWND owner, const MenuPath& path, const std::function<void(UINT)>& picked);

// Fills a menu bar from the owner's menu. Opening the first popup sends
// WM_INITMENU; closing the last sends WM_MENUSELECT with 0xFFFF flags; a
// pick posts WM_COMMAND.
void FillMenuBar(QMenuBar& bar, HWND owner);

}  // namespace platform::internal
