/*
 * Forwards menu commands, menu set-up and idle calls to the next handler in the chain. Failures in
 * set-up and idle are caught by ErrorOfFailure, and their results are discarded.
 */
#include "THandlerLink.h"

#include "ZNException.h"

void THandlerLink::Initialize() {
  fNextHandler = nullptr;
  TLink::Initialize();
}

TCommand* THandlerLink::DoMenuCommand(int16_t command, int16_t& handled) {
  if (fNextHandler) return fNextHandler->DoMenuCommand(command, handled);
  handled = 0;
  return nullptr;
}

void THandlerLink::SetupMenus() {
  if (fNextHandler) (void)ErrorOfFailure([&] { fNextHandler->SetupMenus(); });
}

void THandlerLink::HandlerIdle() {
  if (fNextHandler) (void)ErrorOfFailure([&] { fNextHandler->HandlerIdle(); });
}
