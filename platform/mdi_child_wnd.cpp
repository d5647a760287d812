/*
 * Creates and drives MDI child frames by sending WM_MDI messages to the MDI client window, which
 * is the child's parent, while the frame window is the client's parent. Create marks this object
 * as the window being created around the WM_MDICREATE send so that the new HWND attaches to it,
 * then routes default handling to DefMDIChildProc. Each other call sends one message to the
 * client.
 */
#include "mdi_child_wnd.h"

#include "cursor.h"
#include "mdi_frame_wnd.h"

namespace platform {
namespace {

LPCSTR ChildFrameClass() {
  // The class is registered once, on the first call, through a static set by a lambda; the result
  // is kept only to make that happen.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefMDIChildProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "AfxMDIChildWnd";
    return RegisterClass(&wc);
  }();
  (void)registered;
  return "AfxMDIChildWnd";
}

}  // namespace

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

const RECT CMDIChildWnd::rectDefault{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent) {
  // Fails if this object already has a window or if the frame has no live MDI client.
  if (m_hWnd || !parent || !IsWindow(parent->m_hWndMDIClient)) return FALSE;
  MDICREATESTRUCT mcs;
  mcs.szClass = className ? className : ChildFrameClass();
  mcs.szTitle = title;
  mcs.style = style;
  // Only a rectangle with a real left edge sets the position and size: {10, 20, 310, 220} gives x
  // 10, y 20, cx 300 and cy 200.
  if (rect.left != CW_USEDEFAULT) {
    mcs.x = rect.left;
    mcs.y = rect.top;
    mcs.cx = rect.right - rect.left;
    mcs.cy = rect.bottom - rect.top;
  }
  // Set just before the send and cleared just after it, so that only the window made during
  // WM_MDICREATE attaches to this object.
  SetWindowBeingCreated(this);
  HWND made = reinterpret_cast<HWND>(
      platform::SendMessage(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  SetWindowBeingCreated(nullptr);
  // What the class would pass on goes through the MDI child's default handling.
  if (made && (!m_pfnSuper || m_pfnSuper == platform::DefWindowProc)) m_pfnSuper = DefMDIChildProc;
  // Succeeds only when the client returned a window and that window is the one attached to this
  // object.
  return made != nullptr && made == m_hWnd;
}

HWND CMDIChildWnd::Client() const { return platform::GetParent(m_hWnd); }

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  // The frame is the client's parent; the result is null if that window has no permanent
  // CMDIFrameWnd object.
  return dynamic_cast<CMDIFrameWnd*>(FromHandlePermanent(platform::GetParent(Client())));
}

void CMDIChildWnd::MDIActivate() { platform::SendMessage(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIDestroy() { platform::SendMessage(Client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIMaximize() { platform::SendMessage(Client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIRestore() { platform::SendMessage(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0); }

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  BOOL maximized = FALSE;
  HWND active = reinterpret_cast<HWND>(
      platform::SendMessage(Client(), WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)));
  // -1 means choose: when the active child is maximized and is a different window, this one opens
  // maximized too; otherwise it opens normally.
  if (nCmdShow == -1) nCmdShow = maximized && active != m_hWnd ? SW_SHOWMAXIMIZED : SW_SHOW;
  // In the maximizing case the window is shown plainly and the maximizing is left to the client.
  if (nCmdShow == SW_SHOWMAXIMIZED) {
    ShowWindow(SW_SHOW);
    MDIMaximize();
    return;
  }
  ShowWindow(nCmdShow);
  // A hidden child is not activated.
  if (nCmdShow != SW_HIDE) MDIActivate();
}

}  // namespace platform
