// A command that stays in the application's queue: it runs whenever it is
// made ready, after the ordinary commands, goes back to sleep, and drops its
// failures silently. The base of the deferred update commands.
#pragma once

#include "TNoUndoCommand.h"

class TViewCommand : public TNoUndoCommand {
  ZN_CLASS_ID(TNoUndoCommand, 639)

public:
  static constexpr int16_t kViewCommandPriority = 95;

  ~TViewCommand() override;
  void IViewCommand(int16_t number);
  // The work of one run; the base only puts the command back to sleep.
  virtual void Action() { fReady = 0; }
  void DoIt() override;
};
