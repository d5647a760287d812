/*
 * Shows a list of actions and reports the one picked. The entries come from the "acts" resource
 * records, with the action menu's commands spliced in after an insertion marker. A selection
 * stores the code and passes it to the owning TPlainMacDialog, OK runs the result callback before
 * closing, and Cancel resets the code to -1. RunActionDialog builds the template dialog, runs the
 * setup, installs the callback, poses it modally and deletes it afterwards.
 */
#include "TActionDialog.h"

#include <cstring>
#include <memory>

#include "GetResource.h"
#include "Menus.h"
#include "TFourCC.h"
#include "TemplateWindowFactory.h"
#include "platform/list_box.h"
#include "platform/menu.h"
#include "platform/win_app.h"

namespace {

// The menu command texts from the 15th item on, behind two blanks and cut at a backspace; a separator or an
// item without text gives an empty name.
std::vector<TActionEntry> MenuActions(platform::HMENU menu) {
  std::vector<TActionEntry> actions;
  const int count = menu != nullptr ? platform::GetMenuItemCount(menu) : 0;
  // A menu with fewer items than kFirstMenuActionItem gives no iterations. Each position keeps its
  // code kFirstMenuActionCode + k even when its name is empty, so codes follow menu positions.
  for (int k = 0; k < count - kFirstMenuActionItem; ++k) {
    char buffer[256] = {};
    const int length = platform::GetMenuString(menu, static_cast<platform::UINT>(kFirstMenuActionItem + k), buffer,
                                               sizeof buffer, platform::MF_BYPOSITION);
    std::string name = length > 0 ? "  " + std::string(buffer) : std::string();
    // For example a menu text "Go\bG" becomes "  Go".
    if (const size_t backspace = name.find('\b'); backspace != std::string::npos) name.resize(backspace);
    actions.push_back({length > 0 ? name : std::string(), static_cast<int16_t>(kFirstMenuActionCode + k)});
  }
  return actions;
}

// The menu the action commands come from: the bar's fourth, or fifth while a document window is maximised.
platform::HMENU ActionMenu() {
  TMenuFrame* frame = GetMainWindow();
  platform::HMENU bar = GetMenuBar();
  if (bar == nullptr) return nullptr;
  // A maximised document window puts its own menu at the front of the bar, shifting the rest by
  // one.
  return platform::GetSubMenu(bar, frame != nullptr && frame->IsChildMaximized() ? 4 : 3);
}

}  // namespace

std::vector<TActionEntry> ActionEntries(const uint8_t* records, int32_t size, platform::HMENU menu) {
  std::vector<TActionEntry> entries;
  int32_t insertion = -1;
  // A trailing piece shorter than kRecordSize is ignored, and a null record pointer reads nothing.
  for (int32_t at = 0; records != nullptr && at + TActionOwlDialog::kRecordSize <= size;
       at += TActionOwlDialog::kRecordSize) {
    const uint8_t* record = records + at;
    // The code is little-endian in bytes 30 and 31: 0x05 then 0x01 gives 0x0105, which is 261.
    const auto code = static_cast<int16_t>(record[30] | record[31] << 8);
    if (code == kActionsEndCode) break;
    const auto* name = reinterpret_cast<const char*>(record);
    entries.push_back({std::string(name, strnlen(name, TActionOwlDialog::kNameSize)), code});
    // The last marker wins and stays in the list; with none, insertion is -1 and the menu commands
    // go first.
    if (code == kMenuInsertionCode) insertion = static_cast<int32_t>(entries.size()) - 1;
  }
  std::vector<TActionEntry> commands;
  for (TActionEntry& command : MenuActions(menu))
    if (!command.name.empty()) commands.push_back(std::move(command));
  entries.insert(entries.begin() + (insertion + 1), commands.begin(), commands.end());
  // Trimming comes after the splice, so menu commands can push resource entries past the end.
  if (entries.size() > static_cast<size_t>(TActionOwlDialog::kMaxEntries)) entries.resize(TActionOwlDialog::kMaxEntries);
  return entries;
}

IMPLEMENT_DYNAMIC(TActionOwlDialog, TWindowsDialog)

TActionOwlDialog::TActionOwlDialog(platform::CWnd* parent, int16_t templateNumber, TMacDialog* owner)
    : TWindowsDialog(parent, templateNumber, owner) {}

TActionOwlDialog::~TActionOwlDialog() { delete fList; }

platform::BOOL TActionOwlDialog::OnInitDialog() {
  const platform::BOOL result = CDialog::OnInitDialog();
  fList = new platform::CListBox;
  // If the list control cannot be subclassed the list is dropped and nothing is filled, and
  // OnActionSelected then does nothing.
  if (!fList->SubclassDlgItem(kActionListId, this)) {
    delete fList;
    fList = nullptr;
    return result;
  }
  FillList();
  return result;
}

// A missing "acts" resource is not read: the list then holds the menu commands only.
void TActionOwlDialog::FillList() {
  Handle actions = GetResource(FourCC("acts"), kActionsResource);
  const auto* records = actions != nullptr ? reinterpret_cast<const uint8_t*>(*actions) : nullptr;
  const std::vector<TActionEntry> entries =
      ActionEntries(records, actions != nullptr ? GetHandleSize(actions) : 0, ActionMenu());
  // ActionEntries has copied the names, so the resource can be released before the list is filled.
  if (actions != nullptr) ReleaseResource(actions);
  fCodes.clear();
  for (const TActionEntry& entry : entries) {
    fList->AddString(entry.name.c_str());
    // fCodes gets one code per added row in the same order, which OnActionSelected indexes by row.
    fCodes.push_back(entry.code);
  }
}

platform::BOOL TActionOwlDialog::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  if (platform::LOWORD(wParam) == kActionListId && platform::HIWORD(wParam) == platform::LBN_SELCHANGE) {
    OnActionSelected();
    return platform::TRUE;
  }
  return TWindowsDialog::OnCommand(wParam, lParam);
}

void TActionOwlDialog::OnActionSelected() {
  if (fList == nullptr) return;
  // With nothing selected the index is negative and the check returns early.
  const int selection = fList->GetCurSel();
  if (selection < 0 || static_cast<size_t>(selection) >= fCodes.size()) return;
  fChosenCode = fCodes[static_cast<size_t>(selection)];
  if (auto* owner = dynamic_cast<TPlainMacDialog*>(Owner())) owner->SetChosenAction(fChosenCode);
}

void TActionOwlDialog::OnOK() {
  if (fResultCallback != nullptr) fResultCallback(Owner(), fResultData);
  TWindowsDialog::OnOK();
}

void TActionOwlDialog::OnCancel() {
  fChosenCode = -1;
  TWindowsDialog::OnCancel();
}

// These call CDialog directly, so TWindowsDialog's own handling of these messages, if it has any,
// is passed over.
void TActionOwlDialog::OnGetMinMaxInfo(platform::MINMAXINFO* info) { CDialog::OnGetMinMaxInfo(info); }
void TActionOwlDialog::OnLButtonDown(platform::UINT flags, platform::POINT point) { CDialog::OnLButtonDown(flags, point); }
void TActionOwlDialog::OnLButtonUp(platform::UINT flags, platform::POINT point) { CDialog::OnLButtonUp(flags, point); }
void TActionOwlDialog::OnSize(platform::UINT type, int cx, int cy) { CDialog::OnSize(type, cx, cy); }
void TActionOwlDialog::OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) {
  CDialog::OnActivate(state, other, minimized);
}
platform::LRESULT TActionOwlDialog::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                               platform::LPARAM lParam) {
  return CDialog::WindowProc(message, wParam, lParam);
}

void TPlainMacDialog::IMacDialog(TDialogDocument* document, int16_t flag, const TTemplateRecord& record) {
  TMacDialog::IMacDialog(document, flag, record);
  fCurrentItem = nullptr;
  fDismissed = 0;
  fDismissingCode = kDismissNone;
  SetDocument(document);
  fChosenAction = -1;
}

void TPlainMacDialog::MakeHostWindow(const TTemplateRecord& record) {
  // Only a record whose object belongs to kClassId gets a TActionOwlDialog; any other record gets
  // the base host window. Its parent is the document's dialog parent, else the application's main
  // window.
  if (!IsMemberOfClass(record.object, kClassId)) return TMacDialog::MakeHostWindow(record);
  platform::CWnd* parent = fDocument != nullptr ? fDocument->DialogParentWindow() : nullptr;
  if (parent == nullptr) parent = platform::AfxGetMainWnd();
  fRealWindow = new TActionOwlDialog(parent, static_cast<int16_t>(fTemplateNumber), record.object);
}

void TPlainMacDialog::SetActionCallback(TActionCallback callback, void* data) {
  // Ignored when the host window is not a TActionOwlDialog.
  if (auto* window = dynamic_cast<TActionOwlDialog*>(fRealWindow)) window->SetResultCallback(callback, data);
}

void RunActionDialog(int16_t templateNumber, TDialogSetup setup, TActionCallback result, void* setupData,
                     void* resultData, TDialogDocument* document) {
  // Setup runs before the callback is installed; the unique_ptr deletes the dialog once
  // PoseModally returns, and a template that makes no object ends here quietly.
  std::unique_ptr<TMacDialog> dialog(MakeTemplateWindowObject(templateNumber, document));
  if (dialog == nullptr) return;
  if (setup != nullptr) setup(dialog.get(), setupData);
  if (auto* plain = dynamic_cast<TPlainMacDialog*>(dialog.get())) plain->SetActionCallback(result, resultData);
  dialog->PoseModally();
}
