/*
 * Runs a property dialog as a command. Setup makes the template dialog and hands it the objects to
 * edit; DoIt snapshots those objects, poses the dialog, and restores them when it is cancelled.
 */
#include "TDialogCommand.h"

#include <memory>

#include "TObjectList.h"
#include "TTemplateDialog.h"
#include "TemplateWindowFactory.h"
#include "ZNException.h"

TDialogCommand::~TDialogCommand() { delete fDialog; }

void TDialogCommand::IDialogCommand(int16_t number, TDialogDocument* document, TObject* target,
                                    TObjectList* selection) {
  // Cleared first so the destructor finds null if anything below fails.
  fDialog = nullptr;
  ICommand(number, document != nullptr ? document->CommandDocument() : nullptr, nullptr, nullptr);
  fCanUndo = 1;
  fTarget = target;
  fSnapshotObjects = selection;
  TMacDialog* dialog = MakeTemplateWindowObject(number, document);
  // A window object that is not a template dialog is deleted before the failure, so nothing leaks.
  if (!IsMemberOfClass(dialog, TTemplateDialog::kClassId)) {
    delete dialog;
    Failure(-108, 0);
  }
  fDialog = static_cast<TTemplateDialog*>(dialog);
  if (selection != nullptr) fDialog->SetEditedObjects(selection, document, target, 1);
}

void TDialogCommand::DoIt() {
  FailNIL(fDialog);
  TDialogSnapshots* snapshots = GetDialogSnapshots();
  FailNIL(snapshots);
  // The snapshot is owned here and freed on every exit, including the failures below.
  std::unique_ptr<TDialogSnapshot> snapshot(snapshots->MakeSnapshot(fDocument));
  FailNIL(snapshot.get());
  // A dialog whose changes could not be put back is not opened.
  if (!snapshot->TakeBefore(fTarget, fSnapshotObjects)) Failure(-108, 0);
  const int32_t result = fDialog->PoseModally();
  const bool cancelled = result == fDialog->CancelResult();
  // The dialog is freed after posing, whether or not it was cancelled.
  delete fDialog;
  fDialog = nullptr;
  if (cancelled) {
    snapshot->RestoreBefore();
    Failure(0, 0);
  }
  fCanUndo = 0;
  fCausesChange = 0;
}

TSelectionDialogCommand::~TSelectionDialogCommand() {
  delete fDialog;
  // Cleared so the base destructor's delete finds null.
  fDialog = nullptr;
  if (fObjects != nullptr) {
    fObjects->DeleteAll();
    delete fObjects;
  }
}

void TSelectionDialogCommand::ISelectionDialogCommand(int16_t number, TDialogDocument* document, TObject* owner,
                                                      TObject* object) {
  fObjects = NewEmptyObjectList();
  fObjects->InsertLast(object);
  try {
    IDialogCommand(number, document, owner, nullptr);
    // Set after IDialogCommand, which received no selection, so the snapshot covers the one-object
    // list.
    fSnapshotObjects = fObjects;
    fDialog->SetEditedObjects(fObjects, document, owner, 1);
  } catch (ZNException*) {
    // On failure the list is freed and the exception is passed on; the destructor then finds null.
    fObjects->DeleteAll();
    delete fObjects;
    fObjects = nullptr;
    throw;
  }
}
