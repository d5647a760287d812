// The run command's environment over the application context alone: the
// tick clock, the application's command queue and the mouse button. Events,
// the poll timer, the cursor and the progress meter are the shell's; here
// they do nothing, so a run without a shell computes without polling.
#pragma once

#include "TRunWorld.h"

class TApplicationRunEnvironment : public TRunEnvironment {
public:
  virtual ~TApplicationRunEnvironment() = default;

  int32_t Ticks() override;
  bool IsQueued(TCommand* command) override;
  void Post(TCommand* command) override;
  void RemoveFromQueue(TCommand* command) override;
  void AdjustCursor() override {}
  void PollEvent() override {}
  void SetPollTimer(uintptr_t /*identifier*/) override {}
  void KillPollTimer(uintptr_t /*identifier*/) override {}
  bool MouseUpWaiting() override { return false; }
  bool ButtonHeld() override;
  ZN_CPoint MousePosition() override { return ZN_CPoint(0, 0); }
  TRunProgressMeter* NewProgressMeter(const Str255& /*label*/, int32_t /*low*/, int32_t /*high*/) override {
    return nullptr;
  }
};
