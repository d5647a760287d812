// Commands that change nothing undoable: they are deleted after they ran and
// never become the last command. New, Open, Close, Undo and About are made by
// the application and its windows for single menu commands.
#pragma once

#include <cstdint>

#include "TCommand.h"

class TNoUndoCommand : public TCommand {
  ZN_CLASS_ID(TCommand, 325)

public:
  void INoUndoCommand(int16_t command, TCommandDocument* document, TTrackingView* view, TObject* scroller);
};

// Commands 10-19: a new document of the kind for the command, shown.
class TNewDocCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 328)

public:
  void INewDocCommand(int16_t command);
  void DoIt() override;
};

// Commands 20-29: the document manager opens a document the user chooses.
class TOpenDocCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 329)

public:
  void IOpenDocCommand(int16_t command);
  void DoIt() override;
};

// The window as the close command sees it.
class TCommandWindow {
public:
  virtual ~TCommandWindow() = default;
  virtual TCommandDocument* GetDocument() const = 0;
  // With a document, the document decides whether it may close and closes
  // the window; without one the window closes itself.
  virtual void CloseWithDocument() = 0;
};

// Command 31 of a window.
class TCloseWindowCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 330)

public:
  void ICloseWindowCommand(int16_t command, TCommandWindow* window);
  void DoIt() override;

  TCommandWindow* fWindow = nullptr;
};

// Command 101: undoes the last command when it is done, else redoes it.
class TUndoCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 332)

public:
  void IUndoCommand(int16_t command);
  void DoIt() override;
};

// Command 1: the application's About operation.
class TAboutCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 333)

public:
  void IAboutCommand(int16_t command);
  void DoIt() override;
};

// Undo or Redo of the current target's last command, with the document's
// change count lowered or raised by one; nothing without a last command.
void UndoRedoLastCommand();
