/*
 * Drives the entry check of a text-entry item's edit control. Focus gain marks a template dialog
 * as committing and records the selection. Focus loss validates the entry and either reports the
 * hit or an error. The key-up after the dialog's default command validates the same way. A hit
 * test after a mouse-down in the dialog passes the click to the item.
 */
#include "TMacEdit.h"

#include "DialogFlags.h"
#include "TDialogItem.h"
#include "TMacDialog.h"
#include "TTemplateDialog.h"
#include "TTextFieldItem.h"
#include "TWindowsDialog.h"

TMacDialog* TMacEdit::MacDialog() const {
  TWindowsDialog* dialog = DialogWindow();
  return dialog != nullptr ? dialog->Owner() : nullptr;
}

void TMacEdit::NoteCommitting(TMacDialog* dialog) {
  // Only TTemplateDialog owners have the fCommitting flag. Other dialog objects are left alone.
  if (IsMemberOfClass(dialog, TTemplateDialog::kClassId)) static_cast<TTemplateDialog*>(dialog)->fCommitting = 1;
}

void TMacEdit::ReportError(TMacDialog* dialog, int16_t error) {
  // No alert is shown while gReportingItemError is set or when there is no dialog object.
  if (gReportingItemError != 0 || dialog == nullptr) return;
  TFlagSetter reporting(gReportingItemError);
  dialog->ReportItemError(fItem, error);
}

platform::LRESULT TMacEdit::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (message == platform::WM_NCHITTEST) return OnHitTest(lParam);
  return TMacControl::WindowProc(message, wParam, lParam);
}

void TMacEdit::OnLButtonDown(platform::UINT flags, platform::POINT point) {
  if (fItem != nullptr) fItem->Click(flags, point.x, point.y);
  Default();
}

void TMacEdit::OnSetFocus(platform::CWnd* oldFocus) {
  TMacControl::OnSetFocus(oldFocus);
  TWindowsDialog* dialog = DialogWindow();
  if (fItem == nullptr || dialog == nullptr) return;
  TDialogBusy busy;
  NoteCommitting(dialog->Owner());
  fHasFocus = 1;
  platform::DWORD start = 0, end = 0;
  SendMessage(platform::EM_GETSEL, reinterpret_cast<platform::WPARAM>(&start), reinterpret_cast<platform::LPARAM>(&end));
  fSelectionStart = static_cast<int16_t>(start);
  fSelectionEnd = static_cast<int16_t>(end);
}

void TMacEdit::OnKillFocus(platform::CWnd* newFocus) {
  TMacControl::OnKillFocus(newFocus);
  if (fItem == nullptr) return;
  TDialogBusy busy;
  const int16_t error = fItem->Validate();
  TWindowsDialog* dialog = DialogWindow();
  if (error == 0) {
    // A valid entry becomes an item hit only when gNoAlertShowing is 1. The selection is then
    // collapsed to the start.
    if (gNoAlertShowing == 1 && dialog != nullptr) dialog->ItemHit(fItem, 0);
    SendMessage(platform::EM_SETSEL, 0, 0);
    SendMessage(platform::EM_SCROLLCARET);
  } else if (dialog != nullptr) {
    // An invalid entry clears fEntryAccepted before the alert and leaves it cleared.
    dialog->fEntryAccepted = 0;
    ReportError(dialog->Owner(), error);
  }
}

void TMacEdit::OnKeyUp(platform::UINT key, platform::UINT repeat, platform::UINT flags) {
  TWindowsDialog* dialog = DialogWindow();
  TMacDialog* owner = dialog != nullptr ? dialog->Owner() : nullptr;
  TMacControl::OnKeyUp(key, repeat, flags);
  // Acts only on the two keys tested, and only when gDefaultCommandSeen is 1. The flag is cleared
  // first, so one key-up is handled once.
  if ((key != 13 && key != 27) || gDefaultCommandSeen != 1) return;
  gDefaultCommandSeen = 0;
  if (fItem == nullptr) return;
  TDialogBusy busy;
  const int16_t error = fItem->Validate();
  if (error == 0) {
    if (dialog != nullptr) dialog->ItemHit(fItem, 0);
  } else if (owner != nullptr) {
    dialog->fEntryAccepted = 0;
    ReportError(owner, error);
    // Here the flag is cleared only for the duration of the alert, then set back to 1.
    dialog->fEntryAccepted = 1;
  }
  NoteCommitting(owner);
  if (fItem != nullptr && IsMemberOfClass(fItem, TTextFieldItem::kClassId)) static_cast<TTextFieldItem*>(fItem)->SelectAll();
}

platform::LRESULT TMacEdit::OnHitTest(platform::LPARAM lParam) {
  TWindowsDialog* dialog = DialogWindow();
  if (fItem != nullptr && gMouseDownInDialog == 1 && dialog != nullptr) {
    TDialogBusy busy;
    platform::RECT r;
    WindowRectInParent(m_hWnd, &r, dialog->GetSafeHwnd());
    const ZN_CPoint down = dialog->LastMouseDown();
    // The test is half-open: with left 10 and right (the width) 50, h hits from 10 to 59. The flag
    // is cleared, so only the first hit test after a mouse-down checks.
    if (down.h >= r.left && down.h < r.left + r.right && down.v >= r.top && down.v < r.top + r.bottom)
      fItem->Click(0, static_cast<int16_t>(platform::LOWORD(lParam)), static_cast<int16_t>(platform::HIWORD(lParam)));
    gMouseDownInDialog = 0;
  }
  return Default();
}
