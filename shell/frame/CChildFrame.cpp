/*
 * Builds the window objects of the shell's window kinds and hosts them in MDI child frames or in
 * hidden "Untitled" hosts. NewTemplateWindow stores the requested kind in gPendingWindowKind, then
 * creates a CChildFrame. That frame's OnCreate calls OpenToolWindow, which reads the pending kind,
 * builds a TOwlWindow host and port sized to the frame's client area, and hands both to
 * AttachWindow. A ZNException thrown during OnCreate is caught there and parked in gFrameFailure;
 * NewTemplateWindow rethrows it once CreateInClient reports failure. The frame then passes
 * activation, sizing, tracking limits and menu messages on to its hosted window or to the main
 * frame.
 */
#include "CChildFrame.h"

#include <utility>

#include "CMainFrame.h"
#include "StartupTable.h"
#include "TClipboardViewer.h"
#include "TPaletteWindow.h"
#include "TSimulatorApp.h"
#include "TWindow.h"
#include "ZNException.h"
#include "platform/win_app.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

namespace {

// The kind NewTemplateWindow asked for, read by OpenToolWindow while a frame is being created; 0
// means none is pending, and both routines put it back to 0 on every exit, normal or thrown.
int32_t gPendingWindowKind = 0;
bool gMDIReplacement = false;
// True while the last menu-select message named a menu, so that the closing select (null menu) is
// still forwarded once.
bool gMenuOpen = false;
// A failure caught in OnCreate, held here until NewTemplateWindow takes it; a second one deletes
// and replaces the first.
ZNException* gFrameFailure = nullptr;

// Each kind that AttachWindow can receive from the two routines below has a case here; any other
// kind gives null.
TWindow* NewWindowOfKind(int32_t kind) {
  switch (kind) {
    case kZNWindowKind:
    case kHiddenZNWindowKind:
    case kUntitledZNWindowKind:
      return new TZNWindow;
    case kPlainWindowKind:
    case kClipboardWindowKind:
      return new TWindow;
    default:
      return nullptr;
  }
}

// The kinds for which OpenToolWindow builds a host; for any other pending kind the frame hosts
// nothing and its OnCreate returns -1.
bool FrameMakesKind(int32_t kind) {
  return kind == kZNWindowKind || kind == kPlainWindowKind || kind == kClipboardWindowKind ||
         kind == kHiddenZNWindowKind;
}

// Frees a host window that never got its window object: a made window deletes
// itself when destroyed, an unmade one is deleted here.
void FreeHost(TOwlWindow* host) {
  // Nothing was made yet, so there is nothing to free.
  if (!host) return;
  if (host->m_hWnd)
    host->DestroyWindow();
  else
    delete host;
}

// Initialises the window object of the kind over its host; kind 1502 gets the clipboard viewer.
TWindow* AttachWindow(int32_t kind, TShellDocument* document, TOwlWindow*& host, TWindowPort*& port) {
  TWindow* window = NewWindowOfKind(kind);
  TWindowPort* owned = port;
  TOwlWindow* attached = host;
  // The window owns the port and the host from here: a failing IWindow frees
  // the window, which destroys the host and deletes the port.
  port = nullptr;
  host = nullptr;
  // Because the caller's pointers are already null, a throwing IWindow leaves the caller's catch
  // block nothing to free a second time.
  window->IWindow(document, owned, true, true, true);
  // Restored only for the calls below; the caller's port stays null because the window now owns
  // it.
  host = attached;
  if (kind == kClipboardWindowKind) TClipboardViewer::Attach(window);
  // Kinds 6662, 1502 and 6666 stay hidden as their host was left; only 1000 and 1001 are shown.
  if (kind == kZNWindowKind || kind == kPlainWindowKind) host->ShowWindow(platform::SW_SHOW);
  return window;
}

// Null when there is no main window or it is not an MDI frame.
platform::CMDIFrameWnd* MainMDIFrame() { return dynamic_cast<platform::CMDIFrameWnd*>(platform::AfxGetMainWnd()); }

}  // namespace

bool MDIReplacement() { return gMDIReplacement; }

TWindow* OpenToolWindow(int32_t kind, TShellDocument* document, CChildFrame* frame) {
  // A kind set by NewTemplateWindow wins over the frame's own: with 6662 pending, a frame of kind
  // 1000 hosts a 6662 window; with nothing pending, `kind` is used.
  if (gPendingWindowKind == 0) gPendingWindowKind = kind;
  const int32_t pending = gPendingWindowKind;
  TOwlWindow* host = nullptr;
  TWindowPort* port = nullptr;
  TWindow* window = nullptr;
  try {
    if (FrameMakesKind(pending)) {
      host = new TOwlWindow;
      port = new TWindowPort(host);
      platform::RECT client;
      frame->GetClientRect(&client);
      // The host fills the frame's client area from its top-left corner.
      host->SetRectangle({0, 0, client.right, client.bottom});
      if (!host->Create(frame)) Failure(-108, 0);
      host->ShowWindow(platform::SW_HIDE);
      window = AttachWindow(pending, document, host, port);
    }
  } catch (...) {
    // Non-null only while no window has taken the port over.
    delete port;
    // Once a window exists it owns the host, so the host is freed here only when AttachWindow
    // never returned.
    if (!window) FreeHost(host);
    gPendingWindowKind = 0;
    throw;
  }
  gPendingWindowKind = 0;
  return window;
}

TWindow* NewTemplateWindow(int32_t kind, TShellDocument* document) {
  // Set before the frame is created so that its OnCreate, reached inside CreateInClient, picks up
  // this kind.
  gPendingWindowKind = kind;
  platform::CMDIFrameWnd* mainFrame = MainMDIFrame();
  TWindow* window = nullptr;
  TOwlWindow* host = nullptr;
  TWindowPort* port = nullptr;
  try {
    if (kind == kZNWindowKind || kind == kPlainWindowKind || kind == kHiddenZNWindowKind) {
      if (!mainFrame || !mainFrame->m_hWndMDIClient) Failure(-108, 0);
      auto* frame = new CChildFrame(document);
      // A frame that could not be made has deleted itself; a failure while its
      // window was made comes back here.
      if (!frame->CreateInClient(mainFrame)) {
        // A failure parked by OnCreate is rethrown as it was, ahead of the generic -108 failure.
        if (ZNException* failure = std::exchange(gFrameFailure, nullptr)) throw failure;
        Failure(-108, 0);
      }
      window = frame->GetHostedWindow();
    } else if (kind == kClipboardWindowKind || kind == kUntitledZNWindowKind) {
      auto* main = dynamic_cast<CMainFrame*>(mainFrame);
      host = main ? main->NewUntitledHost() : nullptr;
      if (!host) Failure(-108, 0);
      port = new TWindowPort(host);
      // The Untitled host is made as a child of the MDI client window; without a main frame its
      // parent is null.
      platform::CWnd* client = mainFrame ? platform::CWnd::FromHandle(mainFrame->m_hWndMDIClient) : nullptr;
      if (!host->Create(client)) Failure(-108, 0);
      host->ShowWindow(platform::SW_HIDE);
      window = AttachWindow(kind, document, host, port);
    }
  } catch (...) {
    // Nothing that was made stays behind: the port and the "Untitled" host go too.
    delete port;
    if (!window) FreeHost(host);
    gPendingWindowKind = 0;
    throw;
  }
  gPendingWindowKind = 0;
  return window;
}

bool CChildFrame::CreateInClient(platform::CMDIFrameWnd* mainFrame) {
  return Create(nullptr, "", platform::WS_CHILD | platform::WS_OVERLAPPEDWINDOW, rectDefault, mainFrame) !=
         platform::FALSE;
}

int CChildFrame::OnCreate(platform::CREATESTRUCT* cs) {
  // When the base frame fails, no window is made and creation fails.
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  try {
    fHostedWindow = OpenToolWindow(fWindowKind, fDocument, this);
  } catch (ZNException* failure) {
    // Only ZNException pointers are caught; the exchange deletes any failure parked earlier and
    // keeps this one for NewTemplateWindow.
    delete std::exchange(gFrameFailure, failure);
  }
  // -1 fails the frame's creation, also when OpenToolWindow gave null for an unhosted kind.
  return fHostedWindow ? 0 : -1;
}

void CChildFrame::ActivateFrame(int nCmdShow) {
  CMDIChildWnd::ActivateFrame(nCmdShow);
  // -1 is the default argument and leaves activation alone; SW_SHOWMAXIMIZED activates the hosted
  // window, while SW_HIDE and SW_MINIMIZE deactivate it.
  if (nCmdShow != -1 && fHostedWindow)
    fHostedWindow->Activate(nCmdShow != platform::SW_HIDE && nCmdShow != platform::SW_MINIMIZE);
  UpdateZoomState();
}

platform::HWND CChildFrame::ParentFrameWindow() const {
  platform::CMDIFrameWnd* frame = GetMDIFrame();
  return frame ? frame->m_hWnd : nullptr;
}

void CChildFrame::UpdateZoomState() {
  platform::WINDOWPLACEMENT placement{};
  GetWindowPlacement(m_hWnd, &placement);
  // 1 only when maximised; minimised and normal windows both give 0.
  SetDocZoomState(placement.showCmd == platform::SW_SHOWMAXIMIZED ? 1 : 0);
}

void CChildFrame::OnMDIActivate(platform::BOOL activate, platform::CWnd* activated, platform::CWnd* deactivated) {
  // The hosted window hears of activation before the base class handles the message.
  if (fHostedWindow) fHostedWindow->Activate(activate != platform::FALSE);
  CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
  // False when the first child is activated or the last one deactivated, since one of the two is
  // then null.
  gMDIReplacement = activated != nullptr && deactivated != nullptr;
}

void CChildFrame::OnSize(platform::UINT type, int cx, int cy) {
  CMDIChildWnd::OnSize(type, cx, cy);
  // Keeps the host filling the frame's client area; skipped until the host's window exists.
  if (TWindow* window = fHostedWindow; window && window->GetHostWindow() && window->GetHostWindow()->m_hWnd)
    window->GetHostWindow()->MoveWindow(0, 0, cx, cy, platform::TRUE);
  UpdateZoomState();
}

void CChildFrame::OnGetMinMaxInfo(platform::MINMAXINFO* info) {
  CMDIChildWnd::OnGetMinMaxInfo(info);
  // The right and bottom of the hosted window's size limits become the largest size the user can
  // drag the frame to.
  if (fHostedWindow && info)
    info->ptMaxTrackSize = {fHostedWindow->fSizeLimits.right, fHostedWindow->fSizeLimits.bottom};
}

void CChildFrame::OnInitMenuPopup(platform::HMENU popup, platform::UINT index, platform::BOOL systemMenu) {
  CMDIChildWnd::OnInitMenuPopup(popup, index, systemMenu);
  // Reposts the message to the main frame so its menu set-up also runs for this child's menus:
  // index in the low word, system-menu flag in the high word, e.g. index 2 of a system menu gives
  // 0x10002.
  if (platform::HWND parent = ParentFrameWindow())
    platform::PostMessage(parent, platform::WM_INITMENUPOPUP, reinterpret_cast<platform::WPARAM>(popup),
                          static_cast<platform::LPARAM>((static_cast<uint32_t>(systemMenu) << 16) | (index & 0xFFFF)));
}

void CChildFrame::OnMenuSelect(platform::UINT item, platform::UINT flags, platform::HMENU menu) {
  CMDIChildWnd::OnMenuSelect(item, flags, menu);
  // Forwarded while a menu is open, plus the one closing select that follows, then no more until a
  // menu opens again.
  if (gMenuOpen || menu)
    if (platform::HWND parent = ParentFrameWindow())
      platform::PostMessage(parent, platform::WM_MENUSELECT,
                            static_cast<platform::WPARAM>((flags << 16) | (item & 0xFFFF)),
                            reinterpret_cast<platform::LPARAM>(menu));
  gMenuOpen = menu != nullptr;
}
