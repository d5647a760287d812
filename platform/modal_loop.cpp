#include "modal_loop.h"

#include <QWidget>

#include "message.h"

namespace platform::internal {

bool RunModal(QWidget& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  while (dialog.isVisible()) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage(50);
      continue;
    }
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      dialog.hide();
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

}  // namespace platform::internal
