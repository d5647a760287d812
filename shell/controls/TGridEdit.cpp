/*
 * Implements the edit control used for a grid cell in a dialog. A key or a loss of focus validates
 * the cell item and reports it to the dialog window through ItemHit; the grid then moves to
 * another cell or is marked for redraw. fArmed stops OnKillFocus from repeating the check while
 * Commit is running. The global gReportingItemError allows only one error report at a time.
 */
#include "TGridEdit.h"

#include "DialogFlags.h"
#include "TGridItem.h"
#include "TMacDialog.h"
#include "TTemplateDialog.h"
#include "TTextFieldItem.h"
#include "TWindowsDialog.h"
#include "platform/keyboard.h"
#include "platform/keystate.h"

// Made with control ID 1301, empty text and a zero rectangle; a border is then added to the style.
TGridEdit::TGridEdit(platform::CWnd* parent, TDialogItem* item) : TMacEdit(parent, item, 1301, "", 0, 0, 0, 0) {
  fStyle |= platform::WS_BORDER;
}

TGridItem* TGridEdit::Grid() const {
  // Null when the parent is not a grid view or its item is not a grid item.
  auto* list = dynamic_cast<TGridView*>(fParent);
  return list != nullptr ? dynamic_cast<TGridItem*>(list->GetItem()) : nullptr;
}

int TGridEdit::OnCreate(platform::CREATESTRUCT* cs) {
  const int result = CWnd::OnCreate(cs);
  // The dialog's font is set only when the control sits in a grid view.
  if (dynamic_cast<TGridView*>(fParent) != nullptr) {
    if (TWindowsDialog* dialog = AsDialogWindow(fItem != nullptr ? fItem->GetDialogWindow() : nullptr);
        dialog != nullptr && dialog->DialogFont() != nullptr)
      SendMessage(platform::WM_SETFONT, reinterpret_cast<platform::WPARAM>(dialog->DialogFont()), platform::TRUE);
  }
  if (fItem != nullptr) fItem->ControlCreated();
  return result;
}

bool TGridEdit::Commit(TGridItem* grid, int16_t fromKeyUp) {
  TDialogBusy busy;
  bool result = true;
  // Disarmed while committing, so a focus loss caused by the error report does not validate the
  // cell a second time.
  fArmed = 0;
  if (grid != nullptr) grid->SetNeedsRedraw(false);
  TWindowsDialog* window = fItem != nullptr ? AsDialogWindow(fItem->GetDialogWindow()) : nullptr;
  if (window != nullptr) {
    TMacDialog* owner = window->Owner();
    const int16_t error = fItem->Validate();
    if (error == 0) {
      const int16_t changed = window->ItemHit(fItem, fromKeyUp);
      TApplicationContext* application = GetApplicationContext();
      TCommand* next = application != nullptr ? application->GetHandlerPart()->GetNextCommand() : nullptr;
      // The next command is performed at once only when the cell changed, a command is ready and
      // the commit did not come from a key-up; otherwise the grid is marked for redraw.
      if (changed == 0 || next == nullptr || fromKeyUp) {
        if (grid != nullptr) grid->SetNeedsRedraw(true);
      } else {
        application->GetHandlerPart()->PerformCommand(next);
      }
    } else if (owner != nullptr) {
      window->fEntryAccepted = 0;
      // Only one error report runs at a time. The flag stays set until the setter goes out of
      // scope, and only a reported error makes the result false.
      if (gReportingItemError == 0) {
        TFlagSetter reporting(gReportingItemError);
        if (grid != nullptr) grid->SetNeedsRedraw(true);
        owner->ReportItemError(fItem, error);
        result = false;
      }
    }
    if (IsMemberOfClass(owner, TTemplateDialog::kClassId)) static_cast<TTemplateDialog*>(owner)->fCommitting = 1;
    if (fItem != nullptr && IsMemberOfClass(fItem, TTextFieldItem::kClassId)) static_cast<TTextFieldItem*>(fItem)->SelectAll();
  }
  fArmed = 1;
  return result;
}

bool TGridEdit::WholeTextSelected() {
  platform::DWORD start = 0, end = 0;
  SendMessage(platform::EM_GETSEL, reinterpret_cast<platform::WPARAM>(&start), reinterpret_cast<platform::LPARAM>(&end));
  // True only when the selection runs from 0 to the text's length: for "12", 0 to 2. Empty text
  // with the caret at 0 also counts.
  return start == 0 && end == GetWindowText().size();
}

void TGridEdit::OnKeyDown(platform::UINT key, platform::UINT, platform::UINT) {
  TDialogBusy busy;
  TGridItem* grid = Grid();
  switch (key) {
    case platform::VK_TAB:
      Commit(grid, 0);
      Default();
      return;
    case platform::VK_LEFT:
    case platform::VK_RIGHT:
      // Left and right move the caret unless the whole text is selected; only then do they commit
      // and switch column.
      if (!WholeTextSelected()) return static_cast<void>(Default());
      if (Commit(grid, 0) && grid != nullptr) grid->OtherColumn();
      return;
    case platform::VK_UP:
      if (!Commit(grid, 0)) return static_cast<void>(Default());
      if (grid != nullptr) grid->PreviousRow();
      return;
    case platform::VK_DOWN: {
      const bool committed = Commit(grid, 0);
      // For Down, the default handling runs before the grid moves to the next row.
      Default();
      if (committed && grid != nullptr) grid->NextRow();
      return;
    }
    default: Default();
  }
}

void TGridEdit::OnKeyUp(platform::UINT key, platform::UINT, platform::UINT) {
  TDialogBusy busy;
  // Return and Escape commit only once gDefaultCommandSeen is non-zero.
  if ((key != platform::VK_RETURN && key != platform::VK_ESCAPE) || gDefaultCommandSeen == 0) {
    Default();
    return;
  }
  TGridItem* grid = Grid();
  const bool committed = Commit(grid, 1);
  Default();
  if (!committed || grid == nullptr) return;
  // Shift goes back one cell; otherwise the grid moves to the next cell.
  if (platform::GetAsyncKeyState(platform::VK_SHIFT) < 0) grid->PreviousCell();
  else grid->NextCell();
}

void TGridEdit::OnSetFocus(platform::CWnd*) { Default(); }

void TGridEdit::OnDestroy() {
  if (fItem != nullptr)
    if (TWindowsDialog* dialog = AsDialogWindow(fItem->GetDialogWindow())) dialog->RemoveItem(fItem);
  TMacEdit::OnDestroy();
}

void TGridEdit::OnKillFocus(platform::CWnd*) {
  TDialogBusy busy;
  // When disarmed, only the default handling runs, which covers a focus loss during Commit.
  if (!fArmed) {
    Default();
    return;
  }
  fArmed = 0;
  Default();
  TWindowsDialog* window = fItem != nullptr ? AsDialogWindow(fItem->GetDialogWindow()) : nullptr;
  if (window == nullptr) return;
  TGridItem* grid = Grid();
  const int16_t error = fItem->Validate();
  if (error == 0) {
    const int16_t changed = window->ItemHit(fItem, 0);
    // The grid is marked for redraw only when ItemHit reports no change.
    if (grid != nullptr) grid->SetNeedsRedraw(changed == 0);
    return;
  }
  TMacDialog* owner = window->Owner();
  if (owner == nullptr) return;
  // The entry is marked as not accepted only while the error is reported, then set back to
  // accepted.
  window->fEntryAccepted = 0;
  if (gReportingItemError == 0) {
    if (grid != nullptr) grid->SetNeedsRedraw(false);
    TFlagSetter reporting(gReportingItemError);
    owner->ReportItemError(fItem, error);
  }
  window->fEntryAccepted = 1;
}
