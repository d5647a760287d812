/*
 * Keeps the installed property commands and dialog snapshots in file-local pointers, null until
 * set, and the one shared pop-up choice.
 */
#include "DialogModel.h"

namespace {
TPropertyCommands* gPropertyCommands = nullptr;
TDialogSnapshots* gDialogSnapshots = nullptr;
}  // namespace

void SetPropertyCommands(TPropertyCommands* commands) { gPropertyCommands = commands; }
TPropertyCommands* GetPropertyCommands() { return gPropertyCommands; }
void SetDialogSnapshots(TDialogSnapshots* snapshots) { gDialogSnapshots = snapshots; }
TDialogSnapshots* GetDialogSnapshots() { return gDialogSnapshots; }

// Built on the first call.
TPopupChoice& SharedPopupChoice() {
  static TPopupChoice choice;
  return choice;
}
