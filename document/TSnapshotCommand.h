// The base of the editing commands that undo by snapshots: before the change
// the command writes what the change will touch into an undo snapshot, after
// it the new state into a redo snapshot; undo and redo read the matching
// snapshot back into the world, keeping every object's number. A change that
// fails is rolled back by reading the undo snapshot.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "TSnapshotNotes.h"

class TFrameHistory;
class THandleStream;
class TModelRoot;
class TObjectList;
class TSnapshotReader;
class TSnapshotWorld;
class TSnapshotWriter;

class TSnapshotCommand : public TSnapshotNotes {
  ZN_CLASS_ID(TSnapshotNotes, 559)

public:
  TSnapshotCommand() = default;
  ~TSnapshotCommand() override;

  void DoIt() override;
  void RedoIt() override;
  void UndoIt() override;
  int16_t IsReady() override { return 1; }

  // (command number, view, target world, snapshots wanted). A failure frees
  // the command and is raised again.
  virtual void ISnapshotCommand(int16_t command, TTrackingView* view, TModelRoot* target, int16_t snapshotsWanted);
  virtual void TakeSnapshot();
  virtual void BeforeSnapshot() {}
  void AfterSnapshot() override {}
  virtual void AfterChange() {}
  virtual void FreeSnapshots();
  virtual void AfterChangeSnapshot();
  // Sets the changed flag of a record and answers it.
  virtual int16_t* MarkChanged(int16_t* changedFlag);
  void NoteTagChanged(TLink* object, int16_t tag) override;
  // The subclass's change.
  virtual void DoChange() {}
  virtual int16_t AnswerOne() { return 1; }
  // Out of memory while the snapshots are taken: raises it; an override
  // that returns makes the command go on without undo.
  virtual void ReportSnapshotFailure(int16_t error, int32_t message);
  // Notes the tags that a change of each object of the list affects.
  virtual void NoteObjectsChanged(TObjectList* list);

  TModelRoot* GetTarget() const { return fTarget; }
  TSnapshotWriter* GetUndoWriter() const { return fUndoWriter; }
  TSnapshotWriter* GetRedoWriter() const { return fRedoWriter; }
  bool WantsSnapshots() const { return fSnapshotsWanted != 0; }
  void SetKeepHistory(bool on) { fKeepHistory = on ? 1 : 0; }
  Handle GetUndoHandle() const { return fUndoHandle; }
  Handle GetRedoHandle() const { return fRedoHandle; }

protected:
  TModelRoot* fTarget = nullptr;
  int16_t fSnapshotsWanted = 0;
  int16_t fKeepHistory = 1;
  TFrameHistory* fSavedHistory = nullptr;
  Handle fUndoHandle = nullptr;
  Handle fRedoHandle = nullptr;
  TSnapshotWriter* fUndoWriter = nullptr;
  TSnapshotWriter* fRedoWriter = nullptr;
  TSnapshotReader* fUndoReader = nullptr;
  TSnapshotReader* fRedoReader = nullptr;
  int16_t fSnapshotTaken = 0;

private:
  struct Side {
    Handle& handle;
    TSnapshotReader*& reader;
    THandleStream*& stream;
  };
  void Construct(int16_t command, TTrackingView* view, TModelRoot* target, int16_t snapshotsWanted);
  TSnapshotWriter* NewSideWriter(Handle& handle);
  void FreeWriters();
  void DisposeSnapshots();
  void ExchangeHistory();
  // Reads one side's snapshot back into the world, in the given phase.
  void ReadBack(Side side, int16_t phase);
  void MakeReader(Side side);
  TSnapshotWorld* World() const;

  THandleStream* fUndoStream = nullptr;
  THandleStream* fRedoStream = nullptr;
};
