// The application's own menu commands: About, New, Open and Undo/Redo. None
// of them can be undone itself; each is made from its command number alone.
#pragma once

#include "TCommand.h"

// Raised where documents are needed before the document subsystem is installed.
inline constexpr int16_t kNoDocumentsError = -4;

class TNoUndoCommand : public TCommand {
  ZN_CLASS_ID(TCommand, 297)

public:
  void INoUndoCommand(int16_t number);
};

class TAboutCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 333)

public:
  void DoIt() override;
};

class TNewCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 328)

public:
  void DoIt() override;
};

class TOpenCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 329)

public:
  void DoIt() override;
};

// Undoes the application's last command when it is done, else redoes it, and
// moves its document's change count by one.
class TUndoCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 332)

public:
  void DoIt() override;
};

template <class Command>
Command* NewShellCommand(int16_t number) {
  auto* command = new Command;
  command->INoUndoCommand(number);
  return command;
}
