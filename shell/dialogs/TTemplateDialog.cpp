/*
 * Runs property dialogs built from templates. A dialog shows values merged from a list of edited
 * objects and turns each item change into a property command for those objects. An update command
 * posted once per dialog calls Update and RefreshContents when its flags are set and the window is
 * visible, so requests made while editing coalesce. When showing the selection, a group table
 * resource decides which numbered item groups exist and sets the class filter that limits later
 * loads and commands. LoadItemValue and ApplyItem switch on the same property-kind numbers.
 */
#include "TTemplateDialog.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "ClassHierarchy.h"
#include "ClassRegistry.h"
#include "DialogFlags.h"
#include "ErrorAlert.h"
#include "GetResource.h"
#include "LittleEndian.h"
#include "SimpleDialogItems.h"
#include "TColorPopupItem.h"
#include "TFieldUnitHandler.h"
#include "TGridItem.h"
#include "TMacControl.h"
#include "TNumberField.h"
#include "TObjectList.h"
#include "TTextFieldItem.h"
#include "ZNException.h"

namespace {

constexpr uint32_t kGroupTableType = FourCC("l)(a");
constexpr uint32_t kSelectionCode = FourCC("sel_");
// A table is a 4-byte header (empty-group number, then entry count) followed by 8-byte entries:
// class code, group number and subclass flag.
constexpr int32_t kGroupTableHeader = 4, kGroupEntrySize = 8;
constexpr int16_t kUpdateIdle = 30;

struct GroupEntry {
  uint32_t classCode;
  int16_t group;
  int16_t subclasses;
};

// Table numbers are read little-endian.
int16_t ReadShortLE(const uint8_t* p) { return static_cast<int16_t>(ReadLE16(p)); }

// The entries of an "l)(a" table; false when the count does not fit the resource.
bool ReadGroupTable(const uint8_t* table, int32_t size, int16_t* emptyGroup, std::vector<GroupEntry>* entries) {
  if (size < kGroupTableHeader) return false;
  const int16_t count = ReadShortLE(table + 2);
  // A negative count, or one whose entries would run past size, rejects the table before any
  // output is written: a size of 20 holds at most 2 entries.
  if (count < 0 || size < kGroupTableHeader + kGroupEntrySize * count) return false;
  *emptyGroup = ReadShortLE(table);
  for (int16_t i = 0; i < count; ++i) {
    const uint8_t* e = table + kGroupTableHeader + kGroupEntrySize * i;
    GroupEntry entry{};
    // The class code is copied in memory order, without the little-endian conversion used for the
    // numbers.
    std::memcpy(&entry.classCode, e, 4);
    entry.group = ReadShortLE(e + 4);
    entry.subclasses = ReadShortLE(e + 6);
    entries->push_back(entry);
  }
  return true;
}

TEventHandler* ApplicationPart() {
  TApplicationContext* application = GetApplicationContext();
  return application != nullptr ? application->GetHandlerPart() : nullptr;
}

// The three-state merge of bool and choice properties: 3 until an object answers, 2 when they differ.
void MergeThreeState(int16_t* state, int16_t value) {
  // For the values 1, 1, 0 the state goes 3, 1, 1, 2.
  if (*state == 3) *state = value;
  else if (*state != value) *state = 2;
}

}  // namespace

TDialogUpdateCommand::TDialogUpdateCommand(TTemplateDialog* dialog) : fDialog(dialog) {
  IViewCommand(kCommandNumber);
  fQueuePriority = kPriority;
}

TDialogUpdateCommand::~TDialogUpdateCommand() {
  if (fDialog != nullptr) fDialog->ForgetUpdateCommand();
}

void TDialogUpdateCommand::Request(int16_t full) {
  fUpdatePending = 1;
  // Full requests stick: a later partial request cannot clear fFull until Action runs.
  fFull = static_cast<int16_t>(fFull || full);
  if (full) fRefreshContents = 1;
}

void TDialogUpdateCommand::DropOrRequest(int16_t flag) {
  // Unlike Request, this replaces both flags. Flag 0 asks for a full update with a contents
  // refresh, while any other flag cancels a pending update but leaves a requested refresh.
  fUpdatePending = fFull = static_cast<int16_t>(flag == 0);
  if (fFull) fRefreshContents = 1;
}

int16_t TDialogUpdateCommand::IsReady() {
  // While Action runs, fBusy blocks reentry and fReady forces a run. Otherwise the command needs
  // pending work and a visible dialog window.
  if (fBusy) return 0;
  if (fReady) return 1;
  if (!fUpdatePending && !fRefreshContents) return 0;
  platform::HWND window = fDialog != nullptr ? fDialog->GetWindowHandle() : nullptr;
  return window != nullptr && platform::IsWindowVisible(window) ? 1 : 0;
}

void TDialogUpdateCommand::Action() {
  fBusy = 1;
  try {
    if (fUpdatePending && fDialog != nullptr) {
      const int16_t full = fFull;
      // The flags are cleared before Update, so requests made during the update are kept for the
      // next run.
      fUpdatePending = fFull = 0;
      fDialog->Update(full);
    }
    if (fRefreshContents && fDialog != nullptr) {
      fRefreshContents = 0;
      fDialog->RefreshContents();
    }
  } catch (ZNException*) {
    fReady = 0;
    fBusy = 0;
    throw;
  }
  fReady = 0;
  fBusy = 0;
}

TTemplateDialog::~TTemplateDialog() {
  // The command forgets the dialog before it is deleted, so its destructor does not call
  // ForgetUpdateCommand on this dialog.
  if (TDialogUpdateCommand* command = fUpdateCommand) {
    fUpdateCommand = nullptr;
    command->ForgetDialog();
    delete command;
  }
}

void TTemplateDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  fWorld = nullptr;
  fEditedObjects = nullptr;
  fClassFilter = 0;
  fCommitting = 0;
  fActive = 0;
  fRestrictToEnabled = 1;
  TMacDialog::IMacDialog(document, flag, record);
  fIdleFreq = kUpdateIdle;
  fFirstLoad = 1;
  fNumber = record.templateNumber;
  // The update command is posted here once; ScheduleUpdate and the other request methods only set
  // its flags.
  fUpdateCommand = new TDialogUpdateCommand(this);
  PostCommand(fUpdateCommand);
}

void TTemplateDialog::SetActive(int16_t active) {
  fActive = active;
  // Deactivating the dialog commits the current item.
  if (active == 0) CommitCurrentItem(0);
}

void TTemplateDialog::RequestUpdate(int16_t flag) {
  if (fUpdateCommand != nullptr) fUpdateCommand->DropOrRequest(flag);
}

void TTemplateDialog::ScheduleUpdate(int16_t full) {
  if (fUpdateCommand != nullptr) fUpdateCommand->Request(full);
}

void TTemplateDialog::RequestContentsRefresh() {
  if (fUpdateCommand != nullptr) fUpdateCommand->RequestContents();
}

void TTemplateDialog::Update(int16_t full) {
  if (full) ShowForSelection(1);
  else LoadItemValues();
}

void TTemplateDialog::ReleaseTarget() {
  fCurrentItem = nullptr;
  // The application part becomes the target in place of the dialog's current item.
  if (TApplicationContext* application = GetApplicationContext()) application->SetTarget(ApplicationPart());
}

void TTemplateDialog::RefreshItems() { fFirstLoad = 0; }

void TTemplateDialog::SetEditedObjects(TObjectList* objects, TDialogDocument* document, TObject* world,
                                       int16_t show) {
  // Showing the list that is already shown does nothing; hiding always clears the list.
  if (show && objects == fEditedObjects) return;
  SetNextHandler(ApplicationPart());
  if (show) {
    fEditedObjects = objects;
    fWorld = world;
    SetDocument(document);
  } else {
    fEditedObjects = nullptr;
    fWorld = nullptr;
    SetUnitHandler(nullptr);
    // A failure while dropping the document is swallowed so that the update below is still
    // scheduled.
    ErrorOfFailure([&] { SetDocument(nullptr); });
  }
  ScheduleUpdate(1);
}

void TTemplateDialog::SetUnitHandler(TObject* handler) {
  fUnitHandler = handler;
  if (fRealWindow == nullptr) return;
  auto* units = dynamic_cast<TFieldUnitHandler*>(handler);
  // Only grid items take the unit handler here; number fields pick it up as they load, through
  // ShareUnitHandler.
  fRealWindow->EachItemDo([units](TDialogItem* item) {
    if (IsMemberOfClass(item, TGridItem::kClassId)) static_cast<TGridItem*>(item)->SetUnits(units);
  });
}

bool TTemplateDialog::FiltersObjects(int16_t filtered) const { return filtered != 0; }

bool TTemplateDialog::IsMemberOfFilter(const TPropertyObject* object) const {
  // fClassFilter is 0 when no group entry chose a class.
  return object->IsMemberClass(static_cast<int16_t>(fClassFilter));
}

void TTemplateDialog::EachEditedObject(ObjectFunction function, int16_t filtered, void* data) {
  if (fEditedObjects == nullptr) return;
  const bool filter = FiltersObjects(filtered);
  fEditedObjects->EachDo([&](TObject* o) {
    auto* object = static_cast<TPropertyObject*>(o);
    if (!filter || IsMemberOfFilter(object)) function(object, data);
  });
}

void TTemplateDialog::EachEditedObjectThen(ObjectTest test, ObjectFunction action, int16_t filtered,
                                           void* testData, void* actionData) {
  if (fEditedObjects == nullptr) return;
  fEditedObjects->EachDo([&](TObject* o) {
    auto* object = static_cast<TPropertyObject*>(o);
    // This variant filters with DescendsFrom instead of IsMemberOfFilter.
    if (FiltersObjects(filtered) && !object->DescendsFrom(static_cast<int16_t>(fClassFilter))) return;
    if (test(object, testData)) action(object, actionData);
  });
}

int16_t TTemplateDialog::IsPropertyCode(uint32_t code) {
  // Codes equal to the cancel result or the template number are not treated as properties.
  return code != static_cast<uint32_t>(fCancelResult) && code != static_cast<uint32_t>(fTemplateNumber);
}

TDialogItem* TTemplateDialog::FirstItemOfGroup(int16_t n) {
  if (n == 0 || fRealWindow == nullptr) return nullptr;
  // Group members are the unattached items with the group's dialog number, and LastItemThatDo
  // picks the last of them.
  return fRealWindow->LastItemThatDo([n](TDialogItem* i) { return !i->fAttached && i->fDialogNumber == n; });
}

void TTemplateDialog::RemoveGroup(TDialogItem* item) {
  const int16_t n = item->fDialogNumber;
  fRealWindow->EachItemDo([n](TDialogItem* i) {
    // Members are hidden first, then removed and deleted one at a time until none is found.
    if (!i->fAttached && i->fDialogNumber == n) i->Show(0);
  });
  while (TDialogItem* member = FirstItemOfGroup(n)) {
    fRealWindow->RemoveItem(member);
    delete member;
  }
}

int16_t TTemplateDialog::ShowGroup(int16_t n, int16_t show) {
  if (n == 0 || fRealWindow == nullptr) return 0;
  TDialogItem* first = FirstItemOfGroup(n);
  // Hiding a group that was never built does nothing, and hiding a built group removes its items
  // rather than just hiding them.
  if (first == nullptr && !show) return 0;
  if (first != nullptr && !show) {
    RemoveGroup(first);
    return 0;
  }
  // A group is built on its first show. Every member, new or old, is then marked so that the sweep
  // in GroupsForSelection keeps it.
  if (first == nullptr) fRealWindow->BuildItems(n);
  fRealWindow->EachItemDo([n](TDialogItem* i) {
    if (!i->fAttached && i->fDialogNumber == n) i->fTemplateMark = 1;
  });
  return 1;
}

bool TTemplateDialog::GroupsForSelection(const uint8_t* table, int32_t size) {
  int16_t emptyGroup = 0;
  std::vector<GroupEntry> entries;
  const bool valid = ReadGroupTable(table, size, &emptyGroup, &entries);
  if (!valid || fEditedObjects == nullptr || fEditedObjects->GetSize() == 0) {
    if (valid && emptyGroup != 0) ShowDefaultGroup(emptyGroup);
    return false;
  }
  const auto count = static_cast<int32_t>(entries.size());
  // best is the 1-based index of the earliest table entry that any edited object matches; count +
  // 1 means no match yet.
  int32_t best = count + 1, matched = 0;
  // Objects are tried in list order, each only against entries before the current best. With
  // entries A, B, C, object 1 matching only C and object 2 matching B, best becomes 3 and then 2,
  // with matched 2.
  for (int32_t o = 1; o <= fEditedObjects->GetSize() && best > 1; ++o) {
    auto* object = static_cast<TPropertyObject*>(fEditedObjects->At(o));
    for (int32_t j = 1; j < best; ++j) {
      if (!object->IsKindOfCode(entries[j - 1].classCode)) continue;
      best = j;
      matched = o;
      break;
    }
  }
  if (best > count) {
    ShowDefaultGroup(emptyGroup);
    return false;
  }
  fRealWindow->EachItemDo([](TDialogItem* i) { i->fTemplateMark = 0; });
  // Groups of the earlier, unmatched entries are removed before the chosen group is shown.
  for (int32_t j = 1; j < best; ++j) ShowGroup(entries[j - 1].group, 0);
  ShowGroup(entries[best - 1].group, 1);
  int16_t filter = ClassIdOfFourCC(entries[best - 1].classCode);
  // common starts at the matched object's class and narrows to the common ancestor of each later
  // object that descends from the entry's class.
  int16_t common = static_cast<TPropertyObject*>(fEditedObjects->At(matched))->GetClassId();
  for (int32_t o = matched + 1; o <= fEditedObjects->GetSize(); ++o) {
    const int16_t id = static_cast<TPropertyObject*>(fEditedObjects->At(o))->GetClassId();
    if (ClassDescendsFrom(id, filter)) common = CommonAncestorClass(common, id);
  }
  // The filter becomes whichever of the entry class and the common class MoreSpecificClass
  // returns.
  filter = MoreSpecificClass(filter, common);
  fClassFilter = filter;
  for (int32_t j = best + 1; j <= count; ++j) {
    const GroupEntry& entry = entries[j - 1];
    const int16_t id = ClassIdOfFourCC(entry.classCode);
    // A later entry adds its group when its class equals the filter, or when it allows subclasses
    // and the filter descends from its class.
    if (id != filter && !(entry.subclasses == 1 && ClassDescendsFrom(filter, id))) continue;
    ShowGroup(entry.group, 1);
  }
  // This sweeps grouped items that no ShowGroup call marked in this round; items with group number
  // 0 stay.
  while (TDialogItem* unmarked = fRealWindow->FirstItemThatDo(
             [](TDialogItem* i) { return !i->fAttached && i->fTemplateMark == 0 && i->fDialogNumber != 0; }))
    RemoveGroup(unmarked);
  fRealWindow->CreatePendingControls();
  return true;
}

void TTemplateDialog::ShowForSelection(int16_t show) {
  if (fRealWindow == nullptr) return;
  if (show) {
    Handle table = GetResource(kGroupTableType, fNumber);
    const int16_t error = ErrorOfFailure([&] {
      const bool grouped =
          table != nullptr && GroupsForSelection(reinterpret_cast<const uint8_t*>(*table), GetHandleSize(table));
      // No entry chose the groups: the items load from every edited object.
      if (!grouped) fClassFilter = 0;
    });
    // The resource is released whether or not grouping failed; only then is the failure raised,
    // with the window hidden.
    if (table != nullptr) ReleaseResource(table);
    if (error != 0) {
      fRealWindow->ShowWindow(platform::SW_HIDE);
      Failure(error, 0);
    }
  }
  LoadItemValues();
  fRealWindow->EachItemDo([](TDialogItem* i) {
    // Items hidden by a link stay hidden.
    if (!i->fAttached && i->fShown != 1 && i->fHiddenByLink == 0) i->Show(1);
  });
}

void TTemplateDialog::LoadItemValues() {
  if (fEditedObjects == nullptr || fRealWindow == nullptr) return;
  // The first load passes redraw false, and RefreshItems clears fFirstLoad so that later loads
  // redraw.
  const bool redraw = fFirstLoad == 0;
  const int16_t error = ErrorOfFailure([&] { fRealWindow->EachItemDo([&](TDialogItem* i) { LoadItemValue(i, redraw); }); });
  // A failed load hides the window and does not raise the error.
  if (error != 0 && fRealWindow != nullptr && fRealWindow->GetSafeHwnd() != nullptr)
    fRealWindow->ShowWindow(platform::SW_HIDE);
}

void TTemplateDialog::LoadItemValue(TDialogItem* item, bool redraw) {
  if (item == nullptr) return;
  if (IsMemberOfClass(item, TGridItem::kClassId)) {
    // Grid items take the whole list and the class filter and load themselves.
    static_cast<TGridItem*>(item)->SetTarget(fEditedObjects, this, static_cast<int16_t>(fClassFilter), redraw);
    return;
  }
  const uint32_t code = item->fIdentifier;
  const int16_t selector = item->fSelector;
  int16_t editable = 0;
  switch (item->fPropertyKind) {
    case 1001:
    case 1002: {
      const bool isBool = item->fPropertyKind == 1001;
      // Only check boxes use the selector as a filter; other bool and choice items read every
      // edited object.
      const int16_t filter = IsMemberOfClass(item, TCheckBoxItem::kClassId) ? selector : static_cast<int16_t>(0);
      int16_t state = 3;
      EachEditedObjectDo(filter, [&](TPropertyObject* object) {
        int16_t value = 0, objectEditable = 1;
        const bool has = isBool ? object->GetBoolProperty(code, &value, &objectEditable)
                                : object->GetChoiceProperty(code, &value, &objectEditable);
        if (!has) return;
        // The item is editable when at least one answering object allows editing.
        if (objectEditable) editable = 1;
        MergeThreeState(&state, value);
      });
      // If no object has the property, the state stays 3 and the item gets 0 and stays uneditable.
      item->SetState(state == 3 ? 0 : state, editable, redraw);
      break;
    }
    case 1003: {
      auto* field = static_cast<TTextFieldItem*>(item);
      field->Clear();
      EachEditedObjectDo(selector, [&](TPropertyObject* object) {
        Str255 text;
        int16_t objectEditable = 1;
        if (!object->GetStringProperty(code, text, &objectEditable)) return;
        if (objectEditable) editable = 1;
        field->MergeText(text);
      });
      field->ShowState(editable, redraw);
      break;
    }
    case 1004: {
      auto* field = static_cast<TIntegerFieldItem*>(item);
      field->Clear();
      EachEditedObjectDo(selector, [&](TPropertyObject* object) {
        int16_t value = 0, objectEditable = 1;
        if (!object->GetShortProperty(code, &value, &objectEditable)) return;
        if (objectEditable) editable = 1;
        field->SetInteger(value);
      });
      field->ShowState(editable, redraw);
      break;
    }
    case 1005: {
      auto* field = dynamic_cast<TNumberField*>(item);
      if (field == nullptr) return;
      ShareUnitHandler(field);
      field->Clear();
      EachLoadedObject(item, selector, [&](TPropertyObject* object) {
        TFormulaValue* value = nullptr;
        double low = -DBL_MAX, high = DBL_MAX;
        uint32_t dimension = kUnknownDimension;
        int16_t objectEditable = 1;
        // An object that answers without a value object is skipped like one without the property.
        if (!object->GetNumberProperty(code, &value, &low, &high, &dimension, &objectEditable) || value == nullptr) return;
        if (objectEditable) editable = 1;
        field->MergeValue(*value, low, high, dimension);
      });
      field->ShowState(editable, redraw);
      break;
    }
    case 1006: {
      auto* field = dynamic_cast<TPlainNumberField*>(item);
      if (field == nullptr) return;
      ShareUnitHandler(field);
      field->Clear();
      EachLoadedObject(item, selector, [&](TPropertyObject* object) {
        double value = 0, low = -DBL_MAX, high = DBL_MAX;
        uint32_t dimension = kUnknownDimension;
        int16_t objectEditable = 1;
        if (!object->GetComputedProperty(code, &value, &low, &high, &dimension, &objectEditable)) return;
        if (objectEditable) editable = 1;
        field->MergeNumber(value, low, high, dimension);
      });
      field->ShowState(editable, redraw);
      break;
    }
    case 1010:
    case 1011:
    case 1012:
    case 1015: {
      auto* popup = dynamic_cast<TMenuPopupItem*>(item);
      if (popup == nullptr) return;
      popup->ClearMarks();
      const int16_t kind = item->fPropertyKind;
      // Kind 1010 reads nothing from the objects and finishes with editable 0.
      if (kind != 1010) {
        EachLoadedObject(item, selector, [&](TPropertyObject* object) {
          int16_t objectEditable = 1;
          if (kind == 1015) {
            object->FillPopupProperty(code, popup, &objectEditable);
          } else if (kind == 1011) {
            int16_t value = 0;
            if (!object->GetPopupProperty(code, &value, &objectEditable)) return;
            popup->NoteValue(value);
          } else {
            RGBColor colour;
            auto* colours = dynamic_cast<TColorPopupItem*>(popup);
            if (colours == nullptr || !object->GetColorProperty(code, &colour, &objectEditable)) return;
            colours->NoteColour(colour);
          }
          if (objectEditable) editable = 1;
        });
      }
      // Kind 1015 popups always finish with redraw on.
      popup->FinishLoad(editable, kind == 1015 || redraw);
      break;
    }
    case 3:
    case 1013: {
      if (!IsPropertyCode(code)) return;
      bool has = false;
      // The item is enabled when any filtered object has the command property; otherwise it is
      // also shown inactive.
      EachEditedObjectDo(selector, [&](TPropertyObject* object) { has = has || object->HasCommandProperty(code); });
      item->SetEnabled(has ? 1 : 0, 0);
      item->SetInactive(has ? 0 : 1, redraw);
      break;
    }
    default: break;
  }
}

int16_t TTemplateDialog::DoItemHit(TDialogItem* item) {
  // Absent or disabled items change nothing. Failures in ApplyItem are swallowed, and changed
  // keeps whatever was set before the failure.
  if (item == nullptr || !item->IsEnabled()) return 0;
  int16_t changed = 0;
  ErrorOfFailure([&] { ApplyItem(item, &changed); });
  return changed;
}

void TTemplateDialog::ApplyItem(TDialogItem* item, int16_t* changed) {
  if (!IsMemberOfClass(item, TDialogItem::kClassId)) return;
  // The selection popup selects an object instead of posting a property command.
  if (item->fIdentifier == kSelectionCode) {
    if (auto* selection = dynamic_cast<TMenuPopupItem*>(item)) SelectChosenObject(selection);
    return;
  }
  const uint32_t code = item->fIdentifier;
  TPropertyValue value;
  int16_t filter = item->fSelector;
  bool on = false;
  switch (item->fPropertyKind) {
    case 1001:
      if (!item->HasChanged(&on)) return;
      value.on = on;
      // Bool items other than check boxes apply to all edited objects rather than to the
      // selector's class.
      if (!IsMemberOfClass(item, TCheckBoxItem::kClassId)) filter = 0;
      break;
    case 1002:
      // A choice item acts only when it became on, and it applies unfiltered.
      if (!item->HasChanged(&on) || !on) return;
      filter = 0;
      break;
    case 1003:
      if (static_cast<TTextFieldItem*>(item)->GetChangedText(value.text) != 1) return;
      break;
    case 1004:
      if (static_cast<TIntegerFieldItem*>(item)->GetChangedInteger(&value.number) != 1) return;
      // Integers are clamped to ±32767, so 40000 becomes 32767.
      value.number = std::clamp<int32_t>(value.number, -32767, 32767);
      break;
    case 1005: {
      auto* field = dynamic_cast<TNumberField*>(item);
      if (field == nullptr || !field->GetChangedValue(&value.formula)) return;
      break;
    }
    case 1006: {
      auto* field = dynamic_cast<TPlainNumberField*>(item);
      if (field == nullptr || !field->GetChangedNumber(&value.real)) return;
      break;
    }
    case 1010:
    case 1011:
    case 1015: {
      auto* popup = dynamic_cast<TMenuPopupItem*>(item);
      int16_t chosen = 0;
      if (popup == nullptr) return;
      if (item->fPropertyKind == 1010 ? !popup->GetCommand(&chosen)
          : item->fPropertyKind == 1011 ? !popup->GetValue(&chosen)
                                        : !popup->GetChoice(&chosen))
        return;
      value.number = chosen;
      // A 1015 popup also records its choice, item and window in the shared popup choice.
      if (item->fPropertyKind == 1015) SharedPopupChoice() = TPopupChoice{item, fRealWindow, chosen};
      break;
    }
    case 1012: {
      auto* colours = dynamic_cast<TColorPopupItem*>(item);
      if (colours == nullptr || !colours->GetColour(&value.colour)) return;
      break;
    }
    case 3:
    case 1013:
      if (!IsPropertyCode(code)) return;
      filter = 0;
      break;
    default: return;
  }
  TPropertyCommands* commands = GetPropertyCommands();
  FailNIL(commands);
  // modeless is 1 only for an existing window that is not modal.
  const int16_t modeless = fRealWindow != nullptr && !fRealWindow->IsModal() ? 1 : 0;
  TCommand* command =
      commands->MakePropertyCommand(item->fPropertyKind, fNumber, fRealWindow, modeless, code, value);
  FailNIL(command);
  *changed = 1;
  uint32_t testCode = kDismissNone;
  // Text fields with a linked code restrict the command to the objects that accept that code.
  const int16_t useTestCode = LinkedTestCode(item, &testCode);
  PostPropertyCommand(command, filter, useTestCode, testCode);
}

int16_t TTemplateDialog::LinkedTestCode(TDialogItem* item, uint32_t* testCode) {
  if (!IsMemberOfClass(item, TTextFieldItem::kClassId)) return 0;
  return static_cast<TTextFieldItem*>(item)->GetLinkedCode(testCode);
}

void TTemplateDialog::ShareUnitHandler(TNumberField* field) {
  auto* units = dynamic_cast<TFieldUnitHandler*>(fUnitHandler);
  if (field->GetUnitHandler() != units) field->SetUnitHandler(units);
}

void TTemplateDialog::PostPropertyCommand(TCommand* command, int16_t filtered, int16_t useTestCode,
                                          uint32_t testCode) {
  // After the dialog was dismissed with the cancel result, the command is discarded.
  if (fDismissed && fDismissingCode == static_cast<uint32_t>(fCancelResult)) {
    delete command;
    return;
  }
  TPropertyCommands* commands = GetPropertyCommands();
  auto add = [commands, command](TPropertyObject* object) { commands->AddObject(command, object); };
  if (useTestCode) {
    EachEditedObjectThen([](TPropertyObject* o, void* code) { return o->AcceptsTestCode(*static_cast<uint32_t*>(code)); },
                         [](TPropertyObject* o, void* action) { (*static_cast<decltype(add)*>(action))(o); },
                         filtered, &testCode, &add);
  } else {
    EachEditedObjectDo(filtered, [&add](TPropertyObject* object) { add(object); });
  }
  // The update is scheduled before the command is handed on, so the dialog reloads the changed
  // values.
  ScheduleUpdate(0);
  TEventHandler* application = ApplicationPart();
  if (application == nullptr) {
    delete command;
    // Without an application the command is deleted before the failure is raised.
    Failure(-108, 0);
  }
  // During a modal dialog, or after dismissal, the command is performed and committed at once;
  // otherwise it is queued on the application.
  if (gModalDialogRunning || fDismissed) {
    application->PerformCommand(command);
    application->CommitLastCommand();
  } else {
    application->PostCommand(command);
  }
}

int16_t TTemplateDialog::CommitItem(TDialogItem* item, int16_t ask) {
  if (item == nullptr) return 1;
  const int16_t error = item->Validate();
  if (error == 0) {
    DoItemHit(item);
    // When asked, a valid text field's text is selected after the hit is applied.
    if (ask && IsMemberOfClass(item, TTextFieldItem::kClassId)) static_cast<TTextFieldItem*>(item)->SelectAll();
    return 1;
  }
  if (!ask) {
    ReportItemError(item, error);
    return 1;
  }
  // fCommitting is raised for this report so that ReportItemError takes its asking branch.
  TFlagSetter committing(fCommitting);
  ReportItemError(item, error);
  return 0;
}

void TTemplateDialog::ReportItemError(TDialogItem* item, int16_t error) {
  // Errors outside the parser range go to the base report unchanged.
  if (error < kFirstParserError || error > kLastParserError) {
    TMacDialog::ReportItemError(item, error);
    return;
  }
  ShowReasonParam(error);
  if (fCommitting) {
    // A yes answer reports the item with -1, and a no answer sets the item's text to its own text
    // again.
    if (AskYesNo(kFormulaErrorQuestion)) {
      TMacDialog::ReportItemError(item, -1);
    } else if (item != nullptr) {
      Str255 text;
      item->GetText(text);
      item->SetText(text, true);
    }
    if (fRealWindow != nullptr && fRealWindow->GetSafeHwnd() != nullptr) {
      fRealWindow->SetActiveWindow();
      if (item != nullptr && !item->IsFocused() && item->GetControl() != nullptr &&
          item->GetControl()->GetSafeHwnd() != nullptr)
        item->GetControl()->SetFocus();
      // fEntryAccepted is cleared here, and the non-asking path sets it to 1.
      fRealWindow->fEntryAccepted = 0;
    }
    return;
  }
  ShowAlert(kEntryAlert);
  TMacDialog::ReportItemError(item, -1);
  if (fRealWindow != nullptr) fRealWindow->fEntryAccepted = 1;
}

void TTemplateDialog::DismissIfBlank() {
  // Items are loaded and shown, without choosing groups, before the base dismissal check.
  ShowForSelection(0);
  TMacDialog::DismissIfBlank();
}

void TTemplateDialog::Reopen() {
  TMacDialog::Reopen();
  // Reopening schedules a full update, so the groups and values are rebuilt.
  ScheduleUpdate(1);
}

int32_t TTemplateDialog::PoseModally() {
  // gModalDialogRunning is set for the modal loop, which makes PostPropertyCommand perform
  // commands at once.
  TFlagSetter modal(gModalDialogRunning);
  return TMacDialog::PoseModally();
}

void TTemplateDialog::RefreshContents() {
  // The items with these codes are reloaded with redraw.
  for (uint32_t code : {FourCC("otpt"), FourCC("inpt")})
    if (TDialogItem* item = FindItem(code)) LoadItemValue(item, true);
  auto* selection = dynamic_cast<TMenuPopupItem*>(FindItem(kSelectionCode));
  if (selection == nullptr) return;
  selection->ResetEntries();
  selection->ClearMarks();
  if (auto* world = dynamic_cast<TDialogWorld*>(fWorld)) {
    for (const TListedObject& listed : world->ListedObjects()) {
      bool mark = false;
      // An entry is marked when the world finds its object among the filtered edited objects.
      EachEditedObjectDo(1, [&](TPropertyObject* object) { mark = mark || world->FindsThis(listed.object, object); });
      // Entries are prefixed with two spaces, which SelectChosenObject deletes before matching the
      // list text.
      Str255 text = Str255::FromCString("  ");
      text.AppendPString(listed.text);
      selection->AddEntry(text, mark ? 1 : 0);
      const bool inList = fEditedObjects != nullptr && fEditedObjects->Contains(listed.object);
      // An object already in the edited list becomes the popup's value when the popup has no
      // selector or the object descends from the class filter.
      if (inList && (selection->fSelector == 0 || listed.object->DescendsFrom(static_cast<int16_t>(fClassFilter))))
        selection->NoteValueIndex(static_cast<int16_t>(selection->GetEntryCount() - 1));
    }
  }
  selection->FinishLoad(1, true);
}

void TTemplateDialog::SelectChosenObject(TMenuPopupItem* selection) {
  int16_t chosen = 0;
  auto* world = dynamic_cast<TDialogWorld*>(fWorld);
  if (world == nullptr || !selection->GetChoice(&chosen)) return;
  Str255 text;
  // The text comes from the combo box's current selection, not from chosen.
  selection->GetItemText(static_cast<int16_t>(selection->GetControl()->SendMessage(platform::CB_GETCURSEL)), text);
  if (text.IsEmpty()) return;
  text.Delete(1, 2);
  for (const TListedObject& listed : world->ListedObjects()) {
    // Only entries with drawLink can match; the first whose text equals the stripped text is
    // selected alone.
    if (listed.drawLink && listed.text == text) {
      world->SelectOnly(listed.object);
      return;
    }
  }
}
