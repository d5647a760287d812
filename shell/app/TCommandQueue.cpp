/*
 * Implements the posted-command queue as a sorted object list, with 1-based indexes, ordered by
 * each command's queue priority. Insert keeps equal priorities in arrival order. TakeReady scans
 * from the front for the first command that is ready and accepted.
 */
#include "TCommandQueue.h"

#include "TCommand.h"

// A three-way comparison of fQueuePriority; every entry is taken to be a TCommand.
int TCommandQueue::Compare(const TObject* a, const TObject* b) const {
  const int16_t pa = static_cast<const TCommand*>(a)->fQueuePriority;
  const int16_t pb = static_cast<const TCommand*>(b)->fQueuePriority;
  return pa > pb ? 1 : (pa < pb ? -1 : 0);
}

void TCommandQueue::Insert(TObject* command) {
  int32_t index = 1;
  while (index <= GetSize() && (!At(index) || Compare(At(index), command) <= 0)) ++index;
  InsertBefore(index, command);
}

TCommand* TCommandQueue::TakeReady(Accept accept, void* data) {
  for (int32_t i = 1; i <= GetSize(); ++i) {
    auto* command = static_cast<TCommand*>(At(i));
    // Commands that are not ready, and those the accept callback refuses, keep their places in the
    // queue.
    if (!command || !command->IsReady()) continue;
    if (accept && !accept(command, data)) continue;
    // A command that stays queued is returned but remains in the list, so it can be taken again by
    // a later call.
    if (!command->GetStaysQueued()) AtDelete(i);
    return command;
  }
  return nullptr;
}
