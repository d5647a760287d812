#include "TViewCommand.h"

#include "TEventHandler.h"
#include "TObjectList.h"
#include "ZNException.h"

TViewCommand::~TViewCommand() {
  if (TApplicationContext* application = GetApplicationContext())
    if (TObjectList* queue = application->GetCommandQueue()) queue->Delete(this);
}

void TViewCommand::IViewCommand(int16_t number) {
  INoUndoCommand(number, nullptr, nullptr, nullptr);
  fStaysQueued = 1;
  fFreeOnCompletion = 0;
  fQueuePriority = kViewCommandPriority;
  fReady = 0;
}

void TViewCommand::DoIt() {
  try {
    Action();
  } catch (ZNException* failure) {
    // Dropped without an alert: the command stays queued and runs when next ready.
    delete failure;
  }
}
