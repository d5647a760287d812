// Doubles for the run command: an application environment with an injected
// 60 Hz clock and a command queue, and a world whose frames cost nothing to
// compute (each one takes a chosen number of ticks).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ComputeFramesTo.h"
#include "TRunCommand.h"
#include "ZNException.h"

// Each label or value change records the environment's last clock reading, so tests see when the
// meter was updated, not what it showed; both pointers belong to the FakeEnvironment that made it.
class FakeMeter : public TRunProgressMeter {
public:
  explicit FakeMeter(std::vector<int32_t>* updates, const int32_t* clock) : fUpdates(updates), fClock(clock) {}
  void SetLabel(const Str255&) override { fUpdates->push_back(*fClock); }
  void SetValue(int32_t) override { fUpdates->push_back(*fClock); }

private:
  std::vector<int32_t>* fUpdates;
  const int32_t* fClock;
};

class FakeEnvironment : public TRunEnvironment {
public:
  // Installs this object as the run command's environment and keeps the one it replaced for the
  // destructor to put back, so fakes must end in reverse order of creation and cannot be copied.
  FakeEnvironment() { previous = TRunCommand::SetEnvironment(this); }
  ~FakeEnvironment() { TRunCommand::SetEnvironment(previous); }
  FakeEnvironment(const FakeEnvironment&) = delete;
  FakeEnvironment& operator=(const FakeEnvironment&) = delete;

  // Each reading of the clock moves it on by `step` sixtieths (a busy program).
  int32_t Ticks() override {
    // `elapsed` is fractional and `now` its truncation: from 1000 with step 0.25, four readings
    // give 1000, 1000, 1000, 1001.
    elapsed += step;
    return now = static_cast<int32_t>(elapsed);
  }
  bool IsQueued(TCommand* command) override { return std::count(queue.begin(), queue.end(), command) > 0; }
  void Post(TCommand* command) override { queue.push_back(command); }
  // Removes every occurrence of the command, not just the first.
  void RemoveFromQueue(TCommand* command) override { std::erase(queue, command); }
  void AdjustCursor() override {}
  // `onPoll` lets a test act in the middle of a run, for example by changing `buttonHeld`.
  void PollEvent() override {
    ++polls;
    if (onPoll) onPoll();
  }
  void SetPollTimer(uintptr_t id) override { timers.push_back(id); }
  void KillPollTimer(uintptr_t) override { timers.pop_back(); }
  bool MouseUpWaiting() override { return false; }
  bool ButtonHeld() override { return buttonHeld; }
  ZN_CPoint MousePosition() override { return ZN_CPoint(0, 0); }
  TRunProgressMeter* NewProgressMeter(const Str255&, int32_t, int32_t) override {
    return new FakeMeter(&meterUpdates, &now);
  }
  // Moves the clock without a reading, so `now` keeps its old value until the next Ticks call.
  void Advance(double ticks) { elapsed += ticks; }

  // Performs queued commands as the application does until none is left.
  void Drain(int limit = 1000) {
    while (!queue.empty() && limit-- > 0) {
      // The command leaves the queue before DoIt, so it can Post itself again for its next slice;
      // `limit` stops a command that keeps reposting after that many slices.
      TCommand* command = queue.front();
      queue.erase(queue.begin());
      command->DoIt();
      // Only commands that ask to be freed are deleted; the others stay with the test.
      if (command->GetFreeOnCompletion()) delete command;
    }
  }

  double elapsed = 1000, step = 0.25;
  int32_t now = 1000;
  int polls = 0;
  bool buttonHeld = true;
  std::function<void()> onPoll;
  std::vector<uintptr_t> timers;
  std::vector<TCommand*> queue;
  std::vector<int32_t> meterUpdates;
  TRunEnvironment* previous = nullptr;
};

// A world whose frames are computed by counting; RunToFrame can be scripted.
class FakeRunWorld : public TRunWorld {
public:
  // The environment must outlive the world: RunToFrame charges its clock and GoToFrame stamps
  // frames with its `now`.
  explicit FakeRunWorld(FakeEnvironment& environment) : env(environment) {}
  int16_t GetCurrentFrame() override { return current; }
  int16_t CountRecordedFrames() override { return recorded; }
  bool HasHistory() override { return true; }
  // Only the earliest registered run is accepted; later ones wait until it is removed.
  bool AcceptsRun(TRunCommand* command) override { return !runs.empty() && runs.front() == command; }
  void AddRunCommand(TRunCommand* command) override { runs.push_back(command); }
  void RemoveRunCommand(TRunCommand* command) override { std::erase(runs, command); }
  void FinishPending() override {
    // Iterates over a copy so that `runs` can change while each Stop runs.
    const std::vector<TRunCommand*> copy = runs;
    for (TRunCommand* run : copy) run->Stop();
  }
  void SetRunState(int16_t state) override { runState = state; }
  int16_t NextFrameInDirection() override {
    return ::NextFrameInDirection(current, skip, recorded, runState != kRunBackward);
  }
  // A stop frame at or past the recorded count means none: stopFrame 5 with 5 frames recorded
  // gives kRunForever.
  int16_t GetStopFrame() override { return stopFrame < recorded ? stopFrame : kRunForever; }
  void RunToFrame(int16_t frame, qleng_progress_fn progress) override {
    ++runCalls;
    if (onRun) onRun(frame, progress);
    // Records frames until `frame` itself is recorded, each costing ticksPerFrame: frame 3 from 0
    // recorded adds 4 frames and 4 × ticksPerFrame ticks, nothing with the default 0.
    while (recorded <= frame) {
      env.Advance(ticksPerFrame);
      ++recorded;
    }
  }
  void GoToFrame(int16_t frame) override {
    current = frame;
    // Stamps the frame with the last clock reading, not with `elapsed`.
    shown.push_back({frame, env.now});
    if (onFrame) onFrame(frame);
  }
  void MarkDocumentChanged() override { ++changes; }
  double GetFrameStep() override { return frameStep; }
  void UnlockEngineWorld() override { ++unlocks; }
  bool RestoresFromHistory() override { return false; }
  void RestoreFromHistory() override {}
  void SyncHistoryToFrame() override { ++syncs; }
  void NotifyRunBegins() override { ++runNotices; }
  TFrameIndicator* GetFrameIndicator() override { return indicator; }

  // A run command of this world, initialised.
  TRunCommand* NewRun(int16_t target, bool positioning = false, int16_t command = 1031) {
    auto* run = new TRunCommand;
    run->IRunCommand(command, nullptr, nullptr, nullptr, this, target, positioning, false);
    return run;
  }
  // Performs the command slice by slice as the application would, at most `slices`.
  void Perform(TRunCommand* run, int slices = 1000) {
    // Goes to the back of the queue, so commands already queued run their slices first.
    env.queue.push_back(run);
    env.Drain(slices);
  }

  struct Shown {
    int16_t frame;
    int32_t tick;
  };
  FakeEnvironment& env;
  // current -1 means no frame has been shown yet.
  int16_t current = -1, recorded = 0, skip = 1, stopFrame = kRunForever, runState = kRunStopped;
  double frameStep = 0.1, ticksPerFrame = 0;
  int runCalls = 0, changes = 0, unlocks = 0, syncs = 0, runNotices = 0;
  TFrameIndicator* indicator = nullptr;
  std::vector<TRunCommand*> runs;
  std::vector<Shown> shown;
  std::function<void(int16_t, qleng_progress_fn)> onRun;
  std::function<void(int16_t)> onFrame;
};
