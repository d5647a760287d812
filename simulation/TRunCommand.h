// The command that runs, steps, plays back and positions a simulation: it
// moves its world toward a target frame one frame at a time, computing the
// frames not yet recorded and replaying the others in real time. It works in
// slices so that the user interface stays responsive: with several documents
// open a slice yields after 60 ticks, and events are polled during a slice,
// so a Stop gets through while the command runs.
#pragma once

#include <cstdint>

#include "TCommand.h"
#include "TEventHandler.h"
#include "TRunWorld.h"
#include "ZN_CRect.h"

inline constexpr int16_t cmdPlayToFrame = 1042;
inline constexpr int16_t kRunStringList = 1110, kRunTitleItem = 12;
inline constexpr int16_t kComputingFrameString = 19989;

class TRunCommand : public TCommand, public TIdleClient {
  ZN_CLASS_ID(TCommand, 582)

public:
  TRunCommand();
  ~TRunCommand() override;

  void DoIt() override;
  int16_t IsReady() override;
  // A failure frees the command and passes on.
  virtual void IRunCommand(int16_t command, TCommandDocument* document, TTrackingView* view, TObject* scroller,
                           TRunWorld* world, int16_t target, bool positioning, bool stopOthers);
  virtual void ShowFrame();
  virtual void StartThumbDrag(int32_t part, TThumbTracker* tracker, ZN_CPoint point);
  virtual void PollEvents();
  // A queued command is freed at once; an executing one ends after the frame in progress.
  virtual void Stop();
  virtual void PlaySlice();
  virtual void TrackThumb(int16_t phase, ZN_CPoint point);
  virtual void Finish();
  virtual void ReportProgress(double low, double current, double high);
  virtual void ApplyPendingDrag();
  virtual bool IsPlaying() const { return !fPositioning; }
  virtual void Abort() { Stop(); }
  virtual bool EnsureProgressMeter();
  virtual void FreeProgressMeter();
  virtual void ProgressLabel(Str255& text) const;
  virtual void UpdateProgress(double fraction);
  virtual void Title(Str255& text) const;
  virtual void EndThumbDrag();
  virtual int32_t ProgressDelay() const { return 60; }

  void IdleFailed(int16_t error, int32_t message) override;

  // The engine's progress callback during RunToFrame: polls events at most
  // every 10 ticks (the clock read on every eighth call) and asks the engine to stop when the command is finished
  // or a drag is pending. A failure inside is kept and raised after the engine returns.
  static void EngineProgress(int32_t* stop, double* low, double* current, double* high);

  // Process-wide state.
  static TRunCommand* Current() { return sCurrent; }
  // Stops the run in progress; answers whether one was running.
  static bool StopCurrent();
  static void SetOneDocument(bool on) { sOneDocument = on; }
  static int32_t NextPollTick() { return sNextPollTick; }
  static void SetNextPollTick(int32_t tick) { sNextPollTick = tick; }
  // The application's side; the shell installs its own. Answers the previous one.
  static TRunEnvironment* SetEnvironment(TRunEnvironment* environment);
  static TRunEnvironment& Environment();

  TRunWorld* World() const { return fWorld; }
  bool IsFinished() const { return fFinished != 0; }
  int16_t Target() const { return fTarget; }
  int16_t ShownFrame() const { return fShownFrame; }
  bool DragPending() const { return fDragPending != 0; }

private:
  static int32_t Ticks() { return Environment().Ticks(); }
  void RunFrames();
  void ComputeFrame(int16_t next);
  int16_t ChooseNextFrame();

  TRunProgressMeter* fProgressMeter = nullptr;
  double fProgressFraction = 0;
  int32_t fProgressFrame = 0;
  int16_t fKeepGoing = 0;
  int16_t fPendingError = 0;
  int32_t fPendingMessage = 0;
  int32_t fProgressDueTick = 0;
  TRunWorld* fWorld = nullptr;
  int16_t fFinished = 1;
  int16_t fTarget = 0;
  int16_t fShownFrame = -1;
  int16_t fPositioning = 0;
  TThumbTracker* fThumbTracker = nullptr;
  int16_t fProgressDirty = 1;
  int16_t fDragPending = 0;
  int32_t fDragPart = 0;
  ZN_CPoint fDragStart{0, 0}, fLastDragPoint{0, 0}, fSparePoint{0, 0};
  int16_t fFrameZeroNoticed = 0;

  static TRunCommand* sCurrent;
  static int32_t sNextPollTick;
  static int32_t sLastPollTick;
  static bool sOneDocument;
  static bool sThumbDrag;
};
