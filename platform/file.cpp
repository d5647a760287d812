/*
 * Implements a descriptor-based file and a C-stream file on top of it, and turns each failing
 * system call into a thrown CFileException whose cause comes from ErrnoToCause. Open goes through
 * OpenDescriptor, which opens the file, refuses directories, applies the deny-write sharing test
 * and only then truncates. The descriptor is kept in m_hFile and the name in m_strFileName, which
 * every later throw reports. CStdioFile opens through CFile::Open and then wraps the same
 * descriptor in a stream. From then on the stream owns the descriptor, and m_hFile is cleared
 * wherever the stream is closed.
 */
#include "file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Zero maps to none, and any errno not listed maps to genericException. For example, ENOENT gives
// fileNotFound, while EINTR would give genericException.
int CFileException::ErrnoToCause(int error) {
  switch (error) {
    case 0:
      return none;
    case ENOENT:
      return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return badPath;
    case EMFILE:
    case ENFILE:
      return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return accessDenied;
    case EBADF:
      return invalidFile;
    case EMLINK:
      return directoryFull;
    case ESPIPE:
      return badSeek;
    case EIO:
      return hardIO;
    case EAGAIN:
      return sharingViolation;
    case EDEADLK:
    case ENOLCK:
      return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return diskFull;
    default:
      return genericException;
  }
}

// Throws by pointer, so the catcher receives a CFileException* and frees it with Delete; the raw
// errno is kept as the OS error.
void CFileException::ThrowErrno(int error, const std::string& fileName) {
  throw new CFileException(ErrnoToCause(error), error, fileName);
}

// Carries no OS error: m_lOsError is zero.
void CFileException::Throw(int cause, const std::string& fileName) { throw new CFileException(cause, 0, fileName); }

namespace {

// The low two bits of the open flags select modeRead (0), modeWrite (1) or modeReadWrite (2).
constexpr UINT kAccessMask = 3;

// Another open file description holds a deny-write lock on the file.
bool DenyWriteLockHeld(int fd) {
  // A write lock over the whole file (l_start and l_len stay zero) conflicts with any lock another
  // description holds. F_OFD_GETLK rewrites l_type to F_UNLCK when nothing conflicts, so any other
  // value means a sharing opener holds the file.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;  // no locking here: nothing is held
  return lock.l_type != F_UNLCK;
}

// The deny-write lock of a sharing opener: a reader's lock lets other
// readers lock too; a writer's keeps every other sharing opener out.
bool TakeDenyWriteLock(int fd, bool writing) {
  // Covers the whole file, as above. Read locks coexist, so several reading sharers can each hold
  // one. A write lock fails if another description holds either kind, and F_OFD_SETLK fails at
  // once instead of waiting.
  struct flock lock = {};
  lock.l_type = writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

int OpenDescriptor(LPCSTR fileName, UINT openFlags, int* cause) {
  const UINT access = openFlags & kAccessMask;
  // Any access value other than 1 or 2, including 3, opens read-only. O_CLOEXEC keeps the
  // descriptor out of programs this process executes.
  int flags = O_CLOEXEC | (access == CFile::modeWrite ? O_WRONLY : access == CFile::modeReadWrite ? O_RDWR : O_RDONLY);
  // Without modeCreate a missing file fails with ENOENT, which becomes fileNotFound. With it, an
  // existing file is also truncated further down.
  if (openFlags & CFile::modeCreate) flags |= O_CREAT;
  const int fd = ::open(fileName, flags, 0666);
  if (fd < 0) {
    *cause = CFileException::ErrnoToCause(errno);
    return -1;
  }
  // A directory can be opened read-only, so it is caught here and given accessDenied, the same
  // cause EISDIR gets.
  struct stat info = {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    *cause = CFileException::accessDenied;
    return -1;
  }
  // Both modeWrite and modeReadWrite count as writing. A writer is refused while anyone holds a
  // sharing lock. A shareDenyWrite opener is refused when its own lock cannot be taken, for
  // example a sharing reader while a sharing writer holds its write lock.
  const bool writing = access != CFile::modeRead;
  const bool refused = (writing && DenyWriteLockHeld(fd)) ||
                       ((openFlags & CFile::shareDenyWrite) && !TakeDenyWriteLock(fd, writing));
  // Truncate only once the sharing test passed, so a refused create loses nothing.
  if (refused || ((openFlags & CFile::modeCreate) && ftruncate(fd, 0) != 0)) {
    *cause = refused ? CFileException::sharingViolation : CFileException::ErrnoToCause(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CFile::~CFile() {
  if (m_hFile != hFileNull) ::close(m_hFile);
}

// On failure the record passed as error is overwritten and m_hFile keeps its old value. Each
// successful open resets m_written.
BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  int cause = CFileException::none;
  const int fd = OpenDescriptor(fileName, openFlags, &cause);
  if (fd < 0) {
    if (error != nullptr) *error = CFileException(cause, errno, fileName);
    return false;
  }
  m_hFile = fd;
  m_strFileName = fileName;
  m_written = false;
  return true;
}

// Loops because read may return fewer bytes than asked. It stops early only at a zero read, so a
// short count means end of file. An interrupted read (EINTR) is retried instead of thrown.
UINT CFile::Read(void* buffer, UINT count) {
  UINT done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_hFile, static_cast<char*>(buffer) + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    done += static_cast<UINT>(n);
  }
  return done;
}

// Write may take only part of the buffer, so it repeats until every byte is out. m_written is set
// after each successful piece, so a write that throws midway still counts as written if anything
// reached the file.
void CFile::Write(const void* buffer, UINT count) {
  UINT done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_hFile, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      CFileException::ThrowErrno(errno, m_strFileName);
    }
    m_written = true;
    done += static_cast<UINT>(n);
  }
}

int64_t CFile::Seek(int64_t offset, UINT from) {
  // Any from value other than current or end seeks from the start.
  const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  const off_t position = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
  if (position < 0) {
    // EINVAL, such as a target before the start, becomes badSeek. Other errno values go through
    // ErrnoToCause; ESPIPE on a pipe also gives badSeek.
    if (errno == EINVAL) CFileException::Throw(CFileException::badSeek, m_strFileName);
    CFileException::ThrowErrno(errno, m_strFileName);
  }
  return position;
}

int64_t CFile::GetPosition() const {
  // Seeking zero from the current position moves nothing and returns the offset.
  const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
  if (position < 0) CFileException::ThrowErrno(errno, m_strFileName);
  return position;
}

int64_t CFile::GetLength() const {
  struct stat info = {};
  if (fstat(m_hFile, &info) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  return info.st_size;
}

// ftruncate both shortens the file and extends it with zeros, and either counts as a write.
void CFile::SetLength(int64_t length) {
  if (ftruncate(m_hFile, static_cast<off_t>(length)) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  m_written = true;
}

void CFile::Flush() {
  if (fsync(m_hFile) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

// m_hFile is cleared before close, so a Close that throws still leaves the object closed and the
// destructor does not close the number again. An EINTR from close is not reported.
void CFile::Close() {
  if (m_hFile == hFileNull) return;
  const int fd = m_hFile;
  m_hFile = hFileNull;
  if (::close(fd) != 0 && errno != EINTR) CFileException::ThrowErrno(errno, m_strFileName);
}

// Only an fstat failure gives false. The full name falls back to the stored name when realpath
// cannot resolve it, for example after the file was removed.
BOOL CFile::GetStatus(CFileStatus& status) const {
  struct stat info = {};
  if (fstat(m_hFile, &info) != 0) return false;
  status.m_ctime = info.st_ctime;
  status.m_mtime = info.st_mtime;
  status.m_atime = info.st_atime;
  status.m_size = info.st_size;
  char full[PATH_MAX];
  status.m_szFullName = realpath(m_strFileName.c_str(), full) != nullptr ? full : m_strFileName;
  return true;
}

// Opens read-only just to read the status, so an existing file without read permission answers
// false. The local file closes on return.
BOOL CFile::GetStatus(LPCSTR fileName, CFileStatus& status) {
  CFile file;
  if (!file.Open(fileName, modeRead)) return false;
  return file.GetStatus(status);
}

void CFile::Remove(LPCSTR fileName) {
  if (::unlink(fileName) != 0) CFileException::ThrowErrno(errno, fileName);
}

void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
  if (::rename(oldName, newName) != 0) CFileException::ThrowErrno(errno, oldName);
}

// fclose also closes the descriptor the stream wraps. m_hFile is cleared so the base destructor,
// which runs next, does not close that number a second time.
CStdioFile::~CStdioFile() {
  if (m_pStream != nullptr) std::fclose(m_pStream);
  m_hFile = hFileNull;
}

BOOL CStdioFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
  if (!CFile::Open(fileName, openFlags, error)) return false;
  const UINT access = openFlags & kAccessMask;
  // fdopen never truncates, so "wb" here does not empty the file; the modeCreate truncation
  // already happened in OpenDescriptor.
  m_pStream = fdopen(m_hFile, access == modeWrite ? "wb" : access == modeReadWrite ? "r+b" : "rb");
  if (m_pStream == nullptr) {
    // The cause is taken before close can overwrite errno. The descriptor is closed here because
    // no stream owns it yet.
    const int cause = CFileException::ErrnoToCause(errno);
    ::close(m_hFile);
    m_hFile = hFileNull;
    if (error != nullptr) *error = CFileException(cause, errno, fileName);
    return false;
  }
  return true;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  const size_t n = std::fread(buffer, 1, count, m_pStream);
  // A short count alone means end of file; only a set stream error flag throws.
  if (n < count && std::ferror(m_pStream)) CFileException::ThrowErrno(errno, m_strFileName);
  return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* buffer, UINT count) {
  // fwrite may buffer, so a write error can surface later at Flush, GetLength or Close instead of
  // here.
  if (std::fwrite(buffer, 1, count, m_pStream) != count) CFileException::ThrowErrno(errno, m_strFileName);
  m_written = true;
}

int64_t CStdioFile::Seek(int64_t offset, UINT from) {
  const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  // Any fseeko failure is reported as badSeek, whatever errno says. The new position is read back
  // with ftello.
  if (fseeko(m_pStream, static_cast<off_t>(offset), whence) != 0) CFileException::Throw(CFileException::badSeek, m_strFileName);
  return GetPosition();
}

int64_t CStdioFile::GetPosition() const {
  const off_t position = ftello(m_pStream);
  if (position < 0) CFileException::ThrowErrno(errno, m_strFileName);
  return position;
}

int64_t CStdioFile::GetLength() const {
  // Buffered writes are pushed to the descriptor first so that fstat sees them. Otherwise 10
  // written bytes still in the buffer would be missing from the length.
  if (std::fflush(m_pStream) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  return CFile::GetLength();
}

void CStdioFile::Flush() {
  // The stream buffer must reach the descriptor before fsync, or the buffered bytes would not be
  // synced.
  if (std::fflush(m_pStream) != 0) CFileException::ThrowErrno(errno, m_strFileName);
  CFile::Flush();
}

void CStdioFile::Close() {
  // The stream alone decides whether the file is open. Both members are cleared before fclose, so
  // a failing fclose still leaves the object closed.
  if (m_pStream == nullptr) return;
  FILE* stream = m_pStream;
  m_pStream = nullptr;
  m_hFile = hFileNull;
  if (std::fclose(stream) != 0) CFileException::ThrowErrno(errno, m_strFileName);
}

}  // namespace platform
