#include "frame_wnd.h"

#include "cmd_ui.h"
#include "menu.h"
#include "menu_bar.h"
#include "view.h"
#include "win_app.h"

namespace platform {

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::~CFrameWnd() { DestroyAccelTable(); }

void CFrameWnd::SetActiveView(CView* view) { activeView_ = view; }

CDocument* CFrameWnd::GetActiveDocument() { return activeView_ ? activeView_->GetDocument() : nullptr; }

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = LoadAccelerators(AfxGetResourceHandle(), name);
  return m_hAccelTable != nullptr;
}

void CFrameWnd::DestroyAccelTable() {
  DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = nullptr;
}

BOOL CFrameWnd::OnCmdMsgInFrame(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (activeView_ && activeView_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (OnCmdMsgInFrame(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
  if (IsWindowVisible()) SetActiveWindow();
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  return m_hAccelTable && TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL systemMenu) {
  if (!systemMenu) UpdatePopupItems(popup);
}

void CFrameWnd::UpdatePopupItems(HMENU popup) {
  CCmdUI state;
  state.m_pMenu = popup;
  state.m_nIndexMax = static_cast<UINT>(std::max(0, GetMenuItemCount(popup)));
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetMenuItemID(popup, static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == kNoMenuItem) {
      // A popup item is set up by the command of its popup's first item, never disabled for want of a handler.
      state.m_pSubMenu = GetSubMenu(popup, static_cast<int>(state.m_nIndex));
      state.m_nID = GetMenuItemID(state.m_pSubMenu, 0);
      if (!state.m_pSubMenu || state.m_nID == 0 || state.m_nID == kNoMenuItem) continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // A handler may have removed or added items: keep to the items after the one just set up.
    UINT count = static_cast<UINT>(std::max(0, GetMenuItemCount(popup)));
    if (count < state.m_nIndexMax) {
      state.m_nIndex -= state.m_nIndexMax - count;  // wraps below 0, as the next step brings it back
      while (state.m_nIndex < count && GetMenuItemID(popup, static_cast<int>(state.m_nIndex)) == state.m_nID)
        ++state.m_nIndex;
    }
    state.m_nIndexMax = count;
  }
}

}  // namespace platform
