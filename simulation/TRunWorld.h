// What a run command asks of the world it moves and of the application it
// runs in. The world controller and the application shell implement these;
// the run command reaches them only through here.
#pragma once

#include <cstdint>

#include "PString.h"
#include "ZN_CRect.h"
#include "qleng.h"

class TRunCommand;

// Run states of a world.
inline constexpr int16_t kRunStopped = 0, kRunForward = 1, kRunBackward = 2;
// A target frame that runs on until something stops the run; a stop frame
// of this value means that none is set.
inline constexpr int16_t kRunForever = 0x7FFF;
// A run cancelled by the user, and a run the engine stopped: both end quietly.
inline constexpr int16_t kUserCancelled = -25008, kEngineStopped = -27898;

// The frame indicator's thumb while the user drags it during a run.
class TThumbTracker {
public:
  // Tracks phase 0 (start), 1 (move) or 2 (end); answers whether the shown frame changed.
  virtual bool Track(int16_t phase, ZN_CPoint point) = 0;
  // Whether the drag asks the run to stop computing and go where the thumb is.
  virtual bool WantsDrag() = 0;
  // The tracker's own end of the drag (it left the thumb's reach).
  virtual bool ReportsEnd() = 0;

protected:
  ~TThumbTracker() = default;
};

// The world's frame indicator.
class TFrameIndicator {
public:
  virtual void RedrawFrame() = 0;
  virtual bool IsDragActive() = 0;
  virtual void FollowTracker(TThumbTracker* tracker) = 0;

protected:
  ~TFrameIndicator() = default;
};

class TRunWorld {
public:
  virtual int16_t GetCurrentFrame() = 0;
  virtual int16_t CountRecordedFrames() = 0;
  virtual bool HasHistory() = 0;
  // The command is the world's first run command, and the world has a history and no pending edit.
  virtual bool AcceptsRun(TRunCommand* command) = 0;
  virtual void AddRunCommand(TRunCommand* command) = 0;
  virtual void RemoveRunCommand(TRunCommand* command) = 0;
  // Stops every run command of the world.
  virtual void FinishPending() = 0;
  virtual void SetRunState(int16_t state) = 0;
  virtual int16_t NextFrameInDirection() = 0;
  // The frame at which a stop condition ended the run, else kRunForever.
  virtual int16_t GetStopFrame() = 0;
  // Computes every missing frame up to the frame; failures are raised.
  virtual void RunToFrame(int16_t frame, qleng_progress_fn progress) = 0;
  // Makes a recorded frame current (objects, stop conditions, drawing).
  virtual void GoToFrame(int16_t frame) = 0;
  virtual void MarkDocumentChanged() = 0;
  virtual double GetFrameStep() = 0;
  virtual void UnlockEngineWorld() = 0;
  // The drag restore switch, and the restore of the model from the history.
  virtual bool RestoresFromHistory() = 0;
  virtual void RestoreFromHistory() = 0;
  virtual void SyncHistoryToFrame() = 0;
  // Tells the external-document managers that a run begins.
  virtual void NotifyRunBegins() = 0;
  // The frame indicator, or null.
  virtual TFrameIndicator* GetFrameIndicator() = 0;

protected:
  ~TRunWorld() = default;
};

// The status-bar progress meter of a run.
class TRunProgressMeter {
public:
  virtual ~TRunProgressMeter() = default;
  virtual void SetLabel(const Str255& label) = 0;
  virtual void SetValue(int32_t value) = 0;
};

class TCommand;

// The application's side: clock, command queue, events and the status bar.
class TRunEnvironment {
public:
  virtual int32_t Ticks() = 0;
  virtual bool IsQueued(TCommand* command) = 0;
  virtual void Post(TCommand* command) = 0;
  virtual void RemoveFromQueue(TCommand* command) = 0;
  virtual void AdjustCursor() = 0;
  // Polls and dispatches one event with the application's event mask.
  virtual void PollEvent() = 0;
  // A 100-millisecond timer on the main window, by identifier.
  virtual void SetPollTimer(uintptr_t identifier) = 0;
  virtual void KillPollTimer(uintptr_t identifier) = 0;
  // The mouse for a thumb drag: a mouse-up waiting, the left button held, the position.
  virtual bool MouseUpWaiting() = 0;
  virtual bool ButtonHeld() = 0;
  virtual ZN_CPoint MousePosition() = 0;
  // A meter in the main window's status bar (child 0xE801), or null.
  virtual TRunProgressMeter* NewProgressMeter(const Str255& label, int32_t low, int32_t high) = 0;

protected:
  ~TRunEnvironment() = default;
};
