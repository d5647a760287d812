/*
 * Asks for one line of text either through an installed responder function or, when none is set,
 * through a Qt dialog. The responder is a function-local static reached only through Responder(),
 * so SetInputBoxResponder and InputBox share it. Without a responder, InputBox makes sure the
 * application exists, parents the dialog to the owner's top-level widget and runs it through the
 * layer's modal loop.
 */
#include "input_box.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "application.h"
#include "modal_loop.h"
#include "window.h"
#include "window_internal.h"

namespace platform {
namespace {

// A function-local static, so it exists on first use whatever the order of static initialisation;
// it stays empty until SetInputBoxResponder stores a function.
std::function<std::optional<std::string>(const InputBoxRequest&)>& Responder() {
  static std::function<std::optional<std::string>(const InputBoxRequest&)> responder;
  return responder;
}

}  // namespace

void SetInputBoxResponder(std::function<std::optional<std::string>(const InputBoxRequest&)> responder) {
  Responder() = std::move(responder);
}

bool InputBox(HWND owner, const std::string& prompt, const std::string& title, const std::string& initial,
              std::string& answer) {
  InputBoxRequest request{owner, prompt, title, initial};
  if (Responder()) {
    std::optional<std::string> given = Responder()(request);
    if (!given) return false;
    answer = *given;
    return true;
  }
  // The dialog needs an application object, so one is made with no arguments if none was started.
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  // An owner that is not a live window, or that has no widget, gives a dialog with no parent.
  QWidget* parent = IsWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
  QDialog box(parent);
  box.setWindowTitle(QString::fromLatin1(title.c_str()));
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel(QString::fromLatin1(prompt.c_str()), &box));
  auto* edit = new QLineEdit(QString::fromLatin1(initial.c_str()), &box);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  // A false from RunModal counts as Cancel, as does any result other than Accepted.
  if (!internal::RunModal(box) || box.result() != QDialog::Accepted) return false;
  // The text goes back through Latin-1, the same encoding the prompt, title and initial text were
  // read in.
  answer = edit->text().toLatin1().toStdString();
  return true;
}

}  // namespace platform
