#pragma once
// Files in the manner of the MFC file class over POSIX descriptors: open flags,
// read, write, seek, length, flush, close, remove, rename, status times and the
// path; failures raise a CFileException (by pointer, freed with Delete) whose
// cause is one of the fifteen causes below, taken from errno.
//
// Deny-write sharing is an open-file-description lock (F_OFD_SETLK) that the
// sharing opener takes over the whole file and that every opener asking for
// write access tests first; it holds only between programs that lock.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "windef.h"

namespace platform {

class CFileException {
public:
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException(int cause = none, LONG osError = 0, std::string fileName = {})
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
  // Frees an exception that was raised by pointer.
  void Delete() { delete this; }

  // The cause of a POSIX errno value.
  static int ErrnoToCause(int error);
  [[noreturn]] static void ThrowErrno(int error, const std::string& fileName);
  [[noreturn]] static void Throw(int cause, const std::string& fileName);

  int m_cause;
  LONG m_lOsError;
  std::string m_strFileName;
};

struct CFileStatus {
  time_t m_ctime = 0;  // creation (the status change time here)
  time_t m_mtime = 0;  // last modification
  time_t m_atime = 0;  // last access
  int64_t m_size = 0;
  std::string m_szFullName;
};

class CFile {
public:
  enum OpenFlags : UINT {
    modeRead = 0,
    modeWrite = 1,
    modeReadWrite = 2,
    shareDenyWrite = 0x20,
    shareDenyNone = 0x40,
    modeCreate = 0x1000,
    typeBinary = 0x8000,
  };
  enum SeekPosition { begin = 0, current = 1, end = 2 };
  static constexpr int hFileNull = -1;

  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  // Answers false (with the cause in error when given) when the file cannot
  // be opened; a file opened for writing that another opener holds with
  // deny-write sharing is a sharing violation, and is not truncated.
  virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);  // fewer bytes at the end, no error
  virtual void Write(const void* buffer, UINT count);
  virtual int64_t Seek(int64_t offset, UINT from);
  virtual int64_t GetPosition() const;
  virtual int64_t GetLength() const;
  virtual void SetLength(int64_t length);
  // Writes the file's data through to the disk (fsync).
  virtual void Flush();
  virtual void Close();
  virtual bool IsOpen() const { return m_hFile != hFileNull; }
  BOOL GetStatus(CFileStatus& status) const;
  const std::string& GetFilePath() const { return m_strFileName; }
  // Whether anything was written since the file was opened.
  bool WasWritten() const { return m_written; }

  static void Remove(LPCSTR fileName);
  // Renames the file; an existing file of the new name is replaced atomically.
  static void Rename(LPCSTR oldName, LPCSTR newName);
  static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);

  int m_hFile = hFileNull;

protected:
  std::string m_strFileName;
  bool m_written = false;
};

// A file read and written through a C stream; open while the stream is set.
class CStdioFile : public CFile {
public:
  CStdioFile() = default;
  ~CStdioFile() override;

  BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  int64_t Seek(int64_t offset, UINT from) override;
  int64_t GetPosition() const override;
  int64_t GetLength() const override;
  void Flush() override;
  void Close() override;
  bool IsOpen() const override { return m_pStream != nullptr; }

  FILE* m_pStream = nullptr;
};

}  // namespace platform
