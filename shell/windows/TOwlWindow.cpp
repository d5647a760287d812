/*
 * Implements the host window of a TWindow. Closing goes to the main window as the close command,
 * tracking sizes are clamped to the window's size limits, each size change is copied into the
 * hosted TWindow, and drawing sets the window's port and runs its Update. Two process-wide flags
 * shape resizing: video recording freezes sizes, and a guard stops a maximised resize from
 * re-entering itself. On destruction the TWindow and its port are detached before the base cleanup
 * runs.
 */
#include "TOwlWindow.h"

#include <algorithm>

#include "GrafPort.h"
#include "SystemMetrics.h"
#include "TWindow.h"
#include "platform/frame_wnd.h"
#include "platform/win_app.h"

IMPLEMENT_DYNCREATE(TOwlWindow, TOwlView)

namespace {

bool& VideoRecordingFlag() {
  static bool recording = false;
  return recording;
}

bool& InMaximisedSize() {
  static bool inside = false;
  return inside;
}

}  // namespace

void SetVideoRecording(bool on) { VideoRecordingFlag() = on; }
bool VideoRecording() { return VideoRecordingFlag(); }
void ClearHostWindowModes() { VideoRecordingFlag() = InMaximisedSize() = false; }

TOwlWindow::TOwlWindow(CWnd* parent, const char* title, LongPoint location, LongPoint size)
    : TOwlView(parent, title, nullptr, location, size) {
  fStyle = kWindowStyle;
}

TWindow* TOwlWindow::GetMacWindow() const { return dynamic_cast<TWindow*>(fView); }

void TOwlWindow::ForgetInParentFrame() {
  if (!m_hWnd) return;
  if (auto* frame = dynamic_cast<THostedWindowFrame*>(CWnd::FromHandlePermanent(platform::GetParent(m_hWnd))))
    frame->ForgetHostedWindow();
}

bool TOwlWindow::QueryEndSession() {
  TWindow* window = GetMacWindow();
  // A hosted window that is not closable refuses the end of the session; without a hosted window
  // the base decides.
  return window ? window->fClosable : TOwlView::QueryEndSession();
}

// Closing always takes the command route, so a document asks to save first.
void TOwlWindow::OnClose() {
  if (CWnd* main = platform::AfxGetMainWnd(); main && main->m_hWnd)
    main->SendMessage(platform::WM_COMMAND, TWindow::kCloseCommand, 0);
}

void TOwlWindow::OnGetMinMaxInfo(platform::MINMAXINFO* info) {
  TWindow* window = GetMacWindow();
  if (!window || !info) return;
  // The minimum track size only grows and the maximum only shrinks toward the limits; left and top
  // act as the minimum width and height, right and bottom as the maximums.
  const ZN_CRect& limits = window->fSizeLimits;
  info->ptMinTrackSize.x = std::max<int32_t>(info->ptMinTrackSize.x, limits.left);
  info->ptMinTrackSize.y = std::max<int32_t>(info->ptMinTrackSize.y, limits.top);
  info->ptMaxTrackSize.x = std::min<int32_t>(info->ptMaxTrackSize.x, limits.right);
  info->ptMaxTrackSize.y = std::min<int32_t>(info->ptMaxTrackSize.y, limits.bottom);
  // Maximised, the frame borders and caption sit just outside the parent, and the size is the
  // parent window's size held to the minimum: a parent of 800x600 with minimums 200x100 gives
  // 800x600.
  info->ptMaxPosition = {-SystemMetrics::cxFrame, -SystemMetrics::cyCaption - SystemMetrics::cyFrame};
  platform::RECT frame{0, 0, 0, 0};
  if (platform::HWND parent = platform::GetParent(m_hWnd)) platform::GetWindowRect(parent, &frame);
  info->ptMaxSize = {std::max<int32_t>(limits.left, frame.right - frame.left),
                     std::max<int32_t>(limits.top, frame.bottom - frame.top)};
}

void TOwlWindow::ResizeHostedWindow(int32_t width, int32_t height, int top) {
  TWindow* window = GetMacWindow();
  if (!window) return;
  ::SetPort(window->GetPort());
  fSizeSync = 0;
  window->Resize(width, height, false);
  fSizeSync = 1;
  // The first child keeps its own size and is only shifted to (0, top), without repainting.
  if (platform::HWND child = platform::GetWindow(m_hWnd, platform::GW_CHILD)) {
    platform::RECT client;
    platform::GetClientRect(child, &client);
    platform::MoveWindow(child, 0, top, client.right, client.bottom, platform::FALSE);
  }
}

void TOwlWindow::OnSize(platform::UINT type, int cx, int cy) {
  // While video frames are recorded, size messages are ignored entirely, even by the base handler.
  if (VideoRecording()) return;
  platform::HWND parent = platform::GetParent(m_hWnd);
  platform::WINDOWPLACEMENT placement{};
  if (parent) platform::GetWindowPlacement(parent, &placement);
  // A minimised parent frame leaves the window's size alone.
  if (placement.showCmd == platform::SW_SHOWMINIMIZED) return;
  if (placement.showCmd == platform::SW_SHOWMAXIMIZED) {
    // The guard drops size messages that arrive while the maximised resize is in progress, so it
    // cannot recurse.
    if (InMaximisedSize()) return;
    InMaximisedSize() = true;
    CView::OnSize(type, cx, cy);
    if (TWindow* window = GetMacWindow()) {
      platform::RECT frame;
      platform::GetClientRect(parent, &frame);
      platform::POINT own{0, 0}, frameOrigin{0, 0};
      ClientToScreen(&own);
      platform::ClientToScreen(parent, &frameOrigin);
      // Maximised, the window takes the parent's client size rather than cx and cy, held to the
      // minimums, and top is this window's offset below the parent's client origin; a client of
      // 1024x700 with minimums 300x200 gives 1024x700.
      ResizeHostedWindow(std::max<int32_t>(window->fSizeLimits.left, frame.right),
                         std::max<int32_t>(window->fSizeLimits.top, frame.bottom), own.y - frameOrigin.y);
    }
    InMaximisedSize() = false;
    return;
  }
  CView::OnSize(type, cx, cy);
  // Otherwise the client size is copied as given, with the first child at the top.
  ResizeHostedWindow(cx, cy, 0);
}

void TOwlWindow::OnDestroy() {
  if (TWindow* window = GetMacWindow()) {
    // Both links back to this host are cut before the base OnDestroy, so neither the window nor
    // its port refers to the destroyed window.
    window->HostWindowGone();
    if (GrafPtr port = window->GetPort()) port->fWindow = nullptr;
  }
  fView = nullptr;
  ForgetInParentFrame();
  TOwlView::OnDestroy();
}

void TOwlWindow::OnDraw(platform::HDC) {
  if (TWindow* window = GetMacWindow()) {
    ::SetPort(window->GetPort());
    window->Update();
  }
}
