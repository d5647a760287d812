/*
 * Makes the model root, which connects objects to itself, threads handler objects into its handler
 * chain, stores two options as tags and manages recorded runs. Runs are frame histories kept in
 * three places: the active slot, fRuns (new runs go first) and fOwnedRuns (copies made by
 * CloneActiveRun). ReleaseHistory deletes a history only when none of the three holds it. Steps
 * that change the active history put back the previous one when they throw.
 */
#include "TModelRoot.h"

#include <vector>

#include "Handle.h"
#include "TDrawLink.h"
#include "TFrameHistory.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ZNException.h"

namespace {

// Null for any link not of the handler class, so callers skip handler-chain work for plain links.
THandlerLink* AsHandler(TLink* object) {
  return IsMemberOfClass(object, THandlerLink::kClassId) ? static_cast<THandlerLink*>(object) : nullptr;
}

TFrameHistory* HistoryAt(const TObjectList& list, int32_t index) { return static_cast<TFrameHistory*>(list.At(index)); }

}  // namespace

// A history may sit in the active slot and in both lists at once, so each is gathered once before
// the slots are emptied and is deleted exactly once; null is skipped.
TModelRoot::~TModelRoot() {
  std::vector<TFrameHistory*> held;
  auto gather = [&](TFrameHistory* h) {
    for (TFrameHistory* known : held)
      if (known == h) return;
    if (h) held.push_back(h);
  };
  gather(fHistory);
  for (int32_t i = 1; i <= fRuns.GetSize(); ++i) gather(HistoryAt(fRuns, i));
  for (int32_t i = 1; i <= fOwnedRuns.GetSize(); ++i) gather(HistoryAt(fOwnedRuns, i));
  fHistory = nullptr;
  fRuns.DeleteAll();
  fOwnedRuns.DeleteAll();
  for (TFrameHistory* h : held) delete h;
}

void TModelRoot::Initialize() {
  // Without a history factory the root cannot be made: it fails untouched and
  // is not freed, so that a root that is not on the heap stays the caller's.
  if (!HasFrameHistoryFactory()) Failure(kNoFrameHistory, 0);
  fDocument = nullptr;
  fKeepRuns = 0;
  fOptionA = fOptionB = fOptionC = 1;
  fPair[0] = fPair[1] = 0;
  // Any failure from here frees the partly built root and rethrows; fOptionD is set only when
  // every step succeeds.
  try {
    THandlerLink::Initialize();
    fRuns.IObjectList();
    fOwnedRuns.IObjectList();
    TFrameHistory* history = NewFrameHistory();
    fHistory = history;
    history->Initialize();
  } catch (...) {
    Free();
    throw;
  }
  fOptionD = 1;
}

// An object owned by another root is disconnected there first. A handler not yet in the chain is
// then appended at its end. The walk is capped at GetSize()+1 steps: with three links and a chain
// root→A→B, last moves to A, then to B, and since B has no successor, the handler is set after B.
void TModelRoot::Connected(TLink* object) {
  TModelRoot* previous = object->fOwner;
  if (previous && previous != this) previous->Disconnect(object);
  object->fOwner = this;
  THandlerLink* handler = AsHandler(object);
  if (!handler || handler == this) return;
  THandlerLink* last = this;
  for (int32_t steps = GetSize(); last->GetNextHandler() && steps >= 0; --steps) {
    if (last->GetNextHandler() == handler) return;
    last = last->GetNextHandler();
  }
  last->SetNextHandler(handler);
}

// Ownership is cleared only if this root holds it. A handler is unlinked by finding its
// predecessor, splicing around it and clearing the handler's own successor.
void TModelRoot::LinkRemoved(TLink* object) {
  if (object->fOwner == this) object->fOwner = nullptr;
  if (THandlerLink* handler = AsHandler(object)) {
    for (THandlerLink* h = this; h; h = h->GetNextHandler()) {
      if (h->GetNextHandler() != handler) continue;
      h->SetNextHandler(handler->GetNextHandler());
      handler->SetNextHandler(nullptr);
      break;
    }
  }
  THandlerLink::LinkRemoved(object);
}

void TModelRoot::ListTags(TObjectWriter& writer) {
  writer.AddTag(this, tagUIRootOptions);
  writer.AddTag(this, tagUIKeepRuns);
  THandlerLink::ListTags(writer);
}

void TModelRoot::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag == tagUIRootOptions)
    writer.WriteShort(fOptionC);
  else if (tag == tagUIKeepRuns)
    writer.WriteShort(fKeepRuns);
  else
    THandlerLink::WriteTag(tag, writer);
}

// Reading the keep-runs tag also puts the active history at the front of fRuns when it is missing
// there.
int32_t TModelRoot::ReadTag(int16_t tag, TObjectReader& reader) {
  if (tag == tagUIRootOptions) {
    fOptionC = static_cast<int16_t>(reader.ReadShort());
    return kHandled;
  }
  if (tag == tagUIKeepRuns) {
    fKeepRuns = static_cast<int16_t>(reader.ReadShort());
    if (fHistory && !fRuns.Contains(fHistory)) fRuns.InsertFirst(fHistory);
    return kHandled;
  }
  return THandlerLink::ReadTag(tag, reader);
}

void TModelRoot::WriteTypeCode(TObjectWriter& writer) {
  writer.WriteClassCode(FourCC("WRLD"));
  THandlerLink::WriteTypeCode(writer);
}

// True means the root was already written, so only a reference is needed. Otherwise the reference
// tag is added and false is returned.
bool TModelRoot::ListTagsOrReference(TObjectWriter& writer) {
  if (writer.AlreadyWritten(this)) return true;
  writer.AddTag(this, tagRootReference);
  return false;
}

void TModelRoot::SetupMenus() {
  if (!MemSpaceIsLow()) THandlerLink::SetupMenus();
}

void TModelRoot::SelectObject(TDrawLink* object, int16_t on, int16_t flag) { object->SetSelected(on, flag); }

// Scans 1-based and returns the first link that passes the test, or null.
TLink* TModelRoot::FindObject(LinkTest test, void* data) {
  for (int32_t i = 1; i <= GetSize(); ++i)
    if (test(LinkAt(i), data)) return LinkAt(i);
  return nullptr;
}

void TModelRoot::ConnectUnitHandler(TLink* object) {
  if (TLink* unit = FindFirstOfClass(FourCC("unit"))) object->Connect(unit);
}

// Returns the value it replaces.
int16_t TModelRoot::SetOptionA(int16_t value) {
  const int16_t old = fOptionA;
  fOptionA = value;
  return old;
}

// Recorded runs.

int16_t TModelRoot::GetCurrentFrame() const { return fHistory ? fHistory->GetFrame() : -1; }
// With no history, first 0 and last -1 give an empty frame range.
int16_t TModelRoot::GetFirstFrame() const { return fHistory ? fHistory->FirstFrame() : 0; }
int16_t TModelRoot::GetLastFrame() const { return fHistory ? fHistory->LastFrame() : -1; }

void TModelRoot::HistoryChanged() {
  if (fHistory) fHistory->WorldChanged();
}

bool TModelRoot::Holds(const TFrameHistory* history) const {
  return history == fHistory || fRuns.Contains(history) || fOwnedRuns.Contains(history);
}

// Null and held histories are left alone. Any other is marked purgeable and then deleted.
void TModelRoot::ReleaseHistory(TFrameHistory* history) {
  if (!history || Holds(history)) return;
  history->SetPurgeable(true);
  delete history;
}

// Returns the previous active history. Nothing is stored when it is the same one.
TFrameHistory* TModelRoot::SetHistory(TFrameHistory* history) {
  TFrameHistory* previous = fHistory;
  if (history != previous) StoreActiveHistory(history);
  return previous;
}

int16_t TModelRoot::SwapStateFlag(int16_t value) {
  const int16_t previous = fStateFlag;
  fStateFlag = value;
  return previous;
}

// Pins the new history as non-purgeable before storing it. On success, the previous one becomes
// purgeable unless runs are kept. On failure, that marking is undone, the active slot is restored
// and the exception passes on.
TFrameHistory* TModelRoot::ActivateHistory(TFrameHistory* history) {
  TFrameHistory* previous = fHistory;
  if (history == previous) return history;
  try {
    history->SetPurgeable(false);
    StoreActiveHistory(history);
  } catch (...) {
    if (!fKeepRuns) {
      history->SetPurgeable(true);
      if (previous) previous->SetPurgeable(true);
    }
    fHistory = previous;
    throw;
  }
  if (!fKeepRuns && previous) previous->SetPurgeable(true);
  return previous;
}

// A given history just becomes active, and the previous one is released unless it is still held.
// Otherwise a new run is made active, put first in fRuns and given one entry per link of objects.
// A failure removes and deletes that run and restores the active slot.
void TModelRoot::StartNewRun(TFrameHistory* history, TLink* objects) {
  TFrameHistory* previous = fHistory;
  if (history) {
    StoreActiveHistory(history);
    if (previous != history) ReleaseHistory(previous);
    return;
  }
  TFrameHistory* run = NewFrameHistory();
  try {
    run->Initialize();
    StoreActiveHistory(run);
    fRuns.InsertFirst(run);
    if (objects)
      objects->EachLinkDo([&](TLink* o) { run->AddEntry(o, o->GetNumber(), o->CountVarList()); });
  } catch (...) {
    fRuns.Delete(run);
    fHistory = previous;
    delete run;
    throw;
  }
  ReleaseHistory(previous);
}

// Removes the last run from both lists. If it was the active one and fRuns is now empty, it stays
// active but loses its entries. Otherwise the first remaining run becomes active, and the old
// active run and the removed run are released, so each is deleted only when no slot holds it.
void TModelRoot::DropLastRun() {
  if (fRuns.IsEmpty()) return;
  auto* removed = static_cast<TFrameHistory*>(fRuns.PopLast());
  fOwnedRuns.Delete(removed);
  if (fRuns.IsEmpty() && removed == fHistory) {
    // The last run is the active one: it stays active, without its entries.
    removed->FreeEntries();
    return;
  }
  TFrameHistory* previous = fHistory;
  if (!fRuns.IsEmpty()) StoreActiveHistory(HistoryAt(fRuns, 1));
  if (previous != removed) ReleaseHistory(previous);
  ReleaseHistory(removed);
}

// The active history and histories in neither list are never discarded.
void TModelRoot::DiscardRun(TFrameHistory* history) {
  if (!history || history == fHistory) return;
  if (!fRuns.Contains(history) && !fOwnedRuns.Contains(history)) return;
  fRuns.Delete(history);
  fOwnedRuns.Delete(history);
  ReleaseHistory(history);
}

// Places the copy second in fRuns (first when fRuns is empty) and first in fOwnedRuns, then copies
// the entries. On failure the copy is removed and deleted, and the active history is put back at
// the front of fRuns if it is missing.
void TModelRoot::CloneActiveRun() {
  if (!fHistory) return;
  TFrameHistory* copy = fHistory->Clone();
  FailNIL(copy);
  try {
    fRuns.InsertBefore(fRuns.IsEmpty() ? 1 : 2, copy);
    fOwnedRuns.InsertFirst(copy);
    copy->CopyEntriesFrom(*fHistory);
  } catch (...) {
    fRuns.Delete(copy);
    fOwnedRuns.Delete(copy);
    delete copy;
    if (!fRuns.Contains(fHistory)) fRuns.InsertFirst(fHistory);
    throw;
  }
}
