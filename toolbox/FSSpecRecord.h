// The Macintosh-style file layer: file specifications, a few File Manager
// calls over low-level files with their Macintosh error numbers, and the
// program's directory.
#pragma once

#include <cstdint>

#include "PString.h"

struct FSSpecRecord {
  int16_t volume;
  int32_t directory;
  Str255 name;

  void Init() {
    volume = 0;
    directory = 0;
    name = Str255();
  }
};

struct FSSpecLongRecord : FSSpecRecord {
  Str255 fullPath;

  void InitLong() {
    Init();
    fullPath = Str255();
  }
};

bool FSSpecEqual(const FSSpecRecord& a, const FSSpecRecord& b);
bool FSSpecEqualLong(const FSSpecLongRecord& a, const FSSpecLongRecord& b);

// A file reference is a low-level file descriptor.
int16_t FSRead(int16_t file, int32_t* count, void* buffer);
int16_t FSClose(int16_t file);
int16_t FSDelete(const FSSpecRecord& spec);

void SetProgramDirectory(char* path);
int16_t GetProgramDirectory(char* buffer, int16_t* length);
