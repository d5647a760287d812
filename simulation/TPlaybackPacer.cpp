/*
 * Start records the starting frame, the starting tick and the ticks per frame. Each WaitForFrame
 * then idles until the frame's due tick or the lag limit, and stamps the tick it returned at.
 */
#include "TPlaybackPacer.h"

#include "TRunCommand.h"

void TPlaybackPacer::Start(TRunCommand* command, int32_t pollInterval) {
  fCommand = command;
  fPollInterval = pollInterval;
  fStartFrame = command->World()->GetCurrentFrame();
  fStartTick = TRunCommand::Environment().Ticks();
  // The frame step scaled by 60 into ticks.
  fTicksPerFrame = command->World()->GetFrameStep() * 60.0;
}

void TPlaybackPacer::WaitForFrame() {
  TRunEnvironment& environment = TRunCommand::Environment();
  // The first frame, with no previous tick, is shown without waiting. So is a frame whose
  // computation already took the maximum lag or more.
  if (fLastTick != 0 && environment.Ticks() - fLastTick < fMaximumLag) {
    const double frames = fCommand->World()->GetCurrentFrame() - fStartFrame;
    const auto due = static_cast<int32_t>(frames * fTicksPerFrame + fStartTick);
    const double latest = fLastTick + fMaximumLag;
    do {
      Idle(environment.Ticks());
    } while (environment.Ticks() < due && environment.Ticks() < latest);
  }
  fLastTick = environment.Ticks();
}

void TPlaybackPacer::Idle(int32_t tick) {
  // Polls only once the shared next-poll tick is reached.
  if (tick < TRunCommand::NextPollTick()) return;
  fCommand->PollEvents();
  TRunCommand::SetNextPollTick(TRunCommand::Environment().Ticks() + fPollInterval);
}
