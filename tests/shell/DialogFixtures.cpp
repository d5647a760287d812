/*
 * Provides two test helpers: an EDIT window class that appends each typed printable character to
 * its own window text, and an alert counter that answers every message box with a fixed value and
 * records each message's text.
 */
#include "DialogFixtures.h"

#include "platform/cwnd.h"
#include "platform/window.h"

namespace {
platform::LRESULT StandInEditProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam) {
  // Characters below 32, such as Return or Backspace, fall through to the default procedure and
  // leave the text alone.
  if (message == platform::WM_CHAR && wParam >= 32) {
    std::string text = platform::GetWindowTextString(hwnd) + static_cast<char>(wParam);
    platform::SetWindowText(hwnd, text.c_str());
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}
}  // namespace

void EnsureEditClass() {
  // A first window registers the layer's own control classes.
  platform::CWnd probe;
  probe.CreateEx(0, nullptr, "", 0, 0, 0, 1, 1, nullptr, 0);
  probe.DestroyWindow();
  platform::WNDCLASS wc{};
  wc.lpfnWndProc = StandInEditProc;
  wc.lpszClassName = "EDIT";
  platform::RegisterClass(&wc);
}

AlertCounter::AlertCounter(int answer) {
  platform::SetMessageBoxResponder([this, answer](const platform::MessageBoxRequest& request) {
    ++count;
    texts.push_back(request.text);
    return answer;
  });
}

AlertCounter::~AlertCounter() { platform::SetMessageBoxResponder({}); }
