// The program's file: a named file in Macintosh style whose operations answer
// Macintosh file error codes instead of raising. It rests on the platform's
// file class and turns every platform file exception into an error number.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "FSSpecRecord.h"
#include "PString.h"

namespace platform {
class CFile;
}

// Permissions: sets of the platform file class's open flags.
enum : int16_t {
  kFileRead = 0,
  kFileWrite = 1,
  kFileReadWrite = 2,
  kFileShareDenyWrite = 0x20,
  kFileShareDenyNone = 0x40,
  kFileCreate = 0x1000,
};
constexpr int16_t kFileBinary = static_cast<int16_t>(0x8000);

// The Macintosh error of a platform file exception cause; causes outside the
// table are input/output errors (-36), never success.
int16_t MapFileExceptionToMacError(int cause);

class TFile {
public:
  TFile();
  explicit TFile(const Str255& name);
  // Wraps a platform file object without owning it.
  explicit TFile(platform::CFile* file);
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  virtual ~TFile();

  // Closes the file; a file that was written is first flushed to the disk,
  // and a failed flush answers -36 (the file is closed all the same).
  virtual int16_t Close();
  // Opens the named file as a new, empty file (the permission plus create).
  virtual int16_t Open(const Str255& name, int16_t permission);
  virtual int16_t Create(int16_t permission);
  virtual int16_t OpenExisting(int16_t permission);
  virtual int16_t OpenNamed(const Str255& name, int16_t permission);
  virtual int16_t Delete();
  // Reads up to count bytes; count becomes the number read. A closed file answers -51.
  virtual int16_t Read(void* buffer, int32_t& count);
  // Renames the file on the disk; a file of the new name is replaced at once.
  virtual int16_t Rename(const Str255& newName);
  virtual int16_t Write(const void* buffer, int32_t& count);
  virtual int16_t GetLength(int32_t& length);
  virtual int16_t GetPosition(int32_t& position);
  virtual int16_t GetName(Str255& name);
  // The whole path of the open file as the platform reports it (empty when closed).
  virtual int16_t GetFullPath(std::string& path);
  virtual int16_t SetLength(int32_t length);
  // Origin 0 the start, 1 the current position, 2 the end.
  virtual int16_t SetPosition(int32_t offset, int16_t origin);
  virtual int16_t SetName(const Str255& name);
  // which: 0 creation, 1 modification, 2 last access; any other leaves time alone.
  virtual int16_t GetFileTime(time_t& time, int16_t which);

  bool IsOpen() const;
  bool OpenIfClosed();
  bool AtEnd();

private:
  platform::CFile* fFile;
  int16_t fOwnsFile;
  FSSpecRecord fSpec;
};

// A file for the name; out of memory fails with -108.
TFile* NewTFile(const Str255& name);
