#pragma once
// CMDIFrameWnd: a frame whose client area is an MDI client holding the
// document windows (CMDIChildWnd). Commands go to the active child (its view,
// its document, the child frame) before the frame's own route; the child's
// system-menu items (shown while it is maximised) become its WM_SYSCOMMAND;
// Ctrl+F4 and Ctrl+F6 close and switch children.
#include "frame_wnd.h"
#include "mdi_client.h"

namespace platform {

class CMDIChildWnd;

// The MDI client's control id and the id of its first child.
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900, AFX_IDM_FIRST_MDICHILD = 0xFF00;

class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)

 public:
  HWND m_hWndMDIClient = nullptr;

  // Makes the MDI client over the whole client area (done by OnCreate).
  virtual BOOL CreateClient(CREATESTRUCT* cs, HMENU windowMenu);
  // The active child frame (null when none or when it has no CMDIChildWnd).
  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDIActivate(CWnd* child);
  void MDIMaximize(CWnd* child);
  void MDIRestore(CWnd* child);
  void MDINext();
  void MDIPrev();
  BOOL MDITile(int flags = MDITILE_VERTICAL);
  BOOL MDICascade(int flags = 0);
  void MDIIconArrange();
  // Replaces the frame's menu (null keeps it); answers the one before.
  HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu);

  CDocument* GetActiveDocument() override;
  BOOL OnCmdMsgInFrame(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(CREATESTRUCT* cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

}  // namespace platform
