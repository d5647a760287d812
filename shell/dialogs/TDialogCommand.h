// The command that opens the property dialog of its own command number
// modally. Before the dialog runs it writes a snapshot of what the dialog may
// change, so that cancelling puts every change back; a confirmed dialog
// command is not kept for Undo (its changes stay as the property commands the
// dialog performed). TSelectionDialogCommand does the same for one object.
#pragma once

#include "DialogModel.h"
#include "TCommand.h"
#include "TMacDialog.h"

class TTemplateDialog;

class TDialogCommand : public TCommand {
  ZN_CLASS_ID(TCommand, 552)

public:
  TDialogCommand() = default;
  ~TDialogCommand() override;
  // The dialog of the number for the document; the selection, when given, becomes its edited objects.
  void IDialogCommand(int16_t number, TDialogDocument* document, TObject* target, TObjectList* selection);
  void DoIt() override;
  TTemplateDialog* Dialog() const { return fDialog; }

protected:
  TTemplateDialog* fDialog = nullptr;
  TObjectList* fSnapshotObjects = nullptr;
  TObject* fTarget = nullptr;
};

class TSelectionDialogCommand : public TDialogCommand {
  ZN_CLASS_ID(TDialogCommand, 553)

public:
  ~TSelectionDialogCommand() override;
  void ISelectionDialogCommand(int16_t number, TDialogDocument* document, TObject* owner, TObject* object);

private:
  TObjectList* fObjects = nullptr;
};
