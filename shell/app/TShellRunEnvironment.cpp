#include "TShellRunEnvironment.h"

#include "GrafPort.h"
#include "TMacApplication.h"
#include "platform/message.h"
#include "platform/win_app.h"

namespace {

constexpr platform::UINT kPollTimerPeriod = 100;  // milliseconds
// Every event kind: the run dispatches whatever comes next.
constexpr int16_t kEveryEvent = -1;

platform::HWND MainWindow() {
  platform::CWnd* main = platform::AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

}  // namespace

void TShellRunEnvironment::AdjustCursor() {
  if (TMacApplication* application = GetMacApplication()) application->AdjustCursor();
}

// The application waits for a message: the main window's poll timer ends the
// wait at the latest; without that window only a message already waiting is taken.
void TShellRunEnvironment::PollEvent() {
  TMacApplication* application = GetMacApplication();
  platform::MSG waiting{};
  if (application && (MainWindow() || platform::PeekMessage(&waiting, nullptr, 0, 0, platform::PM_NOREMOVE)))
    application->PollEvent(kEveryEvent);
}

void TShellRunEnvironment::SetPollTimer(uintptr_t identifier) {
  if (platform::HWND main = MainWindow()) platform::SetTimer(main, identifier, kPollTimerPeriod, nullptr);
}

void TShellRunEnvironment::KillPollTimer(uintptr_t identifier) {
  if (platform::HWND main = MainWindow()) platform::KillTimer(main, identifier);
}

bool TShellRunEnvironment::MouseUpWaiting() {
  platform::MSG message{};
  return platform::PeekMessage(&message, nullptr, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP,
                               platform::PM_NOREMOVE) != platform::FALSE;
}

ZN_CPoint TShellRunEnvironment::MousePosition() {
  ZN_CPoint point(0, 0);
  GetMouse(point);
  return point;
}
