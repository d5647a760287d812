/*
 * Runs an edit that can be undone by snapshots. Construct opens an undo writer and a redo writer,
 * each with its header written into its own handle. Changes are noted into both. DoIt takes the
 * snapshot once, runs DoChange, writes the after-state and finishes the writers. UndoIt and RedoIt
 * read the matching handle back through a reader made on first use and kept afterwards. A
 * PhaseScope marks the world's phase during each step. The target's frame history is swapped with
 * fSavedHistory around these steps.
 */
#include "TSnapshotCommand.h"

#include "TDrawLink.h"
#include "THandleStream.h"
#include "TModelRoot.h"
#include "TSnapshotReader.h"
#include "TSnapshotWorld.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {


// Sets the world's command-phase record for its lifetime and restores it,
// also when a failure passes.
class PhaseScope {
public:
  // With no world, or a target that is not a TSnapshotWorld, there is no record and the scope does
  // nothing.
  PhaseScope(TSnapshotWorld* world, int16_t phase) : fPhase(world ? world->CommandPhase() : nullptr) {
    if (!fPhase) return;
    fSaved[0] = fPhase[0];
    fSaved[1] = fPhase[1];
    fPhase[0] = phase;
    fPhase[1] = 0;
  }
  ~PhaseScope() {
    if (!fPhase) return;
    fPhase[0] = fSaved[0];
    fPhase[1] = fSaved[1];
  }
  PhaseScope(const PhaseScope&) = delete;
  PhaseScope& operator=(const PhaseScope&) = delete;

private:
  int16_t* fPhase;
  int16_t fSaved[2] = {0, 0};
};

// Cleanup after a failure must not hide that failure: any failure raised by the step is deleted
// and dropped.
template <class Step>
void IgnoringFailure(Step step) {
  try {
    step();
  } catch (ZNException* failure) {
    delete failure;
  }
}

}  // namespace

TSnapshotCommand::~TSnapshotCommand() {
  FreeWriters();
  DisposeSnapshots();
  // The saved history is released only when the target is not holding it, so the target's own
  // history is never released here.
  if (fSavedHistory && fTarget && fSavedHistory != fTarget->GetHistory()) fTarget->ReleaseHistory(fSavedHistory);
}

void TSnapshotCommand::DisposeSnapshots() {
  delete fUndoReader;
  delete fRedoReader;
  delete fUndoStream;
  delete fRedoStream;
  // Pointers are cleared so a later call disposes nothing twice.
  fUndoReader = fRedoReader = nullptr;
  fUndoStream = fRedoStream = nullptr;
  DisposeIfHandle(fUndoHandle);
  DisposeIfHandle(fRedoHandle);
  fUndoHandle = fRedoHandle = nullptr;
}

void TSnapshotCommand::FreeWriters() {
  delete fUndoWriter;
  delete fRedoWriter;
  fUndoWriter = fRedoWriter = nullptr;
}

TSnapshotWorld* TSnapshotCommand::World() const { return dynamic_cast<TSnapshotWorld*>(fTarget); }

void TSnapshotCommand::ISnapshotCommand(int16_t command, TTrackingView* view, TModelRoot* target,
                                        int16_t snapshotsWanted) {
  try {
    Construct(command, view, target, snapshotsWanted);
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TSnapshotCommand::Construct(int16_t command, TTrackingView* view, TModelRoot* target, int16_t snapshotsWanted) {
  fSnapshotTaken = 0;
  fKeepHistory = 1;
  TObject* document = target ? target->GetOwnerDocument() : nullptr;
  ICommand(command, dynamic_cast<TCommandDocument*>(document), view, nullptr);
  fTarget = target;
  fSnapshotsWanted = snapshotsWanted;
  // Without snapshots no writers exist; the snapshot steps test fSnapshotsWanted before using
  // them.
  if (!fSnapshotsWanted) return;
  fUndoWriter = NewSideWriter(fUndoHandle);
  fRedoWriter = NewSideWriter(fRedoHandle);
}

TSnapshotWriter* TSnapshotCommand::NewSideWriter(Handle& handle) {
  auto* writer = new TSnapshotWriter;
  writer->ISnapshotWriter();
  try {
    writer->WriteHeader();
  } catch (ZNException*) {
    delete writer;
    throw;
  }
  handle = writer->TakeHandle();
  return writer;
}

void TSnapshotCommand::NoteTagChanged(TLink* object, int16_t tag) {
  if (fUndoWriter) fUndoWriter->NoteTag(object, tag);
  if (fRedoWriter) fRedoWriter->NoteTag(object, tag);
}

void TSnapshotCommand::NoteObjectsChanged(TObjectList* list) {
  if (!fSnapshotsWanted || !list) return;
  // Only TDrawLink objects are asked for their changed tags; each tag goes to both writers through
  // a plain callback, with the Note record as its context.
  list->EachDo([&](TObject* o) {
    auto* object = dynamic_cast<TDrawLink*>(o);
    if (!object) return;
    struct Note {
      TSnapshotCommand* command;
      TLink* object;
    } note{this, object};
    object->ForEachChangedTag(
        [](int16_t tag, void* data) {
          auto* n = static_cast<Note*>(data);
          n->command->NoteTagChanged(n->object, tag);
          return int32_t{0};
        },
        &note);
  });
}

int16_t* TSnapshotCommand::MarkChanged(int16_t* changedFlag) {
  if (changedFlag) *changedFlag = 1;
  return changedFlag;
}

void TSnapshotCommand::ExchangeHistory() {
  // A swap: the target takes the saved history and the field gets the one it held, so calling it
  // twice restores the first state.
  if (fKeepHistory && fTarget) fSavedHistory = fTarget->SetHistory(fSavedHistory);
}

void TSnapshotCommand::TakeSnapshot() {
  try {
    if (fSnapshotsWanted) {
      // Before the change, the undo side writes the noted state and the redo side writes its
      // delete records.
      fUndoWriter->WriteNoted();
      fUndoWriter->ForgetWritten();
      fRedoWriter->NoteDeletions();
      fRedoWriter->ForgetWritten();
    }
    ExchangeHistory();
  } catch (ZNException* failure) {
    // Only out of memory is handled here; other failures pass on. The error and message are copied
    // before the failure object is deleted. When an override of ReportSnapshotFailure returns, the
    // snapshots are dropped and the command goes on without undo.
    if (failure->fError != kMemoryFull) throw;
    const int16_t error = failure->fError;
    const int32_t message = failure->fMessage;
    delete failure;
    ReportSnapshotFailure(error, message);
    FreeWriters();
    DisposeSnapshots();
    fSnapshotsWanted = 0;
  }
}

void TSnapshotCommand::ReportSnapshotFailure(int16_t error, int32_t message) { Failure(error, message); }

void TSnapshotCommand::AfterChangeSnapshot() {
  if (fSnapshotsWanted) {
    fUndoWriter->NoteDeletions();
    fRedoWriter->WriteNoted();
  }
  // The history is swapped back only if the target has none after the change.
  if (fKeepHistory && fTarget && !fTarget->GetHistory()) ExchangeHistory();
}

void TSnapshotCommand::FreeSnapshots() {
  // Each writer is finished before it is deleted; the handles stay with the command for UndoIt and
  // RedoIt.
  for (TSnapshotWriter* writer : {fUndoWriter, fRedoWriter})
    if (writer) writer->Finish();
  FreeWriters();
}

void TSnapshotCommand::DoIt() {
  PhaseScope phase(World(), TSnapshotWorld::kDoing);
  // The snapshot is taken on the first DoIt only; a later DoIt runs just the change.
  if (!fSnapshotTaken) {
    BeforeSnapshot();
    TakeSnapshot();
    AfterSnapshot();
    fSnapshotTaken = 1;
  }
  try {
    DoChange();
  } catch (ZNException*) {
    // A failed change finishes the snapshots and reads the undo side back to roll it back.
    // Failures in these steps are dropped so the first one is raised again.
    if (fSnapshotsWanted) {
      IgnoringFailure([&] { AfterChange(); });
      IgnoringFailure([&] { AfterChangeSnapshot(); });
      IgnoringFailure([&] { FreeSnapshots(); });
      IgnoringFailure([&] { UndoIt(); });
    }
    throw;
  }
  AfterChange();
  AfterChangeSnapshot();
  FreeSnapshots();
}

void TSnapshotCommand::UndoIt() { ReadBack(Side{fUndoHandle, fUndoReader, fUndoStream}, TSnapshotWorld::kUndoing); }

void TSnapshotCommand::RedoIt() { ReadBack(Side{fRedoHandle, fRedoReader, fRedoStream}, TSnapshotWorld::kRedoing); }

void TSnapshotCommand::MakeReader(Side side) {
  // Side holds references, so these assignments set the command's own stream and reader fields.
  side.stream = NewHandleStream(1, side.handle);
  auto* reader = new TSnapshotReader;
  try {
    reader->ISnapshotReader(side.stream, fTarget);
  } catch (ZNException*) {
    delete side.stream;
    side.stream = nullptr;
    throw;
  }
  side.reader = reader;
}

void TSnapshotCommand::ReadBack(Side side, int16_t phaseValue) {
  PhaseScope phase(World(), phaseValue);
  // Without a target there are no objects to read the snapshot back into.
  if (side.handle && fTarget) {
    if (!side.reader) MakeReader(side);
    // The state flag is cleared during the read and restored both after it and when a failure
    // passes.
    const int16_t savedFlag = fKeepHistory ? fTarget->SwapStateFlag(0) : 0;
    try {
      side.reader->ReadAll(nullptr);
      side.reader->ResolveReferences(nullptr);
    } catch (ZNException*) {
      if (fKeepHistory) fTarget->SwapStateFlag(savedFlag);
      throw;
    }
    if (fKeepHistory) {
      fTarget->SwapStateFlag(savedFlag);
      if (fSavedHistory) ExchangeHistory();
    }
  }
  // The views are refreshed even when nothing was read.
  if (TSnapshotWorld* world = World()) world->RefreshViews(0);
}
