/*
 * Keeps the single progress dialog of a computation and its Cancel flag in file-level state, read
 * through Shown and CancelPressed. Constructing a dialog enters the main frame's modal state,
 * registers the dialog and clears the flag; PostNcDestroy unregisters it, ends the modal state and
 * deletes it, and the destructor then deletes the window.
 */
#include "TRunProgressDialog.h"

#include <cstdio>

#include "ZNException.h"

namespace {

// One computation at a time: the dialog shown, and whether Cancel was pressed
// since the last dialog was made.
TRunProgressDialog* gShownDialog = nullptr;
bool gCancelPressed = false;

}  // namespace

TRunProgressDialog* TRunProgressDialog::Shown() { return gShownDialog; }
bool TRunProgressDialog::CancelPressed() { return gCancelPressed; }

TRunProgressDialog::TRunProgressDialog(ProgressDialogWindow* window) : fWindow(window) {
  fWindow->BeginModalState();
  gShownDialog = this;
  gCancelPressed = false;
}

TRunProgressDialog::~TRunProgressDialog() { delete fWindow; }

void TRunProgressDialog::CreateModeless() {
  if (fWindow->Create(*this)) return;
  PostNcDestroy();
  Failure(-108, 0);
}

void TRunProgressDialog::OnInitDialog() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", fHighestPercent);
  fWindow->SetItemText(kProgressPercentItem, Str255::FromCString(text));
}

void TRunProgressDialog::SetPercent(int16_t percent) {
  // A lower value is ignored, so 40 after 55 keeps 55 on screen.
  if (percent < fHighestPercent) return;
  fHighestPercent = percent;
  OnInitDialog();
}

void TRunProgressDialog::OnCancel() {
  fWindow->Destroy();
  gCancelPressed = true;
}

void TRunProgressDialog::Close() { fWindow->Destroy(); }

void TRunProgressDialog::PostNcDestroy() {
  gShownDialog = nullptr;
  fWindow->EndModalState();
  delete this;
}
