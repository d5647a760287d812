/*
 * Sets up the class library's file dialog to work in the shared file-name buffer and, when the
 * dialog appears, applies the caller's caption and check-box state.
 */
#include "TStandardFileDialog.h"

#include <cstring>

char gFileDialogFileName[kFileDialogNameSize];
int16_t gFileDialogFlag = 0;
int16_t gFileDialogCheckBoxFlag = 0;

TStandardFileDialog::TStandardFileDialog(platform::BOOL openFileDialog, const char* defaultExtension,
                                         const char* fileName, platform::DWORD flags, const char* filter,
                                         platform::CWnd* parentWnd, ConstStringPtr prompt)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parentWnd) {
  if (prompt) fPrompt.Assign(prompt);
  // The buffer is zeroed and at most size minus one characters are copied, so a long initial name
  // is cut but still ends in a terminator.
  std::memset(gFileDialogFileName, 0, sizeof gFileDialogFileName);
  if (fileName) std::strncpy(gFileDialogFileName, fileName, sizeof gFileDialogFileName - 1);
  m_ofn.lpstrFile = gFileDialogFileName;
  m_ofn.nMaxFile = sizeof gFileDialogFileName;
  // Any earlier dialog's flag is cleared for each new dialog.
  gFileDialogFlag = 0;
}

platform::BOOL TStandardFileDialog::OnInitDialog() {
  if (!fPrompt.IsEmpty()) SetWindowText(fPrompt.Text());
  if (HasCheckBox(kFileDialogCheckBox))
    CheckDlgButton(kFileDialogCheckBox, gFileDialogCheckBoxFlag ? platform::BST_CHECKED : platform::BST_UNCHECKED);
  return CFileDialog::OnInitDialog();
}
