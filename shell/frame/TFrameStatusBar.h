// The main frame's status bar: while a progress meter shows in it, new texts
// (WM_SETTEXT, such as menu help) are taken and ignored so that the meter's
// label stays.
#pragma once

#include "platform/status_bar.h"

// The progress meters shown in the status bar; each meter counts itself in and out.
int& ShownProgressMeters();

class TFrameStatusBar : public platform::CStatusBar {
protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
};
