/*
 * Answers the run environment's clock and button queries with toolbox calls, and its queue
 * operations with the application context's command queue. Without an application context a
 * command counts as not queued, and posting or removing it does nothing.
 */
#include "TApplicationRunEnvironment.h"

#include "TApplicationContext.h"
#include "TCommand.h"
#include "TObjectList.h"
#include "ToolboxSubstitutes.h"

namespace {

TObjectList* ApplicationQueue() {
  TApplicationContext* application = GetApplicationContext();
  return application ? application->GetCommandQueue() : nullptr;
}

}  // namespace

int32_t TApplicationRunEnvironment::Ticks() { return TickCount(); }

bool TApplicationRunEnvironment::IsQueued(TCommand* command) {
  TObjectList* queue = ApplicationQueue();
  return queue && queue->Contains(command);
}

void TApplicationRunEnvironment::Post(TCommand* command) {
  // With no application context the command is not queued anywhere.
  if (TObjectList* queue = ApplicationQueue()) queue->InsertLast(command);
}

void TApplicationRunEnvironment::RemoveFromQueue(TCommand* command) {
  if (TObjectList* queue = ApplicationQueue()) queue->Delete(command);
}

bool TApplicationRunEnvironment::ButtonHeld() { return Button(); }
