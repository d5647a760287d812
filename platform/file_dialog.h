#pragma once
// CFileDialog: the open and save file dialog in the class-library manner.
// DoModal runs OnInitDialog, shows the dialog (or asks the responder) and
// answers IDOK with the chosen path in m_ofn.lpstrFile, or IDCANCEL. The
// filter is in the "Description|*.a;*.b|...||" form. A dialog can carry one
// check box of its own whose state the caller sets before and reads after.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control_messages.h"
#include "cwnd.h"
#include "message_box.h"

namespace platform {

inline constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                       OFN_NOCHANGEDIR = 0x8, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                       OFN_EXPLORER = 0x80000;

struct OPENFILENAME {
  DWORD Flags = 0;
  LPSTR lpstrFile = nullptr;  // in: the initial name; out: the chosen path, NUL-terminated
  DWORD nMaxFile = 0;         // the size of lpstrFile in bytes, its NUL included
  DWORD nFilterIndex = 1;     // 1-based; in: the filter shown first; out: the one in use
};

// One filter of a dialog: its description and its patterns ("*.ql").
struct FileDialogFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// What a file dialog was asked to show (texts Latin-1, names as the file system spells them).
struct FileDialogRequest {
  HWND owner = nullptr;
  bool open = true;
  std::string caption;
  std::string fileName;
  std::string defaultExtension;
  DWORD flags = 0;
  std::vector<FileDialogFilter> filters;
  DWORD filterIndex = 1;
  bool hasCheckBox = false;
  std::string checkBoxLabel;
  bool checked = false;
};

// A responder's answer: IDOK with a path, or IDCANCEL; the filter and the
// check box stay as shown unless given.
struct FileDialogAnswer {
  int result = IDCANCEL;
  std::string path;
  DWORD filterIndex = 0;
  std::optional<bool> checked;
};

// The filters of a "Description|patterns|...||" string; patterns are separated by ';'.
std::vector<FileDialogFilter> ParseFileDialogFilter(LPCSTR filter);
// Answers every file dialog with the given function instead of showing it
// (tests and scripted runs); an empty function shows dialogs again.
void SetFileDialogResponder(std::function<FileDialogAnswer(const FileDialogRequest&)> responder);

class CFileDialog {
 public:
  explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                       CWnd* parentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;
  virtual ~CFileDialog() = default;

  OPENFILENAME m_ofn;

  virtual int DoModal();
  // Runs as the dialog comes up, before it is shown.
  virtual BOOL OnInitDialog() { return TRUE; }

  // The name in m_ofn.lpstrFile: the initial one until DoModal answers IDOK, then the chosen path.
  std::string GetPathName() const;
  std::string GetFileName() const;
  std::string GetFileExt() const;

  void SetWindowText(LPCSTR caption) { m_caption = caption ? caption : ""; }
  std::string GetWindowText() const { return m_caption; }

  // The dialog's own check box, standing in for a control of the dialog's template.
  void AddCheckBox(int id, LPCSTR label);
  BOOL HasCheckBox(int id) const { return m_checkBoxId != 0 && id == m_checkBoxId; }
  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

 private:
  FileDialogRequest Request() const;
  FileDialogAnswer Show(const FileDialogRequest& request) const;
  int Accept(const FileDialogAnswer& answer);

  bool m_open;
  std::string m_defaultExtension;
  std::vector<FileDialogFilter> m_filters;
  CWnd* m_parent;
  std::string m_caption;
  char m_fileName[260] = {};
  int m_checkBoxId = 0;
  std::string m_checkBoxLabel;
  bool m_checked = false;
};

}  // namespace platform
