// A model object in its document's chain of command handlers: menu
// commands, menu set-up and idle requests that reach it go along the chain.
// Every object from here down takes part in a run.
#pragma once

#include <cstdint>

#include "TLink.h"

class TCommand;

class THandlerLink : public TLink {
  ZN_CLASS_ID(TLink, 516)

public:
  void Initialize() override;
  bool IsRunObject() const override { return true; }

  // The next handler's command, or none (handled 0) at the end of the chain.
  virtual TCommand* DoMenuCommand(int16_t command, int16_t& handled);
  // Passed along the chain; a failing handler never stops the set-up.
  virtual void SetupMenus();
  virtual bool HandlesCommand(int16_t /*command*/) const { return false; }
  // Passed along the chain; failures are swallowed.
  virtual void HandlerIdle();

  THandlerLink* GetNextHandler() const { return fNextHandler; }
  void SetNextHandler(THandlerLink* next) { fNextHandler = next; }

private:
  THandlerLink* fNextHandler = nullptr;
};
