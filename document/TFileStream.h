// A stream over an open TFile (not owned): position and length are the
// file's. Kind 2 (any non-zero kind) keeps offsets even: an odd write is
// followed by a zero pad byte, an odd read passes one byte over and an odd
// position is raised by one. Every file error is raised at once.
#pragma once

#include <cstdint>

#include "TFile.h"
#include "TStream.h"

class TFileStream : public TStream {
  ZN_CLASS_ID(TStream, 381)

public:
  int16_t AtEnd() override { return GetPosition() >= GetLength(); }
  int32_t GetLength() override;
  // Fails with -39 when the file gives fewer bytes than asked for.
  void Read(int32_t count, void* buffer) override;
  void ReadAt(int32_t position, int32_t count, void* buffer) override;
  void SearchWithCallback(StreamSearchTest test, int32_t& position, void* user) override;
  void Write(int32_t count, const void* buffer) override;
  void WriteAt(int32_t position, int32_t count, const void* buffer) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t position) override;

  virtual void Open(TFile* file, int16_t kind);

private:
  void ReadExactly(int32_t count, void* buffer);
  void WriteExactly(int32_t count, const void* buffer);

  TFile* fFile = nullptr;
  int16_t fKind = 0;
};

TFileStream* NewFileStream(TFile* file, int16_t kind);
