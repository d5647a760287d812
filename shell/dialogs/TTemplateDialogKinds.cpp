/*
 * Sets up and specializes the five template dialog kinds. Each kind's IMacDialog clears or sets
 * its own fields around the base initialization. The more-choices dialog closes as OK and passes
 * its choice command on to the next handler. The more-details dialog treats item group fNumber + 1
 * as a details area: showing or hiding it resizes the real window by a height from the "MDDi"
 * resource, swaps the more and fewer buttons and reloads the item values. The vector settings
 * dialog keeps the first edited object of its settings class.
 */
#include "TTemplateDialogKinds.h"

#include "DialogFlags.h"
#include "GetResource.h"
#include "Menus.h"
#include "TMacControl.h"
#include "TObjectList.h"
#include "TOwlDialogs.h"
#include "ZNException.h"

namespace {
constexpr uint32_t kDetailsHeightType = FourCC("MDDi");
constexpr uint32_t kNoDetailsCode = FourCC("md_l");
constexpr int16_t kMoreEvent = 3;
}  // namespace

void TPropertiesDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  TTemplateDialog::IMacDialog(document, flag, record);
  // -1 is nonzero, so FiltersObjects applies the class filter to filtered visits from the start,
  // until the class filter is set again.
  fClassFilter = -1;
}

void TMoreChoicesDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  TPropertiesDialog::IMacDialog(document, flag, record);
  fChoiceCommand = record.moreCommand;
  fTitle = record.title;
  fItemEventSeen = 0;
}

// The dialog is dismissed as OK before the next handler performs the command, and that handler's
// command is returned; without a next handler the command is handled normally.
TCommand* TMoreChoicesDialog::DoMenuCommand(int16_t command) {
  if (command == fChoiceCommand && GetNextHandler() != nullptr) {
    Dismiss(kDismissOK);
    return GetNextHandler()->DoMenuCommand(command);
  }
  return TPropertiesDialog::DoMenuCommand(command);
}

void TMoreChoicesDialog::DoSetupMenus() {
  TPropertiesDialog::DoSetupMenus();
  // Enabled after the base setup, so the choice command stays available whatever the base enabled.
  EnableCommand(fChoiceCommand, true);
}

void TMoreChoicesDialog::DoItemEvent(TObject* source, int16_t event) {
  // Only event kMoreEvent leaves fItemEventSeen unset.
  if (event != kMoreEvent) fItemEventSeen = 1;
  TPropertiesDialog::DoItemEvent(source, event);
}

int16_t TMoreChoicesDialog::IsPropertyCode(uint32_t code) {
  // kNoDetailsCode never counts as a property code; every other code is judged by the base.
  return code == kNoDetailsCode ? 0 : TPropertiesDialog::IsPropertyCode(code);
}

// Example: 64 eighths at base unit 20 give 64 * 17 / 8 = 136 pixels; at base unit 16 they give 64
// * 14 / 8 = 112. The division truncates.
int32_t DetailsHeightDelta(int16_t eighths, int baseUnitHeight) {
  const int adjusted = baseUnitHeight == 20 ? baseUnitHeight - 3 : baseUnitHeight - 2;
  return static_cast<int32_t>(eighths) * adjusted / 8;
}

void TMoreDetailsDialog::DoItemEvent(TObject* source, int16_t event) {
  auto* item = dynamic_cast<TDialogItem*>(source);
  // The more item toggles the details group: it is shown when absent and removed when present. The
  // event still reaches the base afterwards.
  if (item != nullptr && item->fIdentifier == kMoreCode) {
    const auto details = static_cast<int16_t>(fNumber + 1);
    ShowGroup(details, FirstItemOfGroup(details) == nullptr ? 1 : 0);
    ScheduleUpdate(0);
  }
  TPropertiesDialog::DoItemEvent(source, event);
}

void TMoreDetailsDialog::LoadItemValues() {
  TDialogBusy busy;
  platform::CWnd* more = fRealWindow != nullptr ? fRealWindow->GetDlgItem(kMoreButton) : nullptr;
  platform::CWnd* fewer = fRealWindow != nullptr ? fRealWindow->GetDlgItem(kFewerButton) : nullptr;
  // With a single edited object that lacks the more property, the details are forced open. The
  // nested ShowGroup reloads the values, and when it is re-entered it returns early because the
  // group is then present.
  if (more != nullptr && fEditedObjects != nullptr && fEditedObjects->GetSize() == 1) {
    auto* object = static_cast<TPropertyObject*>(fEditedObjects->First());
    const bool hasMore = object->HasCommandProperty(kMoreCode);
    if (!hasMore) ShowGroup(static_cast<int16_t>(fNumber + 1), 1);
    more->EnableWindow(hasMore);
    if (fewer != nullptr) fewer->EnableWindow(hasMore);
  }
  TPropertiesDialog::LoadItemValues();
}

int16_t TMoreDetailsDialog::DetailsHeight() const {
  Handle resource = GetResource(kDetailsHeightType, fNumber);
  int16_t height = 1;
  // The height is read as a little-endian 16-bit value (bytes 0x20 0x00 give 32). A missing
  // resource or one shorter than two bytes leaves the default of 1.
  if (resource != nullptr && GetHandleSize(resource) >= 2) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    height = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
  }
  if (resource != nullptr) ReleaseResource(resource);
  return height;
}

int16_t TMoreDetailsDialog::ShowGroup(int16_t n, int16_t show) {
  TDialogBusy busy;
  // Only the details group of a dialog with a real window resizes; every other group goes to the
  // base.
  if (n != fNumber + 1 || fRealWindow == nullptr) return TPropertiesDialog::ShowGroup(n, show);
  const int unit = platform::HIWORD(platform::GetDialogBaseUnits());
  const int16_t height = DetailsHeight();
  const bool present = FirstItemOfGroup(n) != nullptr;
  // Returns 0 when the group is already in the wanted state, so the window is not resized twice.
  if (present == (show != 0)) return 0;
  int32_t delta = 0;
  if (present) {
    // When hiding, the window shrinks, and every unattached item is hidden before the group's
    // items are removed.
    delta = -DetailsHeightDelta(height, unit);
    fRealWindow->EachItemDo([](TDialogItem* i) {
      if (!i->fAttached) i->Show(0);
    });
  }
  TPropertiesDialog::ShowGroup(n, show);
  // When showing, the window grows only if the base actually made items for the group.
  if (!present) delta = FirstItemOfGroup(n) != nullptr ? DetailsHeightDelta(height, unit) : 0;
  if (fRealWindow->GetSafeHwnd() != nullptr) {
    platform::RECT r;
    fRealWindow->GetWindowRect(&r);
    fRealWindow->CreatePendingControls();
    // The top-left corner is kept and only the height changes by delta. More is visible once the
    // details are hidden, and fewer once they are shown.
    if (platform::CWnd* more = fRealWindow->GetDlgItem(kMoreButton))
      more->ShowWindow(present ? platform::SW_RESTORE : platform::SW_HIDE);
    if (platform::CWnd* fewer = fRealWindow->GetDlgItem(kFewerButton))
      fewer->ShowWindow(present ? platform::SW_HIDE : platform::SW_RESTORE);
    fRealWindow->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top + delta, platform::TRUE);
  }
  fFirstLoad = 0;
  fRealWindow->EachItemDo([](TDialogItem* i) {
    if (!i->fAttached) i->Show(1);
  });
  // Newly made detail items get their values from the edited objects.
  if (!present) LoadItemValues();
  return 1;
}

int16_t TMoreDetailsDialog::IsPropertyCode(uint32_t code) {
  // Unlike the more-choices dialog, every code except kMoreCode counts as a property code here.
  return code != kMoreCode ? 1 : TPropertiesDialog::IsPropertyCode(code);
}

void TVectorSettingsDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  fSettings = nullptr;
  TPropertiesDialog::IMacDialog(document, flag, record);
}

void TVectorSettingsDialog::SetEditedObjects(TObjectList* objects, TDialogDocument* document, TObject* world,
                                             int16_t show) {
  TPropertiesDialog::SetEditedObjects(objects, document, world, show);
  // The base has already taken the list when these checks fail. A null list, or one without an
  // object of kSettingsClass, raises a failure.
  FailNIL(objects);
  fSettings = objects->FirstThatDo([](TObject* o) { return IsMemberOfClass(o, kSettingsClass); });
  FailNIL(fSettings);
}

void TFloatDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  // TFloatDialog derives from TTemplateDialog directly, so its class filter is not set to -1.
  fSubclassField = 0;
  TTemplateDialog::IMacDialog(document, flag, record);
}
