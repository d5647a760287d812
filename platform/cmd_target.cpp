/*
 * Keeps each target's handlers in a list scanned in registration order. OnCmdMsg acts on the first
 * entry whose code matches and whose range holds the number. Single commands and single updates
 * are ranges of one number.
 */
#include "cmd_target.h"

#include "cmd_ui.h"

namespace platform {

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

void CCmdTarget::HandleCommands(UINT first, UINT last, std::function<void(UINT)> handler, int code) {
  entries_.push_back(Entry{code, first, last, std::move(handler), {}});
}

void CCmdTarget::HandleCommand(UINT id, std::function<void()> handler, int code) {
  HandleCommands(id, id, [h = std::move(handler)](UINT) { h(); }, code);
}

void CCmdTarget::HandleUpdates(UINT first, UINT last, std::function<void(CCmdUI*)> handler) {
  entries_.push_back(Entry{CN_UPDATE_COMMAND_UI, first, last, {}, std::move(handler)});
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  for (const Entry& e : entries_) {
    if (e.code != nCode || nID < e.first || nID > e.last) continue;
    // A probe only records who would handle the command and returns before any handler runs.
    if (pHandlerInfo) {
      pHandlerInfo->pTarget = this;
      return TRUE;
    }
    if (nCode != CN_UPDATE_COMMAND_UI) {
      auto handler = e.command;  // the handler may destroy this target
      handler(nID);
      return TRUE;
    }
    auto* ui = static_cast<CCmdUI*>(pExtra);
    // Cleared before the call, so only a ContinueRouting made inside this handler makes OnCmdMsg
    // answer FALSE and lets the update travel on.
    ui->m_bContinueRouting = FALSE;
    auto handler = e.update;
    handler(ui);
    return !ui->m_bContinueRouting;
  }
  return FALSE;
}

}  // namespace platform
