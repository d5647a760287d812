/*
 * Holds a single process-wide factory that makes the concrete history, and the per-object entry
 * list that this base history manages. The list is made lazily by Initialize or by the first
 * AddEntry. The destructor frees the entries before it deletes the list.
 */
#include "TFrameHistory.h"

#include <new>

#include "ZNException.h"

namespace {
FrameHistoryFactory gFactory = nullptr;
}  // namespace

void SetFrameHistoryFactory(FrameHistoryFactory factory) { gFactory = factory; }
bool HasFrameHistoryFactory() { return gFactory != nullptr; }

TFrameHistory* NewFrameHistory() {
  // With no factory installed, history stays null, so FailNIL raises rather than a null history
  // being returned.
  TFrameHistory* history = gFactory ? gFactory() : nullptr;
  FailNIL(history);
  return history;
}

TFrameHistory::~TFrameHistory() {
  FreeEntries();
  delete fEntries;
}

void TFrameHistory::Initialize() { MakeEntryList(); }

void TFrameHistory::MakeEntryList() {
  // A list that already exists is kept, so Initialize and AddEntry can both call this in any
  // order.
  if (fEntries) return;
  fEntries = new (std::nothrow) TObjectList;
  FailNIL(fEntries);
  fEntries->IObjectList();
}

// Only the entry list is made here: the subclass's Initialize makes a new data block.
void TFrameHistory::AddEntry(TLink* object, int16_t number, int32_t values) {
  MakeEntryList();
  auto* entry = new (std::nothrow) THistoryEntry(object, number, values);
  FailNIL(entry);
  fEntries->InsertLast(entry);
}

void TFrameHistory::CopyEntriesFrom(const TFrameHistory& other) {
  // Entry indices are 1-based: the loop runs from 1 through the count inclusive.
  for (int32_t i = 1; i <= other.CountEntries(); ++i) {
    const THistoryEntry* entry = other.EntryAt(i);
    AddEntry(entry->fObject, entry->fNumber, entry->fValue);
  }
}

void TFrameHistory::FreeEntries() {
  if (fEntries) fEntries->FreeAll();
}

THistoryEntry* TFrameHistory::EntryAt(int32_t index) const {
  return fEntries ? static_cast<THistoryEntry*>(fEntries->At(index)) : nullptr;
}
