/*
 * Runs a command through its life: setup, readiness, mouse tracking through its view, performing,
 * and keeping the last done command until a different one replaces it. PerformCommandSequence
 * performs a command, then either drops it or makes it the caller's last command, and raises the
 * document's change count. CommitCommand commits and drops that last command. TakeReadyCommand
 * hands out the first ready command in a queue.
 */
#include "TCommand.h"

#include <algorithm>
#include <climits>

#include "TApplicationContext.h"
#include "TObjectList.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

// While this is set, IsReady answers 0 for every command.
bool gImportInProgress = false;

TCommand::~TCommand() {
  TApplicationContext* application = GetApplicationContext();
  if (!application) return;
  // The command leaves the application's queue, so the queue keeps no pointer to a deleted
  // command.
  if (TObjectList* queue = application->GetCommandQueue(); queue && queue->Contains(this)) queue->Delete(this);
}

void TCommand::ICommand(int16_t command, TCommandDocument* document, TTrackingView* view, TObject* scroller) {
  fDone = 0;
  fCanUndo = 1;
  fCausesChange = 1;
  fNotifyApplication = 0;
  fFreeOnCompletion = 1;
  fReady = 1;
  fStaysQueued = 0;
  fTracksMouse = 0;
  fViewFixed = 1;
  fConstrainsMouse = 0;
  fConstrainAlways = 0;
  fHysteresis = 64;
  fStartPoint = {};
  fCommandNumber = command;
  fQueuePriority = 64;
  fDocument = document;
  fView = view;
  fScroller = scroller;
}

int16_t TCommand::IsReady() { return fReady && !gImportInProgress; }

// A done command keeps no code of its own: it answers 0.
int16_t TCommand::GetDoneCode() { return fDone ? 0 : kNotDone; }

int16_t TCommand::TrackingEnded() {
  if (TApplicationContext* application = GetApplicationContext()) {
    EventRecord event;
    // A pending mouse-up is taken from the queue, and taking it clears the user-action flag.
    if (application->GetNextEvent(7, &event)) application->ClearUserActionFlag();
  }
  return !Button();
}

void TCommand::TrackConstrain(LongPoint anchor, LongPoint previous, LongPoint& next) {
  if (fView) fView->TrackConstrain(anchor, previous, next);
}

void TCommand::TrackFeedback(LongPoint anchor, LongPoint point, bool turnOn, bool moved) {
  if (fView) fView->TrackFeedback(anchor, point, turnOn, moved);
}

TCommand* TCommand::TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved) {
  TCommand* answer = this;
  if (fView) answer = fView->TrackMouse(this, phase, anchor, previous, next, moved);
  // On release outside the view, or with no view, the answer is null whatever the view answered.
  if (phase == kTrackRelease && (!fView || !fView->ContainsPoint(next))) return nullptr;
  return answer;
}

void DropCommand(TCommand* command) {
  if (command && command->GetFreeOnCompletion()) delete command;
}

namespace {

bool KeepsAsLast(const TCommand* command) { return command->fCanUndo || command->fCausesChange; }

}  // namespace

void CommitCommand(TCommand*& lastCommand) {
  TCommand* last = lastCommand;
  if (!last) return;
  // The caller's pointer is cleared before Commit, so it never names a dropped command.
  lastCommand = nullptr;
  if (last->fDone) last->Commit();
  DropCommand(last);
}

void PerformCommandSequence(TCommand*& lastCommand, TCommand* command, CommandTracker track, void* data) {
  if (!command) return;
  if (command->fTracksMouse && track) {
    // The tracker may hand back another command, or null, which ends the sequence.
    command = track(command, data);
    if (!command) return;
  }
  try {
    command->DoIt();
  } catch (ZNException*) {
    // A failed command is dropped and the exception is rethrown; lastCommand is cleared first if
    // it named that command.
    if (command == lastCommand) lastCommand = nullptr;
    DropCommand(command);
    throw;
  }
  // Commands that neither undo nor change anything are dropped at once and leave lastCommand as it
  // was.
  if (!KeepsAsLast(command)) {
    DropCommand(command);
    return;
  }
  // The previous last command is committed only when a different command takes its place.
  if (lastCommand != command) CommitCommand(lastCommand);
  lastCommand = command;
  command->fDone = 1;
  if (command->fCausesChange && command->fDocument) {
    const int64_t raised = static_cast<int64_t>(command->fDocument->GetChangeCount()) + 1;
    // The count is raised in 64 bits and clamped to 1..INT32_MAX: INT32_MAX stays INT32_MAX, and
    // -5 becomes 1.
    command->fDocument->SetChangeCount(static_cast<int32_t>(std::clamp<int64_t>(raised, 1, INT32_MAX)));
  }
}

TCommand* TakeReadyCommand(TObjectList& queue) {
  for (int32_t i = 1; i <= queue.GetSize(); ++i) {
    auto* command = static_cast<TCommand*>(queue.At(i));
    if (!command->IsReady()) continue;
    // Commands that stay queued are handed out but left in place.
    if (!command->GetStaysQueued()) queue.AtDelete(i);
    return command;
  }
  return nullptr;
}
