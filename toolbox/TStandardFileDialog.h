// The file dialog of the open and save prompts: the class library's file
// dialog working in the process-wide file-name buffer, with a caption and the
// state of its check box coming from the caller.
#pragma once

#include <cstdint>

#include "PString.h"
#include "platform/file_dialog.h"

// The file-name buffer every file dialog works in: the initial name, then the chosen path.
inline constexpr int kFileDialogNameSize = 254;
extern char gFileDialogFileName[kFileDialogNameSize];
// A flag of the file dialog, cleared whenever one is made.
extern int16_t gFileDialogFlag;
// Set by the caller before a dialog comes up: whether the dialog's check box starts checked.
extern int16_t gFileDialogCheckBoxFlag;
// The id of the dialog's own check box.
inline constexpr int kFileDialogCheckBox = 1002;

class TStandardFileDialog : public platform::CFileDialog {
 public:
  TStandardFileDialog(platform::BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                      platform::DWORD flags, const char* filter, platform::CWnd* parentWnd, ConstStringPtr prompt);

  platform::BOOL OnInitDialog() override;

 private:
  Str255 fPrompt;
};
