/*
 * Wraps the platform file object so that each operation answers a Macintosh-style error number
 * instead of letting a platform exception escape. Calls that can raise run through Guarded, which
 * catches the platform exception, maps its cause with MapFileExceptionToMacError and deletes it.
 * Opening instead has the platform fill a local exception record. The name kept in fSpec is what
 * Create, OpenExisting, Delete, Rename and the closed-file time query work on. fOwnsFile decides
 * whether the destructor closes and frees the platform object.
 */
#include "TFile.h"

#include <new>

#include "ZNException.h"
#include "platform/file.h"

using platform::CFile;
using platform::CFileException;

// Several causes share one number: fileNotFound and badPath both answer -43, and removeCurrentDir,
// hardIO and sharingViolation all answer -61.
int16_t MapFileExceptionToMacError(int cause) {
  switch (cause) {
    case CFileException::none:
      return 0;
    case CFileException::fileNotFound:
    case CFileException::badPath:
      return -43;
    case CFileException::tooManyOpenFiles:
      return -42;
    case CFileException::invalidFile:
      return -51;
    case CFileException::removeCurrentDir:
    case CFileException::hardIO:
    case CFileException::sharingViolation:
      return -61;
    case CFileException::directoryFull:
      return -33;
    case CFileException::badSeek:
      return -40;
    case CFileException::diskFull:
      return -34;
    case CFileException::endOfFile:
      return -39;
    default:  // generic, access denied, lock violation and unknown causes
      return -36;
  }
}

namespace {

constexpr int16_t kBadReference = -51;

// Runs a platform file call and answers the Macintosh error of what it raised.
template <class Body>
int16_t Guarded(Body&& body) {
  // Only platform file exceptions thrown by pointer are caught here; any other exception passes
  // on. The caught object is deleted once its cause has been read.
  try {
    body();
  } catch (CFileException* failure) {
    const int16_t error = MapFileExceptionToMacError(failure->m_cause);
    failure->Delete();
    return error;
  }
  return 0;
}

}  // namespace

TFile::TFile() : fFile(new CFile), fOwnsFile(1) { fSpec.Init(); }

TFile::TFile(const Str255& name) : TFile() { fSpec.name = name; }

// With fOwnsFile at 0, the destructor neither closes nor deletes the wrapped object.
TFile::TFile(CFile* file) : fFile(file), fOwnsFile(0) { fSpec.Init(); }

TFile::~TFile() {
  if (fOwnsFile == 0) return;
  if (IsOpen()) Close();
  delete fFile;
}

int16_t TFile::Close() {
  if (!IsOpen()) return 0;
  // The flush result is held rather than answered at once, so the close still runs after a failed
  // flush.
  const int16_t flushed = fFile->WasWritten() ? Guarded([&] { fFile->Flush(); }) : 0;
  const int16_t closed = Guarded([&] { fFile->Close(); });
  if (flushed != 0) return kIOError;
  return closed;
}

int16_t TFile::Open(const Str255& name, int16_t permission) {
  // Create comes through here with the stored name. OpenExisting skips this step and so does not
  // add the create flag.
  return OpenNamed(name, static_cast<int16_t>(permission | kFileCreate));
}

int16_t TFile::Create(int16_t permission) { return Open(fSpec.name, permission); }

int16_t TFile::OpenExisting(int16_t permission) { return OpenNamed(fSpec.name, permission); }

int16_t TFile::OpenNamed(const Str255& name, int16_t permission) {
  // A file that is already open answers success without reopening, even for another name or
  // permission.
  if (IsOpen()) return 0;
  CFileException failure;
  // The platform fills the local failure record instead of raising, so its cause is mapped
  // directly.
  if (fFile->Open(name.Text(), static_cast<uint16_t>(permission), &failure)) return 0;
  return MapFileExceptionToMacError(failure.m_cause);
}

int16_t TFile::Delete() {
  return Guarded([&] { CFile::Remove(fSpec.name.Text()); });
}

int16_t TFile::Read(void* buffer, int32_t& count) {
  if (!IsOpen()) return kBadReference;
  // A zero or negative count reads nothing and leaves count as it was.
  if (count <= 0) return 0;
  return Guarded([&] { count = static_cast<int32_t>(fFile->Read(buffer, static_cast<unsigned>(count))); });
}

int16_t TFile::Rename(const Str255& newName) {
  const int16_t error = Guarded([&] { CFile::Rename(fSpec.name.Text(), newName.Text()); });
  // The stored name changes only after a successful rename.
  if (error == 0) fSpec.name = newName;
  return error;
}

int16_t TFile::Write(const void* buffer, int32_t& count) {
  if (!IsOpen()) return kBadReference;
  if (count <= 0) return 0;
  return Guarded([&] { fFile->Write(buffer, static_cast<unsigned>(count)); });
}

int16_t TFile::GetLength(int32_t& length) {
  return Guarded([&] { length = static_cast<int32_t>(fFile->GetLength()); });
}

int16_t TFile::GetPosition(int32_t& position) {
  // A closed file answers 0 and leaves position untouched; SetPosition below does the same.
  if (!IsOpen()) return 0;
  return Guarded([&] { position = static_cast<int32_t>(fFile->GetPosition()); });
}

int16_t TFile::GetName(Str255& name) {
  name = fSpec.name;
  return 0;
}

int16_t TFile::GetFullPath(std::string& path) {
  platform::CFileStatus status;
  path = IsOpen() && fFile->GetStatus(status) ? status.m_szFullName : std::string();
  return 0;
}

int16_t TFile::SetLength(int32_t length) {
  return Guarded([&] { fFile->SetLength(length); });
}

int16_t TFile::SetPosition(int32_t offset, int16_t origin) {
  if (!IsOpen()) return 0;
  return Guarded([&] { fFile->Seek(offset, static_cast<unsigned>(origin)); });
}

int16_t TFile::SetName(const Str255& name) {
  fSpec.name = name;
  return 0;
}

int16_t TFile::GetFileTime(time_t& time, int16_t which) {
  platform::CFileStatus status;
  bool known = false;
  if (IsOpen()) {
    known = fFile->GetStatus(status);
  } else {
    known = CFile::GetStatus(fSpec.name.Text(), status);
  }
  // When the status cannot be had, time is left as it was and 0 is still answered.
  if (!known) return 0;
  if (which == 0) time = status.m_ctime;
  if (which == 1) time = status.m_mtime;
  if (which == 2) time = status.m_atime;
  return 0;
}

bool TFile::IsOpen() const { return fFile->IsOpen(); }

bool TFile::OpenIfClosed() {
  if (IsOpen()) return true;
  // The file is opened with writers denied and then closed straight away. This only checks that
  // the existing file can be opened, and it leaves the file closed while answering true.
  if (OpenExisting(kFileShareDenyWrite) != 0) return false;
  Close();
  return true;
}

bool TFile::AtEnd() {
  int32_t position = 0, length = 0;
  // Both error codes are ignored. A query that fails leaves its value at 0, so the file then
  // counts as at its end.
  GetPosition(position);
  GetLength(length);
  return position >= length;
}

TFile* NewTFile(const Str255& name) {
  // The nothrow form answers null when memory runs out, and FailNIL turns that into a failure.
  TFile* file = new (std::nothrow) TFile(name);
  FailNIL(file);
  return file;
}
