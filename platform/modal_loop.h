#pragma once
// The modal loop of the layer's own dialogs. Only the layer's sources include this header.
class QWidget;

namespace platform::internal {

// Opens the dialog application-modal and, as the window system's own modal
// loop does, keeps dispatching the program's messages (paint, timers, posted
// ones) until it closes. Answers false when a quit request closed it: the
// dialog is hidden and the request stays posted for the caller's loop.
bool RunModal(QWidget& dialog);

}  // namespace platform::internal
