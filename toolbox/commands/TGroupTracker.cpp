#include "TGroupTracker.h"

#include "TNamedLink.h"
#include "TObjectReader.h"
#include "TObjectSet.h"
#include "TSnapshotWriter.h"

TGroupTracker::~TGroupTracker() {
  if (fGroup) fGroup->ReleasePending();
  FreeGroup();
}

void TGroupTracker::FreeGroup() {
  delete fGroup;
  fGroup = nullptr;
}

void TGroupTracker::IGroupTracker(int16_t command, TCommandDocument* document, TTrackerView* view,
                                  TObject* scroller, int32_t trackMode, TObjectReader* group) {
  fGroup = nullptr;
  ITracker(command, document, view, scroller, trackMode);
  fGroup = group;
  fCausesChange = 1;
  fGroupPlaced = 1;
}

// The objects now live in the world.
void TGroupTracker::DoIt() {
  TTracker::DoIt();
  FreeGroup();
}

void TGroupTracker::RedoIt() {
  TTracker::RedoIt();
  if (TTrackerWorld* world = TrackerWorld()) world->RefreshAfterRedo(0, 1);
}

void TGroupTracker::UndoIt() {
  TTracker::UndoIt();
  if (TTrackerWorld* world = TrackerWorld()) world->RefreshAfterUndo();
}

void TGroupTracker::BeforeSnapshot() {
  TTracker::BeforeSnapshot();
  if (fGroupPlaced)
    if (TTrackerWorld* world = TrackerWorld()) world->RefreshForPlacement();
}

void TGroupTracker::AfterSnapshot() {
  NoteNewObjects();
  TTracker::AfterSnapshot();
}

void TGroupTracker::NoteNewObjects() {
  if (!fGroup) return;
  if (fCanUndo && fUndoWriter && fRedoWriter)
    if (TObjectSet* objects = fGroup->GetNewObjects())
      objects->EachDo([&](TObject* o) {
        auto* object = static_cast<TLink*>(o);
        fUndoWriter->NoteObject(object, true);
        fRedoWriter->NoteObject(object, false);
      });
  fGroup->ResolveReferences();
}

void TGroupTracker::AfterChange() {
  if (TTrackerWorld* world = TrackerWorld()) {
    world->FinishPending();
    if (fGroup)
      if (TObjectSet* objects = fGroup->GetNewObjects())
        objects->EachDo([&](TObject* o) {
          if (auto* named = dynamic_cast<TNamedLink*>(o)) world->NoteObjectAdded(named);
        });
  }
  TTracker::AfterChange();
}

TLink* TGroupTracker::GetNewObject() { return fGroup ? fGroup->GetTargetLink(0) : nullptr; }
