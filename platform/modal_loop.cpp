/*
 * Nested message loops: PumpWhile dispatches queued messages until its condition answers false,
 * waiting briefly whenever the queue is empty, and RunModal pumps while an application-modal
 * dialog stays visible.
 */
#include "modal_loop.h"

#include <QWidget>

#include "message.h"

namespace platform::internal {

bool PumpWhile(const std::function<bool()>& open, const std::function<bool(MSG*)>& filter) {
  while (open()) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage(50);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // PeekMessage has already removed the quit message, so it is posted again for the outer loop
      // to see.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (filter && filter(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

bool RunModal(QWidget& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  if (PumpWhile([&] { return dialog.isVisible(); })) return true;
  dialog.hide();
  return false;
}

}  // namespace platform::internal
