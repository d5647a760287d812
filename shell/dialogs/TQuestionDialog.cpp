/*
 * Builds and runs the question window. The dialog object makes its host window under the
 * document's dialog parent or the main window. The window puts the question into its text item
 * when initialised. The asking function creates, poses and then checks the dialog.
 */
#include "TQuestionDialog.h"

#include <memory>

#include "TemplateWindowFactory.h"
#include "ZNException.h"
#include "platform/message_box.h"
#include "platform/win_app.h"

void TQuestionDialog::MakeHostWindow(const TTemplateRecord&) {
  platform::CWnd* parent = fDocument != nullptr ? fDocument->DialogParentWindow() : nullptr;
  if (parent == nullptr) parent = platform::AfxGetMainWnd();
  fRealWindow = new TQuestionWindow(parent, static_cast<int16_t>(fTemplateNumber), this);
}

void TQuestionDialog::DismissIfBlank() {
  // A dialog closed with no dismissing code counts as answered OK.
  if (fDismissingCode == kDismissNone) Dismiss(kAnswerOK);
}

bool TQuestionDialog::ShowQuestion(TWindowsDialog& window) {
  TDialogItem* text = window.FindItemById(kQuestionTextCode);
  fTextMissing = text == nullptr;
  if (text != nullptr) text->SetText(fQuestion, true);
  return !fTextMissing;
}

platform::BOOL TQuestionWindow::OnInitDialog() {
  const platform::BOOL result = TWindowsDialog::OnInitDialog();
  // Without a text item the window ends at once as cancelled; the caller raises the resource
  // failure after posing.
  if (!fQuestion->ShowQuestion(*this)) EndWith(platform::IDCANCEL);
  return result;
}

int32_t AskWithQuestionWindow(const Str255& question) {
  const Str255 text = question;
  std::unique_ptr<TMacDialog> dialog(MakeTemplateWindowObject(kQuestionWindow, nullptr));
  auto* asking = dynamic_cast<TQuestionDialog*>(dialog.get());
  FailNIL(asking);
  asking->SetQuestion(text);
  const int32_t answer = asking->PoseModally();
  if (asking->TextMissing()) FailNILResource(nullptr);
  return answer;
}
