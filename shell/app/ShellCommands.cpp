/*
 * Carries out the application's own menu commands by handing each one to the single
 * TMacApplication. Undo runs the last command's UndoIt or RedoIt, depending on its done flag.
 */
#include "ShellCommands.h"

#include "TMacApplication.h"

// Clearing both flags makes TMacApplication::DoPerformCommand drop the command after DoIt instead
// of keeping it as the last command.
void TNoUndoCommand::INoUndoCommand(int16_t number) {
  ICommand(number, nullptr, nullptr, nullptr);
  fCanUndo = 0;
  fCausesChange = 0;
}

void TAboutCommand::DoIt() { GetMacApplication()->DoAbout(); }

void TNewCommand::DoIt() { GetMacApplication()->OpenNew(fCommandNumber, true); }

void TOpenCommand::DoIt() {
  TMacApplication* application = GetMacApplication();
  FileReference file;
  if (ChooseFile(fCommandNumber, file)) application->OpenOld(fCommandNumber, file, true, false);
}

void TUndoCommand::DoIt() {
  TCommand* last = GetMacApplication()->GetLastCommand();
  if (!last) return;
  // fDone is flipped after each pass, so repeated Undo alternates between undo and redo. The
  // document's change count goes down by one on undo and up by one on redo.
  const bool undo = last->fDone != 0;
  if (undo)
    last->UndoIt();
  else
    last->RedoIt();
  last->fDone = undo ? 0 : 1;
  if (last->fDocument) last->fDocument->SetChangeCount(last->fDocument->GetChangeCount() + (undo ? -1 : 1));
}
