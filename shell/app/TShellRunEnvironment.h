// The run command's environment in the program: the application sets the
// cursor and dispatches one event per poll, a 100-millisecond timer on the
// main window wakes that poll, and a thumb drag reads the mouse in the
// current port. The run shows no progress meter until the program has one.
#pragma once

#include "TApplicationRunEnvironment.h"

class TShellRunEnvironment final : public TApplicationRunEnvironment {
public:
  void AdjustCursor() override;
  void PollEvent() override;
  void SetPollTimer(uintptr_t identifier) override;
  void KillPollTimer(uintptr_t identifier) override;
  bool MouseUpWaiting() override;
  ZN_CPoint MousePosition() override;
};
