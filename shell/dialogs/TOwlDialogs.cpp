/*
 * Wires the more-choices and more-details buttons of the template dialog windows to their actions,
 * and lets the floating dialog hide or destroy itself when closed. The more-choices action closes
 * the window first and then hands the saved choice command to the owning document's handler. The
 * details buttons ask the owning template dialog to build or drop one group and then schedule a
 * full update.
 */
#include "TOwlDialogs.h"

#include "TTemplateDialog.h"
#include "ZNException.h"

TOwlMoreChoicesDialog::TOwlMoreChoicesDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner,
                                             int16_t choiceCommand)
    : TOwlDialogBase(parent, templateNumber, owner, choiceCommand) {
  HandleCommand(kMoreButton, [this] { OnMoreChoices(); });
}

void TOwlMoreChoicesDialog::OnMoreChoices() {
  const int16_t command = fChoiceCommand;
  TDialogDocument* document = Owner() != nullptr ? Owner()->Document() : nullptr;
  // The window closes first; the document's menu command runs afterwards, from the command and
  // document read above.
  TWindowsDialog::OnOK();
  if (document != nullptr) {
    TCommand* answer = document->HandlerPart()->DoMenuCommand(command);
    DropCommand(answer);
  }
}

TOwlMoreDetailsDialog::TOwlMoreDetailsDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner,
                                             int16_t choiceCommand)
    : TOwlDialogBase(parent, templateNumber, owner, choiceCommand) {
  HandleCommand(kMoreButton, [this] { OnDetails(true); });
  HandleCommand(kFewerButton, [this] { OnDetails(false); });
}

void TOwlMoreDetailsDialog::OnDetails(bool more) {
  // Only a template-dialog owner has groups to show; for any other owner the buttons do nothing.
  if (!IsMemberOfClass(Owner(), TTemplateDialog::kClassId)) return;
  auto* owner = static_cast<TTemplateDialog*>(Owner());
  const int16_t error = ErrorOfFailure([&] {
    // The details area is group fNumber + 1: for template 1200, group 1201 is built and shown, or
    // removed.
    owner->ShowGroup(static_cast<int16_t>(owner->fNumber + 1), more ? 1 : 0);
    owner->ScheduleUpdate(0);
  });
  // A failure while showing the group is caught and reported through ShowDialogFailure instead of
  // propagating.
  if (error != 0) ShowDialogFailure(error, 0);
}

void TOwlFloatDialog::OnClose() {
  if (fDestroyOnClose) DestroyWindow();
  else ShowWindow(platform::SW_HIDE);
}
