/*
 * Shows a modal Qt message box for a Windows-style call and answers with the id of the button the
 * user pressed. The MB_ bits of `type` choose the icon, the list of buttons and the default
 * button. When a responder has been installed, it answers the request and no dialog is built. A
 * box that is closed without a button, or ended by a quit during the modal loop, answers its
 * escape answer, or its first button when it has none.
 */
#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "application.h"
#include "message.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

// A function-local static, so the responder exists on first use whichever function reaches it
// first.
std::function<int(const MessageBoxRequest&)>& Responder() {
  static std::function<int(const MessageBoxRequest&)> responder;
  return responder;
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// IDNO has no case of its own and maps through the default.
QMessageBox::StandardButton ButtonOf(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
  }
}

// What closing the box without a button answers: its cancel button, else its only one.
int EscapeAnswer(const std::vector<int>& ids) {
  for (int id : ids)
    if (id == IDCANCEL) return id;
  // For example {IDYES, IDNO} gives 0, so that box gets no escape button.
  return ids.size() == 1 ? ids[0] : 0;
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

void SetMessageBoxResponder(std::function<int(const MessageBoxRequest&)> responder) {
  Responder() = std::move(responder);
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // A null text becomes empty and a null caption becomes "Error", both for the responder and for
  // the dialog.
  MessageBoxRequest request{owner, text ? text : "", caption ? caption : "Error", type};
  if (Responder()) return Responder()(request);
  // Qt widgets need an application object, so one is made on demand when none has been started.
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  std::vector<int> ids = MessageBoxButtons(type);
  // The dialog is parented only to a live window that has a widget, and then to that widget's
  // top-level window.
  QWidget* parent = IsWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
  QMessageBox box(IconOf(type), QString::fromLatin1(request.caption.c_str()), QString::fromLatin1(request.text.c_str()),
                  QMessageBox::NoButton, parent);
  // Bits 8 to 11 give the default's index, and the index is clamped to the last button. For
  // example, MB_DEFBUTTON3 (0x200) gives 2, which on MB_YESNO becomes 1 (No).
  size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, ids.size() - 1);
  for (size_t i = 0; i < ids.size(); ++i) {
    QPushButton* b = box.addButton(ButtonOf(ids[i]));
    if (i == defaultIndex) box.setDefaultButton(b);
  }
  int escape = EscapeAnswer(ids);
  if (escape) box.setEscapeButton(box.button(ButtonOf(escape)));
  // A quit request closes the box and stays posted for the caller's loop.
  if (!internal::RunModal(box)) return escape ? escape : ids.front();
  auto* clicked = box.clickedButton();
  // The clicked button is matched back to its id through the same standard-button mapping used to
  // add it.
  for (int id : ids)
    if (clicked && clicked == box.button(ButtonOf(id))) return id;
  return escape ? escape : ids.front();
}

}  // namespace platform
