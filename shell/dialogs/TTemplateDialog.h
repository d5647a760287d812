// The property dialog: made from a window-template number, it edits the
// properties of a list of objects (normally the selection of a document's
// world). It shows the item groups that apply to the classes of the edited
// objects (the "l)(a" table of its number), loads the items' values from the
// objects, turns each changed item into a property command (performed at once
// while a dialog runs modally, else queued), and keeps itself up to date
// through its update command, which runs after the ordinary commands while
// the window is visible.
//
// Item group n is the set of items made from "fltr" resource n; items attached
// to template controls belong to no group.
#pragma once

#include <type_traits>

#include "DialogModel.h"
#include "TMacDialog.h"
#include "TViewCommand.h"

class TMenuPopupItem;
class TNumberField;
class TTemplateDialog;

class TDialogUpdateCommand : public TViewCommand {
  ZN_CLASS_ID(TViewCommand, 430)

public:
  static constexpr int16_t kCommandNumber = 7000, kPriority = 128;
  explicit TDialogUpdateCommand(TTemplateDialog* dialog);
  ~TDialogUpdateCommand() override;
  void Request(int16_t full);
  void DropOrRequest(int16_t flag);
  void RequestContents() { fRefreshContents = 1; }
  int16_t IsReady() override;
  // Runs the pending update (the view command drops its failures and keeps it queued).
  void Action() override;
  void ForgetDialog() { fDialog = nullptr; }

  TTemplateDialog* fDialog;
  int16_t fUpdatePending = 0;
  int16_t fFull = 0;
  int16_t fRefreshContents = 0;
  int16_t fBusy = 0;
};

class TTemplateDialog : public TMacDialog {
  ZN_CLASS_ID(TMacDialog, 424)

public:
  using ObjectFunction = void (*)(TPropertyObject* object, void* data);
  using ObjectTest = bool (*)(TPropertyObject* object, void* data);

  ~TTemplateDialog() override;
  void IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) override;

  void SetActive(int16_t active) override;
  int16_t DoItemHit(TDialogItem* item) override;
  void LoadItemValues() override;
  void RequestUpdate(int16_t flag) override;
  void ReportItemError(TDialogItem* item, int16_t error) override;
  void DismissIfBlank() override;
  void Reopen() override;
  int32_t PoseModally() override;

  void RefreshItems() override;
  virtual void SetEditedObjects(TObjectList* objects, TDialogDocument* document, TObject* world, int16_t show);
  virtual void ScheduleUpdate(int16_t full);
  virtual void Update(int16_t full);
  virtual void ReleaseTarget();
  virtual int16_t CommitItem(TDialogItem* item, int16_t ask);
  virtual int16_t IsPropertyCode(uint32_t code);
  virtual void EachEditedObjectThen(ObjectTest test, ObjectFunction action, int16_t filtered, void* testData,
                                    void* actionData);
  virtual void LoadItemValue(TDialogItem* item, bool redraw);
  virtual TDialogItem* FirstItemOfGroup(int16_t n);
  virtual void RemoveGroup(TDialogItem* item);
  virtual int16_t ShowGroup(int16_t n, int16_t show);
  virtual void ShowDefaultGroup(int16_t) {}
  virtual void ShowForSelection(int16_t show);
  virtual void EachEditedObject(ObjectFunction function, int16_t filtered, void* data);
  virtual void SetUnitHandler(TObject* handler);
  virtual void ScheduleValueUpdate() { ScheduleUpdate(0); }
  virtual void PostPropertyCommand(TCommand* command, int16_t filtered, int16_t useTestCode,
                                   uint32_t testCode);
  virtual int16_t CommitCurrentItem(int16_t ask) { return CommitItem(fCurrentItem, ask); }
  virtual int16_t CommitsOnSelectionChange() { return 1; }

  void RequestContentsRefresh();
  void RefreshContents();
  // Visits the edited objects (of the class filter when `filtered`).
  template <class F>
  void EachEditedObjectDo(int16_t filtered, F&& f) {
    EachEditedObject([](TPropertyObject* o, void* d) { (*static_cast<F*>(d))(o); }, filtered, &f);
  }
  TObjectList* EditedObjects() const { return fEditedObjects; }
  TDialogUpdateCommand* UpdateCommand() const { return fUpdateCommand; }
  void ForgetUpdateCommand() { fUpdateCommand = nullptr; }

  TObject* fWorld = nullptr;
  int16_t fNumber = 0;
  int16_t fFirstLoad = 1;
  TObjectList* fEditedObjects = nullptr;
  int32_t fClassFilter = 0;
  int16_t fRestrictToEnabled = 1;
  int16_t fCommitting = 0;
  TObject* fUnitHandler = nullptr;
  int16_t fActive = 0;

protected:
  bool IsMemberOfFilter(const TPropertyObject* object) const;
  // Visits the edited objects an item loads from: of the item's filter, and of its test code when it has one.
  template <class F>
  void EachLoadedObject(TDialogItem* item, int16_t filtered, F&& f);
  // The linked code of a text field item (its kinds' test of the objects); 1 when it has one.
  static int16_t LinkedTestCode(TDialogItem* item, uint32_t* testCode);
  void ShareUnitHandler(TNumberField* field);
  // The selection pop-up's choice: the world selects the draw link of the chosen entry.
  void SelectChosenObject(TMenuPopupItem* selection);
  virtual bool FiltersObjects(int16_t filtered) const;

private:
  TDialogUpdateCommand* fUpdateCommand = nullptr;
  void ApplyItem(TDialogItem* item, int16_t* changed);
  // Shows the groups of the table's entry that fits the edited objects best and sets the class filter;
  // false when no entry fits (or the table is bad), leaving the groups as they are.
  bool GroupsForSelection(const uint8_t* table, int32_t size);
};

template <class F>
void TTemplateDialog::EachLoadedObject(TDialogItem* item, int16_t filtered, F&& f) {
  uint32_t testCode = kDismissNone;
  if (!LinkedTestCode(item, &testCode)) return EachEditedObjectDo(filtered, [&f](TPropertyObject* o) { f(o); });
  EachEditedObjectThen([](TPropertyObject* o, void* code) { return o->AcceptsTestCode(*static_cast<uint32_t*>(code)); },
                       [](TPropertyObject* o, void* action) { (*static_cast<std::remove_reference_t<F>*>(action))(o); }, filtered, &testCode,
                       &f);
}

// The error question of an asking commit: string 1502 of alert list 1100.
inline constexpr int16_t kFormulaErrorQuestion = 1502;
