/*
 * Keeps a document's views and windows in two lists, closes single windows or the whole document,
 * and reads and writes its print record. Saving writes into a temporary file in the target's
 * folder. WriteAndRename opens it through NewSaveFile, calls WriteDocument, closes it, gives it
 * the saved mode, renames it over the target and flushes the folder; any failure unlinks the
 * temporary file. Status text is looked up per command and cached by command number.
 */
#include "TDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "GetResource.h"
#include "Menus.h"
#include "TFile.h"
#include "TFourCC.h"
#include "ZNException.h"
#include "platform/resource.h"

namespace {

constexpr int16_t kWritePermission = -61;
constexpr int16_t kDiskFull = -34;
constexpr int16_t kSaveFilePermission = kFileCreate | kFileWrite;

int16_t gUntitledCount = 0;

// Permission and read-only errors map to kWritePermission, space and quota errors to kDiskFull,
// everything else to kIOError.
int16_t ErrnoToFileError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return kWritePermission;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return kIOError;
  }
}

// Makes the rename durable: the folder's entry is flushed too.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The folder is what precedes the last slash: "/x/y" gives "/x", "/y" gives "/", and a bare name
  // gives ".".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

TDocument::~TDocument() {
  delete fViews;
  delete fWindows;
  if (fOwnsPrintInfo) DisposeIfHandle(fPrintRecord);
}

void TDocument::IDocument(uint32_t fileType, uint32_t creator) {
  fViews = fWindows = nullptr;
  fPrintRecord = nullptr;
  fStatusText = Str255();
  fStatusCommand = 0;
  fSavePrintInfo = 0;
  fOwnsPrintInfo = 1;
  fFileType = fileType;
  fCreator = creator;
  TApplicationContext* application = GetApplicationContext();
  IEventHandler(application ? application->GetHandlerPart() : nullptr);
  fChangeCount = 0;
  try {
    fViews = NewEmptyObjectList();
    fWindows = NewEmptyObjectList();
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TDocument::AddView(TObject* view) {
  // Duplicates are skipped; a view that is a TDocumentWindow also joins the window list.
  if (!fViews->Contains(view)) fViews->InsertLast(view);
  if (dynamic_cast<TDocumentWindow*>(view) && !fWindows->Contains(view)) fWindows->InsertLast(view);
}

void TDocument::AddWindow(TObject* window) {
  if (!fWindows->Contains(window)) fWindows->InsertLast(window);
  if (!fViews->Contains(window)) fViews->InsertLast(window);
}

void TDocument::RemoveView(TObject* view) {
  fViews->Delete(view);
  fWindows->Delete(view);
}

void TDocument::RemoveWindow(TObject* window) {
  fWindows->Delete(window);
  fViews->Delete(window);
}

void TDocument::CloseWindow(TObject* window) {
  if (!fWindows->Contains(window)) return;
  auto* closing = dynamic_cast<TDocumentWindow*>(window);
  int32_t shown = 0;
  fWindows->EachDo([&](TObject* o) {
    auto* w = dynamic_cast<TDocumentWindow*>(o);
    if (w && w->IsShown()) ++shown;
  });
  // The whole document closes when the window asks for it or when at most one window is shown;
  // with two shown windows, closing an ordinary one closes only that window.
  if ((closing && closing->ClosesDocument()) || shown <= 1)
    Close();
  else if (closing)
    closing->Close();
}

void TDocument::CommitOwnLastCommand() {
  TCommand* last = GetLastCommand();
  if (last && last->fDocument == this) CommitLastCommand();
}

void TDocument::Close() {
  CommitOwnLastCommand();
  // Counting down keeps the indices not yet visited valid if a window's Close removes it from the
  // list.
  for (int32_t i = fWindows->GetSize(); i >= 1; --i)
    if (auto* window = dynamic_cast<TDocumentWindow*>(fWindows->At(i))) window->Close();
}

void TDocument::ReadDocument(TFile& file) {
  // The record is sized to kPrintRecordSize before exactly that many bytes are read, and only when
  // print info is saved and a record exists.
  if (!fSavePrintInfo || !fPrintRecord) return;
  int32_t count = kPrintRecordSize;
  SetHandleSizeOrFail(fPrintRecord, kPrintRecordSize);
  FailOSErr(file.Read(*fPrintRecord, count));
}

void TDocument::WriteDocument(TFile& file) {
  // The document's own pending command is committed first so that the written state includes it.
  CommitOwnLastCommand();
  if (!fSavePrintInfo || !fPrintRecord) return;
  int32_t count = kPrintRecordSize;
  SetHandleSizeOrFail(fPrintRecord, kPrintRecordSize);
  FailOSErr(file.Write(*fPrintRecord, count));
}

void TDocument::EachView(void (*function)(TObject*, void*), void* data) { fViews->Each(function, data); }

void TDocument::EachWindow(void (*function)(TObject*, void*), void* data) { fWindows->Each(function, data); }

void TDocument::MakeTempFileName(Str255& name) {
  std::string pattern(name.Text(), static_cast<size_t>(name.Length()));
  const size_t slash = pattern.rfind('/');
  // The temporary name sits in the target's folder: "/home/u/doc" gives "/home/u/XXXXXX", and a
  // name without a slash gives "XXXXXX" in the working folder.
  pattern = (slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1)) + "XXXXXX";
  name = Str255();
  if (pattern.size() > 255) return;
  // mkstemp replaces the Xs, creates the file with mode 0600 and opens it; only the name is kept,
  // so the descriptor is closed.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return;
  close(fd);
  name = Str255::FromCString(pattern.c_str());
}

TFile* TDocument::NewSaveFile(const Str255& name) { return new TFile(name); }

mode_t TDocument::SavedFileMode(const std::string& path) const {
  struct stat old{};
  if (stat(path.c_str(), &old) == 0) return old.st_mode & 07777;
  // umask can only be read by setting it, so the old mask is put back at once; with mask 022 a new
  // file gets 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void TDocument::SaveToFile(const Str255& path) {
  Str255 temporary = path;
  MakeTempFileName(temporary);
  // An empty name means no temporary file was made, and errno chooses the error raised.
  if (temporary.Length() == 0) Failure(ErrnoToFileError(errno), 0);
  try {
    WriteAndRename(temporary, path);
  } catch (ZNException*) {
    unlink(temporary.Text());
    throw;
  }
}

void TDocument::WriteAndRename(const Str255& temporary, const Str255& path) {
  std::unique_ptr<TFile> file(NewSaveFile(temporary));
  FailOSErr(file->OpenNamed(temporary, kSaveFilePermission));
  try {
    WriteDocument(*file);
  } catch (ZNException*) {
    file->Close();
    throw;
  }
  FailOSErr(file->Close());
  const std::string target(path.Text(), static_cast<size_t>(path.Length()));
  // The mode is set before the rename so the target never appears with the temporary file's 0600
  // mode.
  if (chmod(temporary.Text(), SavedFileMode(target)) != 0 || rename(temporary.Text(), target.c_str()) != 0)
    Failure(ErrnoToFileError(errno), 0);
  SyncFolderOf(target);
}

void TDocument::SetChangeCount(int32_t count) {
  fChangeCount = count;
  SetModifiedFlag(count != 0);
}

void TDocument::NewUntitledName(Str255& name) {
  // The counter rises before use, so the first name is "Untitled #1".
  ++gUntitledCount;
  char text[32];
  std::snprintf(text, sizeof text, "Untitled #%i", gUntitledCount);
  name = Str255::FromCString(text);
}

void TDocument::GetSaveCommandText(int16_t command, Str255& text) {
  text = Str255();
  // Save and Save As use string 1 of the resource library, Save a Copy string 2; other commands
  // answer empty text.
  const int id = command == kSaveCommand || command == kSaveAsCommand ? 1 : command == kSaveCopyCommand ? 2 : 0;
  if (id == 0) return;
  char buffer[256] = {};
  platform::LoadString(GetResourceLibrary1(), static_cast<platform::UINT>(id), buffer, sizeof buffer);
  text = Str255::FromCString(buffer);
}

void TDocument::ShowWindows() {
  for (int32_t i = fWindows->GetSize(); i >= 1; --i) {
    auto* window = dynamic_cast<TDocumentWindow*>(fWindows->At(i));
    if (window && window->OpensInitially()) window->Open();
  }
}

TCommand* TDocument::DoMenuCommand(int16_t command) {
  // Save commands are neither handled here nor passed on, so the document answers no command for
  // them.
  if (command == kSaveCommand || command == kSaveAsCommand || command == kSaveCopyCommand) return nullptr;
  return TEventHandler::DoMenuCommand(command);
}

void TDocument::SetStatusText(const Str255& text) {
  fStatusText = text;
  fStatusCommand = 0;
}

void TDocument::ShowCommandStatus(int32_t command) {
  // The text is looked up again only when the command differs from the last one shown;
  // SetStatusText resets the cached command to 0.
  if (command == fStatusCommand) return;
  GetCommandStatusText(command, fStatusText);
  fStatusCommand = command;
}

void TDocument::GetCommandStatusText(int32_t command, Str255& text) {
  text = Str255();
  if (command == 0) return;
  // An "hCmd" string resource of the command number wins; otherwise GetCmdName supplies the text.
  if (GetCStringResource(FourCC("hCmd"), static_cast<int16_t>(command), text)) return;
  GetCmdName(static_cast<int16_t>(command), text);
}

void GetFileSpecName(const FSSpecRecord& spec, Str255& name) {
  const std::string path(spec.name.Text(), static_cast<size_t>(spec.name.Length()));
  const size_t slash = path.rfind('/');
  // The name after the last slash: "/a/b.txt" gives "b.txt"; a path without a slash is kept whole.
  name = Str255::FromCString(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}
