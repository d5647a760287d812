// The event-handler chain: every request that is not a window message (keys,
// menu commands, menu set-up, item events, idle time, command objects) goes to
// the current target and is handed down the chain until a handler answers it.
#pragma once

#include <climits>
#include <cstdint>

#include "TApplicationContext.h"
#include "TObject.h"

class TCommand;
class TObjectList;

class TEventHandler : public TObject {
  ZN_CLASS_ID(TObject, 318)

public:
  static constexpr int32_t kNoIdle = INT_MAX;
  using ChainFunction = void (*)(TEventHandler* handler, void* data);

  TEventHandler() = default;
  ~TEventHandler() override;

  void IEventHandler(TEventHandler* next);

  virtual void ChainNotify();
  virtual bool DoIdle(int16_t phase);
  virtual int16_t DoKeyDown(int16_t character, int32_t keyData, EventRecord* event);
  virtual int16_t DoCommandKey(int16_t character, int32_t keyData);
  virtual int32_t HandleScriptEvent(int32_t a, int32_t b, int32_t c);
  virtual void ChainNotifyWith(int32_t value);
  virtual TCommand* DoMenuCommand(int16_t command);
  virtual void DoSetupMenus();
  virtual void DoItemEvent(TObject* source, int16_t eventCode);
  virtual void CommitLastCommand();
  virtual TCommand* GetLastCommand();
  virtual TCommand* GetNextCommand();
  virtual void PerformCommand(TCommand* command);
  virtual void PostCommand(TCommand* command);
  virtual void ChainRelay();

  TEventHandler* SetNextHandler(TEventHandler* next);
  TEventHandler* GetNextHandler() const { return fNextHandler; }
  TEventHandler* RemoveFromChain(TEventHandler* head);
  void ForEachInChain(ChainFunction function, void* data);
  // The first handler from this one on that the test accepts, else null.
  using ChainTest = bool (*)(TEventHandler* handler, void* data);
  TEventHandler* FirstInChainThat(ChainTest test, void* data);
  void TargetChanged(int16_t /*losing*/, int16_t /*gaining*/) {}

  int32_t fIdleFreq = kNoIdle;
  int32_t fLastIdle = 0;

  template <class F>
  void ForEachInChainDo(F&& f) {
    ForEachInChain([](TEventHandler* h, void* d) { (*static_cast<F*>(d))(h); }, &f);
  }

private:
  TEventHandler* fNextHandler = nullptr;
};

// An object that works while the application is otherwise idle (the run
// command while it runs); when polling for the next event fails, it gets the
// failure first, so that it stops its work.
class TIdleClient {
public:
  virtual ~TIdleClient() = default;
  virtual void IdleFailed(int16_t error, int32_t message) = 0;
};

// Stores the idle client and gives the application's handler part an idle
// frequency of 20 ticks with a client, never without; answers the previous client.
inline constexpr int32_t kIdleClientFrequency = 20;
TIdleClient* SetIdleClient(TIdleClient* client);
TIdleClient* GetIdleClient();

// One idle pass over a chain at tick `now`: each due handler gets DoIdle
// (phase); nextInterval is lowered to the ticks until the next handler is due.
void IdleChain(TEventHandler* head, int16_t phase, int32_t now, int32_t& nextInterval);

