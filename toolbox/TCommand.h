// Command objects: every user action that changes something, or that must run
// after the current message, with what performing, committing, undoing,
// redoing and mouse tracking need.
#pragma once

#include <cstdint>

#include "LongRect.h"
#include "TObject.h"

class TCommand;
class TObjectList;

// The view operations that mouse tracking of a command forwards to (views of
// the window toolkit provide them).
class TTrackingView {
public:
  virtual ~TTrackingView() = default;
  virtual void TrackConstrain(LongPoint anchor, LongPoint previous, LongPoint& next) = 0;
  virtual void TrackFeedback(LongPoint anchor, LongPoint point, bool turnOn, bool moved) = 0;
  virtual TCommand* TrackMouse(TCommand* command, int16_t phase, LongPoint anchor, LongPoint previous,
                               LongPoint next, bool moved) = 0;
  virtual bool ContainsPoint(LongPoint point) const = 0;
};

// The change count of the document a command works on.
class TCommandDocument {
public:
  virtual ~TCommandDocument() = default;
  virtual int32_t GetChangeCount() const = 0;
  virtual void SetChangeCount(int32_t count) = 0;
};

// Raised by the import commands while they read their file: no command is ready meanwhile.
extern bool gImportInProgress;

class TCommandBase : public TObject {};

class TCommand : public TCommandBase {
  ZN_CLASS_ID(TObject, 295)

public:
  static constexpr int16_t kNotDone = 101;
  enum TrackPhase : int16_t { kTrackPress = 0, kTrackMove = 1, kTrackRelease = 2 };

  TCommand() = default;
  ~TCommand() override;

  void ICommand(int16_t command, TCommandDocument* document, TTrackingView* view, TObject* scroller);

  virtual void PerformInContext() {}
  virtual void Commit() {}
  virtual void DoIt() {}
  virtual void RedoIt() {}
  virtual void UndoIt() {}
  virtual int16_t IsReady();
  virtual int16_t GetFreeOnCompletion() { return fFreeOnCompletion; }
  virtual int16_t GetStaysQueued() { return fStaysQueued; }
  virtual int16_t GetDoneCode();
  virtual int16_t TrackingEnded();
  virtual void TrackConstrain(LongPoint anchor, LongPoint previous, LongPoint& next);
  virtual void TrackFeedback(LongPoint anchor, LongPoint point, bool turnOn, bool moved);
  virtual TCommand* TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved);

  TTrackingView* fView = nullptr;
  TCommandDocument* fDocument = nullptr;
  int16_t fDone = 0;
  int16_t fCanUndo = 1;
  int16_t fCausesChange = 1;
  int16_t fNotifyApplication = 0;
  int16_t fFreeOnCompletion = 1;
  int16_t fReady = 1;
  int16_t fStaysQueued = 0;
  int16_t fTracksMouse = 0;
  int16_t fViewFixed = 1;
  int16_t fConstrainsMouse = 0;
  int16_t fConstrainAlways = 0;
  int16_t fHysteresis = 64;
  LongPoint fStartPoint;
  TObject* fScroller = nullptr;
  int16_t fCommandNumber = 0;
  // 1 when a click in a view's host window made the command.
  int16_t fStartedInHost = 0;
  // Queue order: lower first, first in first out among equals.
  int16_t fQueuePriority = 64;
};

// The application's side of performing commands. The shell's handler part
// keeps the last command and calls these.

// Answers the command to perform after mouse tracking (maybe another one, the
// old one then deleted), or null when the tracking cancelled it.
using CommandTracker = TCommand* (*)(TCommand* command, void* data);

// Performs a command: tracking when it asks for it, DoIt inside a failure
// handler, then the previous last command is committed and the command becomes
// the last one, and the document's change count rises. A failing DoIt leaves
// the previous last command (and its Undo) in place and passes the failure on.
void PerformCommandSequence(TCommand*& lastCommand, TCommand* command, CommandTracker track, void* data);
// Deletes a command that reached the end of a chain when it asks for that.
void DropCommand(TCommand* command);
// Commits the last command when it is done, deletes it when it asks for that, clears it.
void CommitCommand(TCommand*& lastCommand);
// The first ready command of the queue, removed unless it stays queued; null when none.
TCommand* TakeReadyCommand(TObjectList& queue);
