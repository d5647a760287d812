// Macintosh-style memory handles: relocatable blocks reached through master
// records of one fixed table, with lock counts, plus thin pointer wrappers.
#pragma once

#include <cstdint>

using Ptr = char*;
using Handle = char**;  // *h is the block, **h the data

// Master record; the block comes first so that a handle dereferences to it.
struct MasterRecord {
  char* block;
  MasterRecord* nextFree;  // free-list link; null while in use
  int32_t size;            // logical size; -1 when free
  int16_t lockCount;       // 0 unlocked, above 0 locked, -1 free
};

constexpr int16_t kHandleTableSize = 1024;

void InitHandleTable();
void FreeHandleTable();

Handle NewHandle(int32_t size);
void SetHandleSize(Handle h, int32_t size);
void SetHandleSizeOrFail(Handle h, int32_t size);
void SetPermHandleSize(Handle h, int32_t size);
int32_t GetHandleSize(Handle h);
int16_t DisposeHandle(Handle h);
Handle DisposeIfHandle(Handle h);
Handle RecoverHandle(const void* data, int32_t size);

void HLock(Handle h);
void HUnlock(Handle h);
bool HIsLocked(Handle h);
inline void LockHandle(Handle h) { HLock(h); }
inline void HLockHi(Handle h) { HLock(h); }
inline void UnlockHandle(Handle h) { HUnlock(h); }

int16_t HandToHand(Handle* h);
int16_t PtrToXHand(const void* source, Handle h, int32_t size);

int16_t MemError();
bool MemSpaceIsLow();
// The rule behind MemSpaceIsLow for a given number of available bytes.
bool MemSpaceIsLowFor(uint64_t availableBytes);
// Fails with -108 when MemSpaceIsLow.
void FailSpaceIsLow();

void BlockMove(const void* source, void* destination, int32_t count);
Ptr NewPtr(int32_t size);
Ptr SetPtrSize(Ptr p, int32_t size);
void DisposePtr(Ptr p);

// Memory Manager calls that have no meaning here.
inline int16_t TempAllocation(int16_t) { return 0; }
inline int16_t PermAllocation(int16_t) { return 1; }
inline void IgnoreMemoryHint(int32_t) {}
inline int16_t MemoryNoErr(int32_t) { return 0; }
