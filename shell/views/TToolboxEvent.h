// The event object that the host windows hand to the view tree with a click
// or a character: a copy of the message as an event record and the state of
// the modifier keys, the mouse and the click count.
#pragma once

#include <cstdint>

#include "TEventHandler.h"
#include "platform/windef.h"

struct TToolboxEvent {
  platform::HWND window = nullptr;
  uint32_t message = 0;
  platform::WPARAM wParam = 0;
  EventRecord record;
  bool controlKey = false;
  bool commandKey = false;  // the second modifier flag that carries the control state
  bool shiftKey = false;
  bool mouse = false;
  int16_t clickCount = 0;
};
