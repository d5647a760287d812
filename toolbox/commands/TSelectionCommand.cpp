/*
 * Selection commands snapshot against the view's model root. Before the snapshot, each selected
 * object is noted in both the undo and the redo writer. Subclasses apply their change to each
 * selected object in DoChange and then call the base change. Freeing the snapshots also refreshes
 * the world's selection display.
 */
#include "TSelectionCommand.h"

#include "Menus.h"
#include "TLink.h"
#include "TObjectList.h"
#include "TSnapshotWriter.h"

void TSelectionCommand::ISelectionCommand(int16_t command, TTrackerView* view, TObjectList* selection) {
  TTrackerWorld* world = view ? view->GetWorld() : nullptr;
  TModelRoot* root = world ? world->GetModelRoot() : nullptr;
  // The last argument is 1 only when the view has a world with a model root.
  ISnapshotCommand(command, view, root, root ? 1 : 0);
  fCausesChange = 1;
  fSelection = selection;
}

TTrackerWorld* TSelectionCommand::SelectionWorld() const {
  return fView ? static_cast<TTrackerView*>(fView)->GetWorld() : nullptr;
}

template <class F>
void TSelectionCommand::EachSelected(F&& f) {
  if (fSelection) fSelection->EachDo([&](TObject* o) { f(static_cast<TLink*>(o)); });
}

void TSelectionCommand::BeforeSnapshot() {
  TSnapshotCommand::BeforeSnapshot();
  // Nothing is noted when the command cannot undo or when either writer is missing.
  if (!fCanUndo || !fUndoWriter || !fRedoWriter) return;
  EachSelected([&](TLink* object) {
    fUndoWriter->NoteObject(object, false);
    fRedoWriter->NoteObject(object, false);
  });
}

void TSelectionCommand::FreeSnapshots() {
  if (TTrackerWorld* world = SelectionWorld()) world->RefreshSelectionDisplay();
  TSnapshotCommand::FreeSnapshots();
}

void TMenuAttributeCommand::IMenuAttributeCommand(int16_t command, TTrackerView* view, TObjectList* selection) {
  ISelectionCommand(command, view, selection);
}

void TMenuAttributeCommand::DoChange() {
  // on is 1 when the item is not yet checked, so the command toggles: a checked item turns the
  // attribute off for every selected object.
  const int16_t on = GetItemMark(fCommandNumber) != kCheckMark;
  if (TTrackerWorld* world = SelectionWorld())
    EachSelected([&](TLink* object) { world->ApplyMenuAttribute(object, fCommandNumber, on); });
  TSelectionCommand::DoChange();
}

void TSelectionValueCommand::ISelectionValueCommand(int16_t command, TTrackerView* view, TObjectList* selection,
                                                    int16_t flag, uint32_t attribute) {
  ISelectionCommand(command, view, selection);
  fFlag = flag;
  fAttribute = attribute;
}

void TSelectionValueCommand::DoChange() {
  // Without a world the attribute is not applied, but the base change still runs.
  if (TTrackerWorld* world = SelectionWorld()) {
    const int32_t value = GetValue();
    EachSelected([&](TLink* object) { world->ApplyAttribute(object, fAttribute, value); });
  }
  TSelectionCommand::DoChange();
}

void TTextSizeCommand::ITextSizeCommand(int16_t command, TTrackerView* view, TObjectList* selection) {
  ISelectionValueCommand(command, view, selection, 0, kTextSizeAttribute);
}

int32_t TTextSizeCommand::GetValue() {
  // 1600 gives 66; any other number gives itself less 1600, so 1612 gives 12 and 1699 gives 99.
  return fCommandNumber == kFirstCommand ? kFirstCommandSize : fCommandNumber - kFirstCommand;
}
