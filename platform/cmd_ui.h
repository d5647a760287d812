#pragma once
// CCmdUI: one user-interface item of a command (a menu item, a bar's button or
// pane, or a probe with neither) while it is set up. Update handlers enable,
// check and rename it; DoUpdate offers it to a target's update handlers and,
// when none answers and it is asked to, disables items whose command nobody
// handles.
#include "windef.h"

namespace platform {

class CCmdTarget;
class CWnd;

class CCmdUI {
 public:
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;      // position of the item in m_pMenu (or in the bar)
  UINT m_nIndexMax = 0;   // number of items of m_pMenu (or of the bar)
  HMENU m_pMenu = nullptr;     // the menu holding the item, when it is a menu item
  HMENU m_pSubMenu = nullptr;  // the popup of the item, when it opens one
  CWnd* m_pOther = nullptr;    // the bar or window showing the item, when it is not a menu item
  BOOL m_bEnableChanged = FALSE;   // an update handler called Enable (or said it changed the item)
  BOOL m_bContinueRouting = FALSE;  // set by ContinueRouting: the handler passes the update on
  BOOL m_bEnabled = TRUE;  // the last state given to Enable

  virtual void Enable(BOOL on = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate (shown as checked in menus).
  virtual void SetCheck(int check = 1);
  virtual void SetText(LPCSTR text);
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Offers the item to the target's update handlers; answers whether one did.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

}  // namespace platform
