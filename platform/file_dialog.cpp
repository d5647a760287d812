/*
 * Runs the open and save file dialogs. CFileDialog packs its state into a FileDialogRequest and
 * hands it to the responder installed with SetFileDialogResponder, or else to a Qt file dialog;
 * the FileDialogAnswer is then folded back into m_ofn and the check-box state. The constructor
 * parses the filter string once into descriptions and pattern lists, which Qt sees as "Description
 * (*.a *.b)" entries. The filter index is 1-based on both sides. The chosen path gets the default
 * extension only when its file name has no dot.
 */
#include "file_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>

#include <cstring>

#include "application.h"
#include "modal_loop.h"
#include "window_internal.h"

namespace platform {
namespace {

// The responder shared by every CFileDialog; while it is empty, the Qt dialog is shown.
std::function<FileDialogAnswer(const FileDialogRequest&)>& Responder() {
  static std::function<FileDialogAnswer(const FileDialogRequest&)> responder;
  return responder;
}

// Gives one more part than there are separators and keeps empty parts: "a;;b" gives "a", "" and
// "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The chosen path with the default extension added when its file name has none.
std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  // npos + 1 wraps to zero, so a path without '/' is searched from its start. A name that already
  // has a dot, such as "notes.old", is kept as it is, and so is a path ending in '/'. Otherwise
  // "dir/notes" with "txt" becomes "dir/notes.txt".
  const size_t name = path.find_last_of('/') + 1;
  if (extension.empty() || path.find('.', name) != std::string::npos || name == path.size()) return path;
  return path + "." + extension;
}

QString Latin1(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// "Description (*.a *.b)", the form Qt takes its patterns from.
QString QtFilter(const FileDialogFilter& filter) {
  QStringList patterns;
  for (const std::string& p : filter.patterns) patterns << Latin1(p);
  return Latin1(filter.description) + " (" + patterns.join(' ') + ")";
}

QFileDialog::FileMode FileModeOf(const FileDialogRequest& request) {
  // Only an open dialog with OFN_FILEMUSTEXIST insists on an existing file; every save dialog
  // accepts any name.
  return request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
}

FileDialogAnswer ShowQtDialog(const FileDialogRequest& request) {
  if (!ApplicationStarted()) InitApplication(0, nullptr);
  // The owner's top-level Qt window becomes the parent when the owner is a live window with a
  // widget; otherwise the dialog has no parent.
  QWidget* parent = IsWindow(request.owner) && request.owner->widget ? request.owner->widget->window() : nullptr;
  QString caption = request.caption.empty() ? (request.open ? "Open" : "Save As") : Latin1(request.caption);
  QFileDialog dialog(parent, caption);
  // Uses Qt's own dialog instead of the desktop's, so the check box below can be placed in its
  // layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(FileModeOf(request));
  // Qt asks before overwriting by default, so the prompt is switched off unless
  // OFN_OVERWRITEPROMPT asks for it.
  if (!(request.flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const FileDialogFilter& f : request.filters) filters << QtFilter(f);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex 2 selects filters[1]. An index of 0, or one past the list, leaves Qt's default
    // choice.
    if (request.filterIndex >= 1 && request.filterIndex <= static_cast<DWORD>(filters.size()))
      dialog.selectNameFilter(filters[static_cast<int>(request.filterIndex) - 1]);
  }
  if (!request.fileName.empty()) dialog.selectFile(QFile::decodeName(request.fileName.c_str()));
  QCheckBox* box = nullptr;
  if (request.hasCheckBox) {
    // The dialog owns the box. It goes on a new row spanning all columns when the layout is a
    // grid; otherwise it is added to no layout.
    box = new QCheckBox(Latin1(request.checkBoxLabel), &dialog);
    box->setChecked(request.checked);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) grid->addWidget(box, grid->rowCount(), 0, 1, -1);
  }
  FileDialogAnswer answer;
  // A failed modal run, a rejection or an empty selection all return the default answer, IDCANCEL.
  if (!internal::RunModal(dialog) || dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return answer;
  answer.result = IDOK;
  answer.path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
  // Maps the filter in use back to a 1-based index. If it is not found, indexOf gives -1 and the
  // index becomes 0, which Accept treats as no change.
  answer.filterIndex = static_cast<DWORD>(filters.indexOf(dialog.selectedNameFilter()) + 1);
  if (box) answer.checked = box->isChecked();
  return answer;
}

}  // namespace

// Only the text before the first "||" counts. The parts then pair up as a description and a
// pattern list, and a trailing odd part is dropped. For example, "Text|*.txt;*.md|All|*.*||" gives
// two filters, the first with the patterns "*.txt" and "*.md". A null filter gives none.
std::vector<FileDialogFilter> ParseFileDialogFilter(LPCSTR filter) {
  std::vector<FileDialogFilter> filters;
  if (!filter) return filters;
  std::string text = filter;
  text = text.substr(0, text.find("||"));
  const std::vector<std::string> parts = Split(text, '|');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], Split(parts[i + 1], ';')});
  return filters;
}

void SetFileDialogResponder(std::function<FileDialogAnswer(const FileDialogRequest&)> responder) {
  Responder() = std::move(responder);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parentWnd)
    : m_open(openFileDialog != FALSE),
      m_defaultExtension(defaultExtension ? defaultExtension : ""),
      m_filters(ParseFileDialogFilter(filter)),
      m_parent(parentWnd) {
  m_ofn.Flags = flags;
  // m_ofn starts out pointing at the dialog's own buffer. At most 259 bytes of the initial name
  // are copied, and the last byte, zeroed at construction, keeps it terminated.
  m_ofn.lpstrFile = m_fileName;
  m_ofn.nMaxFile = sizeof m_fileName;
  if (fileName) std::strncpy(m_fileName, fileName, sizeof m_fileName - 1);
}

int CFileDialog::DoModal() {
  // OnInitDialog runs before the request is built, so any changes it makes to the caption, flags,
  // name or check box are shown.
  OnInitDialog();
  return Accept(Show(Request()));
}

FileDialogRequest CFileDialog::Request() const {
  FileDialogRequest request;
  request.owner = m_parent ? m_parent->m_hWnd : nullptr;
  request.open = m_open;
  request.caption = m_caption;
  // Read through lpstrFile, so a caller that pointed m_ofn at its own buffer is honoured.
  request.fileName = GetPathName();
  request.defaultExtension = m_defaultExtension;
  request.flags = m_ofn.Flags;
  request.filters = m_filters;
  request.filterIndex = m_ofn.nFilterIndex;
  request.hasCheckBox = m_checkBoxId != 0;
  request.checkBoxLabel = m_checkBoxLabel;
  request.checked = m_checked;
  return request;
}

FileDialogAnswer CFileDialog::Show(const FileDialogRequest& request) const {
  // A set responder replaces the dialog entirely.
  return Responder() ? Responder()(request) : ShowQtDialog(request);
}

// Takes an answer in; a path that does not fit the caller's buffer is not cut
// short but fails the dialog, as a wrong name must never reach the caller.
int CFileDialog::Accept(const FileDialogAnswer& answer) {
  if (answer.result != IDOK || answer.path.empty()) return IDCANCEL;
  const std::string path = WithDefaultExtension(answer.path, m_defaultExtension);
  // nMaxFile counts the NUL, and the default extension is already added at this point. With the
  // 260-byte buffer a 259-character path fits, while a 260-character one cancels and leaves the
  // buffer untouched.
  if (!m_ofn.lpstrFile || path.size() + 1 > m_ofn.nMaxFile) return IDCANCEL;
  std::memcpy(m_ofn.lpstrFile, path.c_str(), path.size() + 1);
  // Zero means the filter stays as shown.
  if (answer.filterIndex) m_ofn.nFilterIndex = answer.filterIndex;
  if (answer.checked) m_checked = *answer.checked;
  return IDOK;
}

std::string CFileDialog::GetPathName() const { return m_ofn.lpstrFile ? m_ofn.lpstrFile : ""; }

std::string CFileDialog::GetFileName() const {
  const std::string path = GetPathName();
  // Everything after the last '/', or the whole path when it has none.
  return path.substr(path.find_last_of('/') + 1);
}

std::string CFileDialog::GetFileExt() const {
  const std::string name = GetFileName();
  const size_t dot = name.find_last_of('.');
  // The text after the last dot of the file name: "a.tar.gz" gives "gz".
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

void CFileDialog::AddCheckBox(int id, LPCSTR label) {
  // Id 0 means no check box, since HasCheckBox rejects it.
  m_checkBoxId = id;
  m_checkBoxLabel = label ? label : "";
}

void CFileDialog::CheckDlgButton(int id, UINT check) {
  // Ignored for any id but the dialog's check box. Any state other than BST_CHECKED unchecks the
  // box.
  if (HasCheckBox(id)) m_checked = check == BST_CHECKED;
}

UINT CFileDialog::IsDlgButtonChecked(int id) const {
  return HasCheckBox(id) && m_checked ? BST_CHECKED : BST_UNCHECKED;
}

}  // namespace platform
