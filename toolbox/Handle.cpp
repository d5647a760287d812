/*
 * Keeps relocatable blocks behind a fixed table of master records: a handle is the address of a
 * record, and dereferencing it yields the block. Unused records form a list linked through
 * nextFree; NewHandle takes from its head and DisposeHandle returns to it, and the table is built
 * on first use. Resizing reallocates the block behind the same record, so the handle stays valid
 * while its data may move. Errors go either to Failure or to the code that MemError answers.
 */
#include "Handle.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ZNException.h"

namespace {

// Free records carry block null, size -1 and lock count -1, the marks that InUse and RecoverHandle
// test.
MasterRecord* gTable = nullptr;
MasterRecord* gFreeList = nullptr;
int16_t gTableCount = kHandleTableSize;

MasterRecord* RecordOf(Handle h) { return reinterpret_cast<MasterRecord*>(h); }
Handle HandleOf(MasterRecord* r) { return reinterpret_cast<Handle>(r); }

// A block holds one byte more than the logical size and never less than 4.
size_t BlockBytes(int32_t size) { return std::max<size_t>(static_cast<size_t>(size) + 1, 4); }

// Pushes onto the head, so the record freed last is the next one NewHandle hands out.
void MarkFree(MasterRecord* r) {
  r->block = nullptr;
  r->size = -1;
  r->lockCount = -1;
  r->nextFree = gFreeList;
  gFreeList = r;
}

// Takes a record off the free list; the 1025th live handle fails with -108.
MasterRecord* PopFreeRecord() {
  if (gTable == nullptr) InitHandleTable();
  MasterRecord* r = gFreeList;
  FailNIL(r);
  gFreeList = r->nextFree;
  r->nextFree = nullptr;
  return r;
}

void PushBack(MasterRecord* r) {
  r->nextFree = gFreeList;
  gFreeList = r;
}

void MarkInUse(MasterRecord* r, char* block, int32_t size) {
  r->block = block;
  r->size = size;
  r->lockCount = 0;
  r->nextFree = nullptr;
}

// Reallocates the record's block; the lock count survives, so a handle that
// one owner locked cannot be freed because another owner resized it.
bool Resize(MasterRecord* r, int32_t size) {
  if (size < 0) return false;
  char* block = static_cast<char*>(std::realloc(r->block, BlockBytes(size)));
  if (block == nullptr) return false;
  r->block = block;
  r->size = size;
  r->nextFree = nullptr;
  return true;
}

bool InUse(Handle h) { return h != nullptr && RecordOf(h)->lockCount >= 0; }

}  // namespace

// Builds 1024 records, each linked to the next and the last ending the list; calling it again
// discards every existing record.
void InitHandleTable() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  delete[] gTable;
  gTable = new MasterRecord[gTableCount];
  for (int i = 0; i < gTableCount; ++i) {
    gTable[i] = MasterRecord{nullptr, i + 1 < gTableCount ? &gTable[i + 1] : nullptr, -1, -1};
  }
  gFreeList = &gTable[0];
  gMemoryError = 0;
}

void FreeHandleTable() {
  delete[] gTable;
  gTable = nullptr;
  gFreeList = nullptr;
}

Handle NewHandle(int32_t size) {
  if (size < 0) Failure(-108, 0);
  MasterRecord* r = PopFreeRecord();
  // BlockBytes pads the request: size 0 takes 4 bytes, size 10 takes 11.
  char* block = static_cast<char*>(std::malloc(BlockBytes(size)));
  if (block == nullptr) {
    // The record goes back on the free list before failing, so a failed allocation does not use up
    // a table slot.
    PushBack(r);
    Failure(-108, 0);
  }
  MarkInUse(r, block, size);
  return HandleOf(r);
}

namespace {

// SetHandleSize answering whether the handle now has the size.
bool ResizeHandle(Handle h, int32_t size) {
  // An unchanged size answers true without reallocating; a null handle, a free record or a failed
  // reallocation sets -108.
  if (InUse(h) && (RecordOf(h)->size == size || Resize(RecordOf(h), size))) return true;
  gMemoryError = -108;
  return false;
}

}  // namespace

void SetHandleSize(Handle h, int32_t size) { ResizeHandle(h, size); }

void SetHandleSizeOrFail(Handle h, int32_t size) {
  SetHandleSize(h, size);
  FailMemError();
}

void SetPermHandleSize(Handle h, int32_t size) { SetHandleSizeOrFail(h, size); }

int32_t GetHandleSize(Handle h) { return InUse(h) ? RecordOf(h)->size : 0; }

int16_t DisposeHandle(Handle h) {
  if (h == nullptr) return 0;
  MasterRecord* r = RecordOf(h);
  // A locked handle stays allocated and answers its lock count; a free record answers -1 the same
  // way.
  if (r->lockCount != 0) return r->lockCount;
  std::free(r->block);
  MarkFree(r);
  return 0;
}

Handle DisposeIfHandle(Handle h) {
  if (h != nullptr) DisposeHandle(h);
  return nullptr;
}

// Answers the live handle whose block is exactly data, resized to size when that differs;
// otherwise a new handle holding a copy of size bytes.
Handle RecoverHandle(const void* data, int32_t size) {
  if (data == nullptr) return nullptr;
  if (gTable != nullptr) {
    for (int i = 0; i < gTableCount; ++i) {
      MasterRecord* r = &gTable[i];
      if (r->block == nullptr || r->block != data) continue;
      if (r->size != size && !Resize(r, size)) Failure(-108, 0);
      return HandleOf(r);
    }
  }
  Handle h = NewHandle(size);
  if (size > 0) std::memcpy(*h, data, static_cast<size_t>(size));
  return h;
}

void HLock(Handle h) {
  if (InUse(h)) ++RecordOf(h)->lockCount;
}

// Clears every lock at once, so two HLock calls are undone by a single HUnlock.
void HUnlock(Handle h) {
  if (InUse(h)) RecordOf(h)->lockCount = 0;
}

bool HIsLocked(Handle h) { return h != nullptr && RecordOf(h)->lockCount > 0; }

// Replaces *h with a new handle holding a copy, leaving the old handle allocated for the caller; a
// null or free handle copies as an empty one.
int16_t HandToHand(Handle* h) {
  const Handle old = *h;
  const int32_t size = GetHandleSize(old);
  Handle copy = NewHandle(size);
  if (size > 0) std::memcpy(*copy, *old, static_cast<size_t>(size));
  *h = copy;
  return 0;
}

int16_t PtrToXHand(const void* source, Handle h, int32_t size) {
  if (h == nullptr) return -46;
  // A failed resize copies nothing and answers the memory error, not success.
  if (!ResizeHandle(h, size)) return gMemoryError;
  if (size > 0) std::memcpy(*h, source, static_cast<size_t>(size));
  return 0;
}

int16_t MemError() { return gMemoryError; }

bool MemSpaceIsLowFor(uint64_t availableBytes) { return availableBytes < 524288; }

void FailSpaceIsLow() {
  if (MemSpaceIsLow()) Failure(kMemoryFull, 0);
}

// Adds free RAM, buffer memory and free swap, scaled by mem_unit: 300000 + 100000 + 0 one-byte
// units gives 400000, below the 524288-byte limit, so low. A failing sysinfo answers not low.
bool MemSpaceIsLow() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return false;
  const uint64_t unit = info.mem_unit;
  return MemSpaceIsLowFor((static_cast<uint64_t>(info.freeram) + info.bufferram + info.freeswap) * unit);
}

void BlockMove(const void* source, void* destination, int32_t count) {
  if (count > 0) std::memmove(destination, source, static_cast<size_t>(count));
}

// Unlike handle blocks, pointers take no extra byte; any size below 4, negatives included,
// allocates 4.
Ptr NewPtr(int32_t size) {
  return static_cast<Ptr>(std::malloc(static_cast<size_t>(std::max<int32_t>(size, 4))));
}

Ptr SetPtrSize(Ptr p, int32_t size) {
  if (p == nullptr) return NewPtr(size);
  return static_cast<Ptr>(std::realloc(p, static_cast<size_t>(std::max<int32_t>(size, 4))));
}

void DisposePtr(Ptr p) { std::free(p); }
