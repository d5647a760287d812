// What the handler and command bases need of the application object, and
// the event record its event calls fill; apart from the handler chain so
// that commands reach the application without the chain's header.
#pragma once

#include <cstdint>

class TEventHandler;
class TObjectList;

// A Toolbox event as the key and tracking code receive it.
struct EventRecord {
  int16_t what = 0;
  int32_t message = 0;
  int32_t when = 0;
  int32_t where = 0;  // packed point
  int16_t modifiers = 0;
};

// What the handler and command bases need of the application object. The
// application shell installs it at start-up; without one, handlers and
// commands work alone.
class TApplicationContext {
public:
  virtual ~TApplicationContext() = default;
  virtual TEventHandler* GetTarget() const = 0;
  virtual void SetTarget(TEventHandler* handler) = 0;
  // The application's own handler part, the end of every chain.
  virtual TEventHandler* GetHandlerPart() = 0;
  // The queue of posted commands, or null.
  virtual TObjectList* GetCommandQueue() = 0;
  // Fetches a pending event of the mask (7: a mouse-up); answers whether one was there.
  virtual bool GetNextEvent(int16_t /*mask*/, EventRecord* /*event*/) { return false; }
  virtual void ClearUserActionFlag() {}
};

void SetApplicationContext(TApplicationContext* application);
TApplicationContext* GetApplicationContext();
