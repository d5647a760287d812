#pragma once
// The modal loops of the layer's own dialogs and menus. Only the layer's sources include this header.
#include <functional>

#include "message.h"

class QWidget;

namespace platform::internal {

// As the window system's own modal loops do, keeps dispatching the program's
// messages (paint, timers, posted ones) while `open` answers true. Answers
// false when a quit request ended it: the request stays posted for the
// caller's loop. A message that `filter` answers true for is taken as handled.
bool PumpWhile(const std::function<bool()>& open, const std::function<bool(MSG*)>& filter = {});

// Opens the dialog application-modal and pumps until it closes; a quit
// request hides it and answers false.
bool RunModal(QWidget& dialog);

}  // namespace platform::internal
