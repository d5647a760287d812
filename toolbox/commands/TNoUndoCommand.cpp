/*
 * Initialisers and actions of commands that cannot be undone, plus the shared Undo/Redo step. Each
 * forwards to the installed application services, the command window or the current target's last
 * command, and does nothing when that object is absent.
 */
#include "TNoUndoCommand.h"

#include <algorithm>
#include <climits>

#include "TApplicationServices.h"
#include "TEventHandler.h"

void TNoUndoCommand::INoUndoCommand(int16_t command, TCommandDocument* document, TTrackingView* view,
                                    TObject* scroller) {
  ICommand(command, document, view, scroller);
  // Cleared after ICommand so that these commands keep no undo state and leave the change count
  // alone.
  fCanUndo = 0;
  fCausesChange = 0;
}

void TNewDocCommand::INewDocCommand(int16_t command) { INoUndoCommand(command, nullptr, nullptr, nullptr); }

void TNewDocCommand::DoIt() {
  if (TApplicationServices* services = GetApplicationServices()) services->OpenNew(fCommandNumber, true);
}

void TOpenDocCommand::IOpenDocCommand(int16_t command) { INoUndoCommand(command, nullptr, nullptr, nullptr); }

void TOpenDocCommand::DoIt() {
  if (TApplicationServices* services = GetApplicationServices()) services->OpenDocument();
}

// The window is kept apart from the command's view: it is not a view that tracks the mouse.
void TCloseWindowCommand::ICloseWindowCommand(int16_t command, TCommandWindow* window) {
  // A null window gives the command no document.
  INoUndoCommand(command, window ? window->GetDocument() : nullptr, nullptr, nullptr);
  fWindow = window;
}

// The document goes with the window, so the command lets go of it first.
void TCloseWindowCommand::DoIt() {
  fDocument = nullptr;
  // The wait cursor stays up through the close and is reset when the scope ends, even if the close
  // throws.
  WaitCursorScope wait;
  if (fWindow) fWindow->CloseWithDocument();
}

void TUndoCommand::IUndoCommand(int16_t command) { INoUndoCommand(command, nullptr, nullptr, nullptr); }

void TUndoCommand::DoIt() { UndoRedoLastCommand(); }

void TAboutCommand::IAboutCommand(int16_t command) { INoUndoCommand(command, nullptr, nullptr, nullptr); }

void TAboutCommand::DoIt() {
  if (TApplicationServices* services = GetApplicationServices()) services->DoAbout();
}

void UndoRedoLastCommand() {
  TApplicationContext* application = GetApplicationContext();
  TEventHandler* target = application ? application->GetTarget() : nullptr;
  TCommand* last = target ? target->GetLastCommand() : nullptr;
  if (!last) return;
  // The application is told before the Undo or Redo happens, and only for commands that ask.
  if (last->fNotifyApplication)
    if (TApplicationServices* services = GetApplicationServices()) services->BeforeUndo(last);
  int32_t delta;
  // fDone picks the direction and flips after the step, so repeated Undo commands alternate
  // between undoing and redoing the same command.
  if (last->fDone) {
    last->UndoIt();
    last->fDone = 0;
    delta = -1;
  } else {
    last->RedoIt();
    last->fDone = 1;
    delta = 1;
  }
  if (last->fCausesChange && last->fDocument) {
    // The count is widened to 64 bits and clamped, so a count at INT32_MAX stays there on Redo
    // instead of wrapping; an Undo from 5 gives 4.
    const int64_t count = static_cast<int64_t>(last->fDocument->GetChangeCount()) + delta;
    last->fDocument->SetChangeCount(static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX)));
  }
}
