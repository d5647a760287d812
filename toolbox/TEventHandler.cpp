/*
 * Requests travel down the handler chain: each virtual request passes to fNextHandler, and the
 * last handler answers a default, which is 0 or null, does nothing, fails with -1708 for script
 * events, or drops commands. The chain walkers read each handler's next link before calling it, so
 * the callee may unlink itself. A file-level idle client sets the application handler part's idle
 * frequency. IdleChain gives every idling handler its turn and works out how many ticks remain
 * until the next one is due.
 */
#include "TEventHandler.h"

#include <algorithm>

#include "TCommand.h"
#include "ZNException.h"

namespace {
// The single idle client; null when there is none.
TIdleClient* gIdleClient = nullptr;
}  // namespace

// If this handler is the current target, the target moves to the next handler, or to the handler
// part at the end of the chain, so it never names a destroyed handler.
TEventHandler::~TEventHandler() {
  TApplicationContext* application = GetApplicationContext();
  if (application && application->GetTarget() == this)
    application->SetTarget(fNextHandler ? fNextHandler : application->GetHandlerPart());
  fNextHandler = nullptr;
}

void TEventHandler::IEventHandler(TEventHandler* next) {
  fNextHandler = next;
  // With kNoIdle, IdleChain skips this handler until its frequency is set.
  fIdleFreq = kNoIdle;
  fLastIdle = 0;
}

void TEventHandler::ChainNotify() {
  if (fNextHandler) fNextHandler->ChainNotify();
}

bool TEventHandler::DoIdle(int16_t) { return false; }

int16_t TEventHandler::DoKeyDown(int16_t character, int32_t keyData, EventRecord* event) {
  return fNextHandler ? fNextHandler->DoKeyDown(character, keyData, event) : 0;
}

int16_t TEventHandler::DoCommandKey(int16_t character, int32_t keyData) {
  return fNextHandler ? fNextHandler->DoCommandKey(character, keyData) : 0;
}

int32_t TEventHandler::HandleScriptEvent(int32_t a, int32_t b, int32_t c) {
  // A script event that no handler answered fails with -1708.
  if (!fNextHandler) Failure(-1708, 0);
  return fNextHandler->HandleScriptEvent(a, b, c);
}

void TEventHandler::ChainNotifyWith(int32_t value) {
  if (fNextHandler) fNextHandler->ChainNotifyWith(value);
}

TCommand* TEventHandler::DoMenuCommand(int16_t command) {
  return fNextHandler ? fNextHandler->DoMenuCommand(command) : nullptr;
}

void TEventHandler::DoSetupMenus() {
  if (fNextHandler) fNextHandler->DoSetupMenus();
}

void TEventHandler::DoItemEvent(TObject* source, int16_t eventCode) {
  if (fNextHandler) fNextHandler->DoItemEvent(source, eventCode);
}

void TEventHandler::CommitLastCommand() {
  if (fNextHandler) fNextHandler->CommitLastCommand();
}

TCommand* TEventHandler::GetLastCommand() { return fNextHandler ? fNextHandler->GetLastCommand() : nullptr; }

TCommand* TEventHandler::GetNextCommand() { return fNextHandler ? fNextHandler->GetNextCommand() : nullptr; }

// At the end of the chain the command goes to DropCommand, which deletes it when the command asks
// for that.
void TEventHandler::PerformCommand(TCommand* command) {
  if (fNextHandler)
    fNextHandler->PerformCommand(command);
  else
    DropCommand(command);
}

void TEventHandler::PostCommand(TCommand* command) {
  if (fNextHandler)
    fNextHandler->PostCommand(command);
  else
    DropCommand(command);
}

void TEventHandler::ChainRelay() {
  if (fNextHandler) fNextHandler->ChainRelay();
}

TEventHandler* TEventHandler::SetNextHandler(TEventHandler* next) {
  fNextHandler = next;
  return this;
}

// With A→B→C, B.RemoveFromChain(A) leaves A→C and answers A, while A.RemoveFromChain(A) answers B.
// A handler not in the chain leaves it unchanged.
TEventHandler* TEventHandler::RemoveFromChain(TEventHandler* head) {
  TEventHandler* previous = nullptr;
  for (TEventHandler* h = head; h; previous = h, h = h->fNextHandler) {
    if (h != this) continue;
    if (previous)
      previous->fNextHandler = fNextHandler;
    else
      head = fNextHandler;
    fNextHandler = nullptr;
    return head;
  }
  return head;
}

void TEventHandler::ForEachInChain(ChainFunction function, void* data) {
  for (TEventHandler* h = this; h;) {
    // The next link is read first, so the function may unlink or delete h.
    TEventHandler* next = h->fNextHandler;
    function(h, data);
    h = next;
  }
}

TEventHandler* TEventHandler::FirstInChainThat(ChainTest test, void* data) {
  for (TEventHandler* h = this; h;) {
    TEventHandler* next = h->fNextHandler;
    if (test(h, data)) return h;
    h = next;
  }
  return nullptr;
}

TIdleClient* SetIdleClient(TIdleClient* client) {
  TIdleClient* previous = gIdleClient;
  gIdleClient = client;
  TApplicationContext* application = GetApplicationContext();
  // With no application context or handler part, the client is only stored.
  if (TEventHandler* part = application ? application->GetHandlerPart() : nullptr)
    part->fIdleFreq = client ? kIdleClientFrequency : TEventHandler::kNoIdle;
  return previous;
}

TIdleClient* GetIdleClient() { return gIdleClient; }

void IdleChain(TEventHandler* head, int16_t phase, int32_t now, int32_t& nextInterval) {
  if (!head) return;
  head->ForEachInChainDo([&](TEventHandler* h) {
    if (h->fIdleFreq == TEventHandler::kNoIdle) return;
    // Any phase other than 1 makes every idling handler due. In phase 1 a handler is due only once
    // its frequency has elapsed: with frequency 20, last 100 and now 115, it is not due.
    const bool due = phase != 1 || now - h->fLastIdle >= h->fIdleFreq;
    if (due) {
      // A handler whose DoIdle answers true keeps its old timestamp and does not lower
      // nextInterval.
      if (h->DoIdle(phase)) return;
      h->fLastIdle = now;
    }
    // Zero means the handler has never idled, so it waits a full frequency. For the example above
    // this gives 20 − 15 = 5. Overdue handlers clamp to 0.
    const int32_t remaining = h->fLastIdle == 0 ? h->fIdleFreq : h->fIdleFreq - (now - h->fLastIdle);
    nextInterval = std::min(nextInterval, std::max(remaining, 0));
  });
}
