/*
 * Implements the application object's message loop and the global accessors. The constructor
 * records the object in a file-level pointer that AfxGetApp and AfxGetMainWnd read; only that same
 * object's destructor clears it. Run alternates an idle phase with a pumping phase, and
 * PumpMessage stores the quit message's wParam for ExitInstance to answer.
 */
#include "win_app.h"

#include "cwnd.h"

namespace platform {
namespace {

CWinApp* theApp = nullptr;
HMODULE resourceHandle = nullptr;

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp() { theApp = this; }

CWinApp::~CWinApp() {
  if (theApp == this) theApp = nullptr;
}

int CWinApp::ExitInstance() { return exitCode_; }

int CWinApp::Run() {
  for (;;) {
    long idleCount = 0;
    // OnIdle runs with counts 0, 1, 2 and so on until a message waits or it answers false; the
    // default answers false at once, so there is one idle call per quiet spell.
    while (!PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idleCount++)) {
    }
    do {
      if (!PumpMessage()) return ExitInstance();
    } while (PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PumpMessage() {
  if (!GetMessage(&m_msgCur, nullptr, 0, 0)) {
    exitCode_ = static_cast<int>(m_msgCur.wParam);
    return FALSE;
  }
  if (!PreTranslateMessage(&m_msgCur)) {
    TranslateMessage(&m_msgCur);
    DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinApp::OnIdle(long count) {
  if (count > 0) return FALSE;
  if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd)) {
    m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
  }
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return CWnd::WalkPreTranslateTree(main, msg);
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
}

CWinApp* AfxGetApp() { return theApp; }
CWnd* AfxGetMainWnd() { return theApp ? theApp->m_pMainWnd : nullptr; }
HMODULE AfxGetResourceHandle() { return resourceHandle; }
void AfxSetResourceHandle(HMODULE module) { resourceHandle = module; }

}  // namespace platform
