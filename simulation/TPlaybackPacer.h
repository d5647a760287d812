// Paces playback in real time during one slice of a run command: a frame is
// never shown before its due tick (frames since the start x the frame step in
// ticks), the wait after the previous frame never exceeds the maximum lag, and
// a computation that falls behind real time is not waited for at all. While it
// waits it lets the command poll events.
#pragma once

#include <cstdint>

class TRunCommand;

struct TPlaybackPacer {
  void Start(TRunCommand* command, int32_t pollInterval);
  void WaitForFrame();
  void Idle(int32_t tick);

  int32_t fStartTick = 0;
  int32_t fStartFrame = 0;
  int32_t fPollInterval = 10;
  double fTicksPerFrame = 0;
  int32_t fLastTick = 0;
  double fMaximumLag = 6.0;
  TRunCommand* fCommand = nullptr;
};
