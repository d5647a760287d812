/*
 * Runs the simulation frame by frame as a command that posts itself again. Each DoIt plays one
 * slice. It makes this command current and the idle client, then repeatedly chooses the next frame
 * toward the target, computes it through the engine, waits through the pacer, shows it and updates
 * the progress meter. This goes on until the run finishes or, when several documents may run, the
 * slice's ticks pass. The engine's progress callback reaches the command through sCurrent. It
 * polls events and keeps failures as pending errors, which ComputeFrame raises in place of the
 * engine's. Dragging the frame indicator's thumb is tracked during polls, and a pending drag makes
 * the engine stop so the history can be synced before the next frame.
 */
#include "TRunCommand.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GetResource.h"
#include "Handle.h"
#include "Menus.h"
#include "TApplicationRunEnvironment.h"
#include "TPlaybackPacer.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

// A slice lasts 60 ticks when more than one document may run.
constexpr int32_t kSliceTicks = 60;
constexpr int32_t kPollInterval = 10;
// Full event polls happen at most once per 11 ticks, apart from the 10-tick interval that
// schedules progress polls.
constexpr int32_t kEventPollTicks = 11;
// The meter is redrawn at most once per 20 ticks.
constexpr int32_t kMeterInterval = 20;
constexpr int16_t kRunHysteresis = 32;
constexpr uint32_t kClockSampling = 8;
// A failure with either code lets frame zero be noticed again.
constexpr int16_t kFrameZeroAgainA = -1716, kFrameZeroAgainB = -1717;

TApplicationRunEnvironment gStandaloneEnvironment;
// SetEnvironment falls back to the standalone environment for null.
TRunEnvironment* gRunEnvironment = &gStandaloneEnvironment;

}  // namespace

TRunCommand* TRunCommand::sCurrent = nullptr;
int32_t TRunCommand::sNextPollTick = 0;
int32_t TRunCommand::sLastPollTick = 0;
bool TRunCommand::sOneDocument = true;
bool TRunCommand::sThumbDrag = false;

TRunEnvironment* TRunCommand::SetEnvironment(TRunEnvironment* environment) {
  TRunEnvironment* previous = gRunEnvironment;
  gRunEnvironment = environment ? environment : &gStandaloneEnvironment;
  // A new clock: polling may start at once.
  sNextPollTick = gRunEnvironment->Ticks();
  sLastPollTick = sNextPollTick - kEventPollTicks;
  return previous;
}

TRunEnvironment& TRunCommand::Environment() { return *gRunEnvironment; }

bool TRunCommand::StopCurrent() {
  TRunCommand* run = sCurrent;
  // With no running command, or one already finished, nothing is stopped and the result is false.
  if (!run || run->IsFinished()) return false;
  run->Stop();
  return true;
}

// The meter can first appear only once the progress delay has passed since construction.
TRunCommand::TRunCommand() : fProgressDueTick(Ticks() + ProgressDelay()) {}

TRunCommand::~TRunCommand() {
  // The command leaves the queue and the world first, so neither keeps a pointer to it. sCurrent
  // is cleared only when it points here.
  Environment().RemoveFromQueue(this);
  if (fWorld) fWorld->RemoveRunCommand(this);
  if (sCurrent == this) sCurrent = nullptr;
  FreeProgressMeter();
}

void TRunCommand::IRunCommand(int16_t command, TCommandDocument* document, TTrackingView* view, TObject* scroller,
                              TRunWorld* world, int16_t target, bool positioning, bool stopOthers) {
  // Any failure here deletes the command and rethrows, so the caller must not free it again.
  try {
    ICommand(command, document, view, scroller);
    fCanUndo = 0, fCausesChange = 0, fFreeOnCompletion = 0, fHysteresis = kRunHysteresis;
    fWorld = world;
    // Every negative target becomes -1, which PlaySlice finishes at once.
    fTarget = target < 0 ? static_cast<int16_t>(-1) : target;
    fPositioning = positioning;
    fFinished = 0;
    if (stopOthers) world->FinishPending();
    world->AddRunCommand(this);
  } catch (ZNException*) {
    delete this;
    throw;
  }
}

// Only one run plays at a time: the command is not ready while another is current.
int16_t TRunCommand::IsReady() { return !sCurrent && fWorld && fWorld->AcceptsRun(this) && TCommand::IsReady(); }

void TRunCommand::IdleFailed(int16_t, int32_t) { Abort(); }

void TRunCommand::DoIt() {
  // Play-to-frame stops at once when the world's current frame is zero or more.
  if (fCommandNumber == cmdPlayToFrame && fWorld->GetCurrentFrame() >= 0) {
    Stop();
  } else {
    try {
      PlaySlice();
    } catch (ZNException* failure) {
      // For an unnumbered command or play-to-frame, the failure is rethrown with error 0.
      if (fCommandNumber == 0 || fCommandNumber == cmdPlayToFrame) failure->fError = 0;
      throw;
    }
  }
  if (fFinished) {
    // A positioning run keeps the engine world locked unless memory is low.
    if (!fPositioning || MemSpaceIsLow()) fWorld->UnlockEngineWorld();
    fFreeOnCompletion = 1;
  } else if (!fFreeOnCompletion) {
    // An unfinished run posts itself again for its next slice unless it is marked to be freed.
    Environment().Post(this);
  }
}

void TRunCommand::PlaySlice() {
  // The document is marked changed at the end only when the slice recorded more frames and the
  // last frame chosen is not 0.
  const int16_t recordedAtStart = fWorld->CountRecordedFrames();
  int16_t lastNext = 0;
  if (!fFinished) {
    fShownFrame = fWorld->GetCurrentFrame();
    // A target of -1, or a target already shown, finishes before any frame is computed.
    if (fTarget == -1 || fTarget == fShownFrame) Finish();
  }
  if (!fFinished) {
    const int32_t sliceEnd = Ticks() + kSliceTicks;
    TRunCommand* previous = sCurrent;
    sCurrent = this;
    TIdleClient* previousClient = SetIdleClient(this);
    auto restore = [&] {
      sCurrent = previous;
      SetIdleClient(previousClient);
    };
    try {
      TPlaybackPacer pacer;
      pacer.Start(this, kPollInterval);
      // With one document the loop runs until finished. Otherwise it ends after the slice and DoIt
      // posts the command again.
      while (!fFinished && (sOneDocument || Ticks() < sliceEnd)) {
        fPendingError = 0, fPendingMessage = 0;
        ApplyPendingDrag();
        const int16_t next = ChooseNextFrame();
        // A next frame past the world's stop frame stops the run instead of being computed.
        if (fWorld->GetStopFrame() < next) {
          Stop();
          continue;
        }
        lastNext = next;
        // Keeps the due tick at least the progress delay ahead, so the meter appears only when one
        // frame's computation outlasts the delay. For example, delay 30, now 100 and due 110 give
        // due 130.
        if (Ticks() + ProgressDelay() >= fProgressDueTick) fProgressDueTick = Ticks() + ProgressDelay();
        // The world hears once that a run begins: when frame 0 is about to be computed with
        // history and no recorded frames.
        if (!fFrameZeroNoticed && fWorld->HasHistory() && next == 0 && fWorld->CountRecordedFrames() == 0) {
          fFrameZeroNoticed = 1;
          fWorld->NotifyRunBegins();
        }
        ComputeFrame(next);
        // Polls between frames too, sharing sNextPollTick with the engine callback and the pacer.
        if (Ticks() >= sNextPollTick) {
          PollEvents();
          sNextPollTick = Ticks() + kPollInterval;
        }
        pacer.WaitForFrame();
        fWorld->GoToFrame(next);
        fShownFrame = next;
        ShowFrame();
        UpdateProgress(0.0);
        if (fTarget == -1 || fTarget == fShownFrame) Finish();
      }
      restore();
    } catch (ZNException* failure) {
      // These codes clear the notice so the run-begins notification can be sent again.
      if (failure->fError == kFrameZeroAgainA || failure->fError == kFrameZeroAgainB) fFrameZeroNoticed = 0;
      restore();
      // kEngineStopped ends the slice quietly: the failure is deleted and the command stays alive.
      // Any other failure marks it to be freed and is rethrown.
      if (failure->fError != kEngineStopped) {
        fFreeOnCompletion = 1;
        throw;
      }
      delete failure;
    }
  }
  if (lastNext != 0 && fWorld->CountRecordedFrames() > recordedAtStart) fWorld->MarkDocumentChanged();
}

int16_t TRunCommand::ChooseNextFrame() {
  // Positioning jumps straight to the target with the run state stopped. Menus are invalidated
  // when the move goes to or from frame 0.
  if (fPositioning) {
    fWorld->SetRunState(kRunStopped);
    if ((fShownFrame == 0) != (fTarget == 0)) InvalidateMenus();
    return fTarget;
  }
  // A target ahead runs forward, clamped by min. Otherwise the run goes backward, clamped by max.
  // For example, current 5, target 3 and next frame 4 give 4.
  if (fTarget == kRunForever || fWorld->GetCurrentFrame() < fTarget) {
    fWorld->SetRunState(kRunForward);
    return std::min(fTarget, fWorld->NextFrameInDirection());
  }
  fWorld->SetRunState(kRunBackward);
  return std::max(fTarget, fWorld->NextFrameInDirection());
}

// RunToFrame under the run failure handler: a user cancel stops the command
// silently, and a failure kept by the progress callback takes the place of the one raised.
void TRunCommand::ComputeFrame(int16_t next) {
  try {
    fWorld->RunToFrame(next, EngineProgress);
  } catch (ZNException* failure) {
    if (failure->fError == kUserCancelled) {
      Abort();
      failure->fError = 0;
    } else if (fPendingError != 0) {
      failure->fError = fPendingError;
      if (failure->fMessage == 0) failure->fMessage = fPendingMessage;
    }
    throw;
  }
}

void TRunCommand::EngineProgress(int32_t* stop, double* low, double* current, double* high) {
  TRunCommand* command = sCurrent;
  // Without a current command the engine is told to stop.
  if (!command) {
    *stop = 1;
    return;
  }
  // The engine calls back a hundred times and more per frame: the clock is
  // read on every few calls only, which delays a poll by microseconds.
  static uint32_t calls = 0;
  // These early returns leave *stop as the engine gave it.
  if (++calls % kClockSampling != 0 || Ticks() < sNextPollTick) return;
  try {
    command->ReportProgress(*low, *current, *high);
  } catch (ZNException* failure) {
    command->fPendingError = failure->fError;
    command->fPendingMessage = failure->fMessage;
    delete failure;
  } catch (...) {
    // Nothing may unwind through the engine.
    command->fPendingError = -108;
  }
  // The next poll is scheduled even after a failure.
  sNextPollTick = Ticks() + kPollInterval;
  *stop = command->fFinished || command->fDragPending ? 1 : 0;
}

void TRunCommand::ReportProgress(double low, double current, double high) {
  const int32_t start = Ticks();
  // Equal bounds give 0 instead of dividing by zero. For example, low 0, current 5 and high 20
  // give 0.25.
  UpdateProgress(high != low ? (current - low) / (high - low) : 0.0);
  PollEvents();
  // The time spent drawing and polling is added to the due tick, so the meter's own work does not
  // count toward its delay.
  fProgressDueTick += Ticks() - start;
}

void TRunCommand::ShowFrame() {
  if (TFrameIndicator* indicator = fWorld->GetFrameIndicator()) indicator->RedrawFrame();
}

void TRunCommand::StartThumbDrag(int32_t part, TThumbTracker* tracker, ZN_CPoint point) {
  fThumbTracker = tracker;
  sThumbDrag = true;
  // A tracker that wants the drag makes the engine stop at its next callback, so ApplyPendingDrag
  // can sync the history before the next frame.
  fDragPending = tracker->WantsDrag();
  fDragStart = fLastDragPoint = point;
  fDragPart = part;
  TrackThumb(TCommand::kTrackPress, point);
}

void TRunCommand::TrackThumb(int16_t phase, ZN_CPoint point) {
  TThumbTracker* tracker = fThumbTracker;
  if (!tracker) return;
  const bool changed = tracker->Track(phase, point);
  if (phase == TCommand::kTrackPress) {
    fDragStart = point;
    InvalidateMenus();
  }
  // Release drops the tracker, and the indicator follows it on release even without a change.
  if (phase == TCommand::kTrackRelease) fThumbTracker = nullptr;
  if (changed || phase == TCommand::kTrackRelease) {
    if (TFrameIndicator* indicator = fWorld->GetFrameIndicator()) indicator->FollowTracker(tracker);
  }
  fLastDragPoint = point;
}

void TRunCommand::EndThumbDrag() {
  // Without a tracker or an indicator nothing is ended, and sThumbDrag stays as it was.
  if (!fThumbTracker || !fWorld->GetFrameIndicator()) return;
  TrackThumb(TCommand::kTrackRelease, Environment().MousePosition());
  fThumbTracker = nullptr;
  sThumbDrag = false;
}

void TRunCommand::PollEvents() {
  TRunEnvironment& environment = Environment();
  TFrameIndicator* indicator = fWorld->GetFrameIndicator();
  // During an active drag a poll only tracks the mouse. It moves the thumb while the button is
  // held, no mouse-up waits and the tracker reports no end. Otherwise it releases and ends the
  // drag.
  if (sThumbDrag && fThumbTracker && indicator && indicator->IsDragActive()) {
    const ZN_CPoint mouse = environment.MousePosition();
    if (!environment.MouseUpWaiting() && environment.ButtonHeld() && !fThumbTracker->ReportsEnd()) {
      TrackThumb(TCommand::kTrackMove, mouse);
      return;
    }
    TrackThumb(TCommand::kTrackRelease, mouse);
    fThumbTracker = nullptr;
    sThumbDrag = false;
    return;
  }
  environment.AdjustCursor();
  // The cursor is adjusted on every call, but events are polled at most once per 11 ticks.
  if (Ticks() - sLastPollTick < kEventPollTicks) return;
  sLastPollTick = Ticks();
  // The command number, taken as 16 unsigned bits, names the poll timer. The timer is killed
  // whether or not PollEvent throws.
  const auto timer = static_cast<uintptr_t>(static_cast<uint16_t>(fCommandNumber));
  environment.SetPollTimer(timer);
  try {
    environment.PollEvent();
  } catch (...) {
    environment.KillPollTimer(timer);
    throw;
  }
  environment.KillPollTimer(timer);
}

void TRunCommand::Stop() {
  if (fFinished) return;
  fFinished = 1;
  EndThumbDrag();
  // A queued command is deleted at once, so nothing may touch it after Stop returns.
  if (Environment().IsQueued(this)) {
    delete this;
    return;
  }
  // Otherwise the target becomes the current frame, so the run counts as reached.
  fTarget = fWorld->GetCurrentFrame();
}

void TRunCommand::Finish() {
  // Menus are invalidated first, because Stop may delete the command.
  InvalidateMenus();
  Stop();
}

void TRunCommand::ApplyPendingDrag() {
  if (!fDragPending) return;
  const int16_t current = fWorld->GetCurrentFrame();
  // History is restored only for a frame strictly inside the recorded range. For example, with 10
  // recorded frames, that means frames 1 to 8.
  if (fWorld->RestoresFromHistory() && current > 0 && current < fWorld->CountRecordedFrames() - 1)
    fWorld->RestoreFromHistory();
  fDragPending = 0;
  fWorld->SyncHistoryToFrame();
}

bool TRunCommand::EnsureProgressMeter() {
  // Play-to-frame never shows a meter.
  if (fCommandNumber == cmdPlayToFrame) return false;
  if (!fProgressMeter) {
    Str255 label;
    ProgressLabel(label);
    // The range 0 to 100 matches the percent UpdateProgress sets. A null result leaves no meter,
    // and the next call tries again.
    fProgressMeter = Environment().NewProgressMeter(label, 0, 100);
  }
  return fProgressMeter != nullptr;
}

void TRunCommand::FreeProgressMeter() {
  delete fProgressMeter;
  fProgressMeter = nullptr;
}

void TRunCommand::ProgressLabel(Str255& text) const {
  Str255 format;
  GetStringListItem(format, kComputingFrameString, 0);
  std::string label(format.Text(), static_cast<size_t>(format.Length()));
  const std::string frame = std::to_string(fShownFrame + 1);
  // Only the first %1 is replaced, by the one-based frame number. For example, shown frame 4 gives
  // 5.
  if (const size_t at = label.find("%1"); at != std::string::npos) label.replace(at, 2, frame);
  text.AssignCString(label.c_str());
}

void TRunCommand::UpdateProgress(double fraction) {
  // A new frame or a greater fraction marks the meter dirty. A lower fraction on the same frame is
  // ignored.
  if (fShownFrame != fProgressFrame || fraction > fProgressFraction) {
    fProgressFraction = fraction;
    fProgressDirty = 1;
  }
  if (!fProgressDirty || Ticks() < fProgressDueTick) return;
  if (!EnsureProgressMeter()) return;
  fProgressDueTick = Ticks() + kMeterInterval;
  // A new frame relabels the meter without setting its value. The same frame sets the value as a
  // truncated percent, so 0.257 gives 25.
  if (fShownFrame != fProgressFrame) {
    Str255 label;
    ProgressLabel(label);
    fProgressMeter->SetLabel(label);
  } else {
    fProgressMeter->SetValue(static_cast<int32_t>(std::trunc(fProgressFraction * 100.0)));
  }
  fProgressFrame = fShownFrame;
  fProgressDirty = 0;
}

void TRunCommand::Title(Str255& text) const { GetIndString(text, kRunStringList, kRunTitleItem); }
