/*
 * Wraps an MDI client in a frame. CreateClient makes the client window once, OnSize keeps it
 * covering the frame, and every MDI operation is a message sent to it through m_hWndMDIClient.
 * Documents and commands go to the active child, found with WM_MDIGETACTIVE, before the frame's
 * own handling. OnCommand turns picks in the window-menu list and items of a maximised child's
 * system menu into activation or that child's WM_SYSCOMMAND, and keys pass TranslateMDISysAccel
 * before the frame's own translation.
 */
#include "mdi_frame_wnd.h"

#include "mdi_child_wnd.h"

namespace platform {

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

BOOL CMDIFrameWnd::CreateClient(CREATESTRUCT*, HMENU windowMenu) {
  // A frame holds one client; a second call fails and leaves the existing client alone.
  if (m_hWndMDIClient) return FALSE;
  RegisterMdiClientClass();
  // Children's control ids start at AFX_IDM_FIRST_MDICHILD, which OnCommand relies on to map a
  // window-menu pick to its child.
  CLIENTCREATESTRUCT ccs{windowMenu, AFX_IDM_FIRST_MDICHILD};
  RECT r;
  GetClientRect(&r);
  // ccs is a local, but the client's WM_CREATE copies both fields during this call.
  m_hWndMDIClient = CreateWindowEx(0, kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, r.right,
                                   r.bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(AFX_IDW_PANE_FIRST)),
                                   nullptr, &ccs);
  return m_hWndMDIClient != nullptr;
}

int CMDIFrameWnd::OnCreate(CREATESTRUCT* cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // No window menu is given here, so the list of children appears only once MDISetMenu supplies
  // one.
  return CreateClient(cs, nullptr) ? 0 : -1;
}

void CMDIFrameWnd::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  // A minimised frame leaves the client at its old size; the client's own WM_SIZE then refits any
  // maximised child.
  if (type != SIZE_MINIMIZED && IsWindow(m_hWndMDIClient)) platform::MoveWindow(m_hWndMDIClient, 0, 0, cx, cy, TRUE);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  HWND active = reinterpret_cast<HWND>(
      platform::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  return dynamic_cast<CMDIChildWnd*>(FromHandlePermanent(active));
}

namespace {
// A null window becomes a null handle; for MDIActivate that leaves no child active.
WPARAM HandleArg(CWnd* w) { return reinterpret_cast<WPARAM>(w ? w->m_hWnd : nullptr); }
}  // namespace

void CMDIFrameWnd::MDIActivate(CWnd* child) { platform::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, HandleArg(child), 0); }
void CMDIFrameWnd::MDIMaximize(CWnd* child) { platform::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, HandleArg(child), 0); }
void CMDIFrameWnd::MDIRestore(CWnd* child) { platform::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, HandleArg(child), 0); }
// A zero wParam starts from the active child; lParam 1 selects the previous child instead of the
// next.
void CMDIFrameWnd::MDINext() { platform::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }
void CMDIFrameWnd::MDIPrev() { platform::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }
BOOL CMDIFrameWnd::MDITile(int flags) {
  return static_cast<BOOL>(platform::SendMessage(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(flags), 0));
}
BOOL CMDIFrameWnd::MDICascade(int flags) {
  return static_cast<BOOL>(platform::SendMessage(m_hWndMDIClient, WM_MDICASCADE, static_cast<WPARAM>(flags), 0));
}
void CMDIFrameWnd::MDIIconArrange() { platform::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

HMENU CMDIFrameWnd::MDISetMenu(HMENU frameMenu, HMENU windowMenu) {
  return reinterpret_cast<HMENU>(platform::SendMessage(m_hWndMDIClient, WM_MDISETMENU,
                                                       reinterpret_cast<WPARAM>(frameMenu),
                                                       reinterpret_cast<LPARAM>(windowMenu)));
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::OnCmdMsgInFrame(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CMDIChildWnd* child = MDIGetActive();
  if (child && child->OnCmdMsgInFrame(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsgInFrame(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
  return TranslateMDISysAccel(m_hWndMDIClient, msg) || CFrameWnd::PreTranslateMessage(msg);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A pick in the window menu's list of children activates that child.
  if (HWND listed = !lParam && id >= AFX_IDM_FIRST_MDICHILD ? platform::GetDlgItem(m_hWndMDIClient, static_cast<int>(id)) : nullptr) {
    platform::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(listed), 0);
    return TRUE;
  }
  HWND active = reinterpret_cast<HWND>(platform::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0));
  // The maximised child's system menu sits on the frame's menu bar: its items are the child's.
  if (!lParam && id >= SC_SIZE && id < AFX_IDM_FIRST_MDICHILD && active) {
    platform::SendMessage(active, WM_SYSCOMMAND, id, 0);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

}  // namespace platform
