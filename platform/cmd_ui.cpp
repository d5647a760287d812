/*
 * Applies each change to the menu item at m_nIndex, or else to m_pOther; with neither, Enable only
 * records the state. DoUpdate runs the update handlers first and, only if needed, probes for a
 * command handler.
 */
#include "cmd_ui.h"

#include <string>

#include "cmd_target.h"
#include "control_messages.h"
#include "cwnd.h"
#include "menu.h"

namespace platform {

void CCmdUI::Enable(BOOL on) {
  m_bEnabled = on;
  m_bEnableChanged = TRUE;
  // A menu takes precedence over m_pOther.
  if (m_pMenu)
    EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  else if (m_pOther)
    m_pOther->EnableWindow(on);
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu)
    CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  else if (m_pOther)
    m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

void CCmdUI::SetText(LPCSTR text) {
  if (m_pMenu) {
    UINT state = GetMenuState(m_pMenu, m_nIndex, MF_BYPOSITION);
    // Popup items and positions with no item are left alone; the rewrite keeps the grayed,
    // disabled and checked flags.
    if (state == kNoMenuItem || (state & MF_POPUP)) return;
    ModifyMenu(m_pMenu, m_nIndex, MF_BYPOSITION | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
  } else if (m_pOther) {
    m_pOther->SetWindowText(text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target) return FALSE;
  // Reset so that an Enable made by the handler can be seen below.
  m_bEnableChanged = FALSE;
  BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!handled && disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO probe;
    // The probe asks, without running anything, whether the target's chain handles the command;
    // the item is enabled exactly when one does.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &probe));
  }
  return handled;
}

}  // namespace platform
