// What the model asks of the window subsystem: a command that opens an
// object's settings window, and a warning box the user must read. The shell
// installs its implementation at start-up; without one, objects open no
// window and the warning is not shown.
#pragma once

#include <cstdint>

#include "PString.h"

class TCommand;
class TLink;

class TModelDialogs {
public:
  virtual ~TModelDialogs() = default;
  // A command that opens the window whose template number is the command
  // number, editing the object (the selection dialog command); null when none.
  virtual TCommand* NewSelectionDialogCommand(int16_t command, TLink* object) = 0;
  // Shows the text in a warning box.
  virtual void ShowWarning(const Str255& text) = 0;
};

// Installs the dialogs (null removes them); the caller keeps ownership.
void SetModelDialogs(TModelDialogs* dialogs);
TModelDialogs* GetModelDialogs();
