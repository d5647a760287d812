/*
 * Adapts a TFile to the stream interface and raises each error code the file answers through
 * FailOSErr. Reads and writes go through the exact helpers. For a non-zero kind, the public Read,
 * Write and SetPosition add the padding that keeps offsets even. ReadAt and WriteAt seek, transfer
 * without padding and then seek back to the saved position.
 */
#include "TFileStream.h"

#include <new>

#include "ZNException.h"

namespace {
constexpr int16_t kEndOfFile = -39;
constexpr unsigned char kSearchPastEnd = ' ';
}  // namespace

int32_t TFileStream::GetLength() {
  int32_t length = 0;
  FailOSErr(fFile->GetLength(length));
  return length;
}

int32_t TFileStream::GetPosition() {
  int32_t position = 0;
  FailOSErr(fFile->GetPosition(position));
  return position;
}

void TFileStream::SetPosition(int32_t position) {
  // An odd position is rounded up: 7 becomes 8, while 8 stays 8.
  if (fKind != 0) position += position & 1;
  FailOSErr(fFile->SetPosition(position, 0));
}

void TFileStream::ReadExactly(int32_t count, void* buffer) {
  // A negative count fails as end of file before anything is read.
  if (count < 0) Failure(kEndOfFile, 0);
  int32_t got = count;
  FailOSErr(fFile->Read(buffer, got));
  if (got < count) Failure(kEndOfFile, 0);
}

void TFileStream::WriteExactly(int32_t count, const void* buffer) {
  int32_t written = count;
  FailOSErr(fFile->Write(buffer, written));
}

void TFileStream::Read(int32_t count, void* buffer) {
  ReadExactly(count, buffer);
  // An odd count is followed by a seek of 1 from the current position, which passes over the pad
  // byte a padded write left.
  if (fKind != 0 && (count & 1) != 0) FailOSErr(fFile->SetPosition(1, 1));
}

void TFileStream::Write(int32_t count, const void* buffer) {
  WriteExactly(count, buffer);
  if (fKind != 0 && (count & 1) != 0) {
    const unsigned char pad = 0;
    WriteExactly(1, &pad);
  }
}

void TFileStream::ReadAt(int32_t position, int32_t count, void* buffer) {
  // Whatever the kind, no pad byte is read or skipped here.
  const int32_t saved = GetPosition();
  FailOSErr(fFile->SetPosition(position, 0));
  ReadExactly(count, buffer);
  FailOSErr(fFile->SetPosition(saved, 0));
}

void TFileStream::WriteAt(int32_t position, int32_t count, const void* buffer) {
  const int32_t saved = GetPosition();
  FailOSErr(fFile->SetPosition(position, 0));
  WriteExactly(count, buffer);
  FailOSErr(fFile->SetPosition(saved, 0));
}

void TFileStream::SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) {
  const int32_t length = GetLength();
  position = GetPosition();
  while (position < length) {
    FailOSErr(fFile->SetPosition(position, 0));
    // Each offset is offered a two-byte window. At the last byte, the second slot holds a space in
    // place of the byte past the end.
    unsigned char window[2] = {0, kSearchPastEnd};
    int32_t got = 2;
    FailOSErr(fFile->Read(window, got));
    if (got < 2) window[1] = kSearchPastEnd;
    if (test(window, user) != 0) break;
    ++position;
  }
  // The file is left at the first matching offset, or at the length when none matched.
  FailOSErr(fFile->SetPosition(position, 0));
}

void TFileStream::Open(TFile* file, int16_t kind) {
  ReleaseTarget();
  fKind = kind;
  fFile = file;
}

TFileStream* NewFileStream(TFile* file, int16_t kind) {
  TFileStream* stream = new (std::nothrow) TFileStream;
  FailNIL(stream);
  stream->Open(file, kind);
  return stream;
}
