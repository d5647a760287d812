/*
 * Tracker commands that place a group of newly read objects, and a template variant that reads the
 * group from a template resource or a handle. The group reader is held in fGroup from
 * initialisation until DoIt. After the snapshot, NoteNewObjects records each new object in the
 * undo and redo writers and resolves references. AfterChange then tells the world about the named
 * objects. Undo and Redo refresh the world after the base tracker acts.
 */
#include "TGroupTracker.h"

#include "ObjectSets.h"
#include "TDrawLink.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectSet.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {

// The number format of template data.
constexpr int16_t kTemplateNumberFormat = 2;

}  // namespace

// A tracker dropped before DoIt still holds its group, so the pending objects are released before
// the reader is deleted.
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
  // The group is stored only after ITracker has returned.
  fGroup = nullptr;
  ITracker(command, document, view, scroller, trackMode);
  fGroup = group;
  // Placing a group changes the document, and fGroupPlaced makes BeforeSnapshot refresh the world
  // for placement.
  fCausesChange = 1;
  fGroupPlaced = 1;
}

// The objects now live in the world.
void TGroupTracker::DoIt() {
  TTracker::DoIt();
  // After the base DoIt, the objects belong to the world, so the reader is freed; from then on,
  // NoteNewObjects and GetNewObject find no group.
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
  // Runs before the base AfterSnapshot, so the writers receive the group's objects first.
  NoteNewObjects();
  TTracker::AfterSnapshot();
}

void TGroupTracker::NoteNewObjects() {
  if (!fGroup) return;
  // Each object is noted in the undo writer with true and in the redo writer with false.
  // References are resolved even when no Undo is kept.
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
    // Pending work is finished before named objects are announced; objects that are not named
    // links are skipped.
    world->FinishPending();
    if (fGroup)
      if (TObjectSet* objects = fGroup->GetNewObjects())
        objects->EachDo([&](TObject* o) {
          if (auto* named = dynamic_cast<TNamedLink*>(o)) world->NoteObjectAdded(named);
        });
  }
  TTracker::AfterChange();
}

// The template's first target link, else its first object.
TLink* TGroupTracker::GetNewObject() {
  if (!fGroup) return nullptr;
  if (TLink* main = fGroup->GetTargetLink(0)) return main;
  TObjectSet* objects = fGroup->GetNewObjects();
  // A missing or empty set gives null instead of reading entry 1.
  return objects && objects->GetSize() > 0 ? objects->LinkAt(1) : nullptr;
}

void TTemplateTracker::ITemplateTracker(int16_t templateId, TTrackerView* view, Handle templateData) {
  // The base initialiser runs without a group, and it must set fTarget before the template can be
  // read into it.
  IGroupTracker(templateId, nullptr, view, nullptr, 0, nullptr);
  try {
    // A null target fails with error -108. The catch frees the tracker and passes the same
    // exception on.
    FailNIL(fTarget);
    // Handle data is read as big-endian objects in the template number format. Without a handle,
    // the template resource of the id is loaded. Both paths note into the tracker's undo and redo
    // writers.
    fGroup = templateData ? ReadObjects(templateData, kBigEndianObjects, kTemplateNumberFormat, fTarget,
                                        fUndoWriter, fRedoWriter, nullptr)
                          : LoadTemplateObjects(templateId, fTarget, fUndoWriter, fRedoWriter);
    FailNIL(fGroup);
  } catch (ZNException*) {
    Free();
    throw;
  }
}

namespace {

// Visits only the objects that are draw links and pass the test; a missing group or set visits
// nothing.
template <class Test>
void EachDrawLinkOf(TObjectReader* group, Test test, TTemplateTracker::DrawLinkFunction function, void* data) {
  TObjectSet* objects = group ? group->GetNewObjects() : nullptr;
  if (!objects) return;
  objects->EachDo([&](TObject* o) {
    auto* object = dynamic_cast<TDrawLink*>(o);
    if (object && test(*object)) function(object, data);
  });
}

}  // namespace

void TTemplateTracker::EachDrawnObject(DrawLinkFunction function, void* data) {
  EachDrawLinkOf(fGroup, [](const TDrawLink& o) { return o.IsDrawable(); }, function, data);
}

void TTemplateTracker::EachShownObject(DrawLinkFunction function, void* data) {
  EachDrawLinkOf(fGroup, [](const TDrawLink& o) { return o.IsShown(); }, function, data);
}
