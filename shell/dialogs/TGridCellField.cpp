/*
 * Sets up the grid's cell editor field, which has no item record, and makes its TGridEdit control
 * under the list box. The field finds its dialog by walking up the parent windows and keeps the
 * first one it finds as a fallback.
 */
#include "TGridCellField.h"

#include "TGridEdit.h"
#include "TWindowsDialog.h"

void TGridCellField::IGridCellField(platform::CWnd* parent, uint32_t code) {
  fParentWindow = parent;
  // A null cursor reads nothing, so the plain number field's setup takes no bytes from a resource.
  TItemCursor none;
  IPlainNumberField(parent, code, none);
  fTableCode = 0;
  fGrowsHorizontally = fSelector = fEditable = fShown = 1;
  fFirstLoad = 0;
  fFieldEditable = 1;
  // Stored now because GetDialogWindow falls back to it once the parent chain no longer answers.
  fHostDialog = FindDialogWindow();
}

void TGridCellField::CreateControl(platform::CWnd*, uint16_t, TItemCursor&) {
  SetControl(new TGridEdit(fParentWindow, this));
}

platform::CWnd* TGridCellField::GetDialogWindow() const {
  platform::CWnd* found = FindDialogWindow();
  return found != nullptr ? found : fHostDialog;
}

platform::CWnd* TGridCellField::FindDialogWindow() const {
  for (platform::CWnd* window = fParentWindow; window != nullptr && window->GetSafeHwnd() != nullptr;
       window = window->GetParent())
    if (AsDialogWindow(window) != nullptr) return window;
  return nullptr;
}

int16_t TGridCellField::Validate() {
  Str255 text;
  GetText(text);
  // A text of exactly one blank passes without any number check. Every other text goes through the
  // plain number field's checks.
  if (text.Length() == 1 && text.Text()[0] == ' ') return kEntryOK;
  return TPlainNumberField::Validate();
}
