/*
 * Extends TMacApplication with the program's own rules. New documents can start from a preferences
 * file used as a template. While a simulation run is in progress, certain commands stop the run,
 * either when posted or when taken from the queue. The class also handles player mode, the Scripts
 * menu built from the script manager, quitting, and the floating palettes, whose host windows are
 * kept in fPaletteHosts. InitInstance installs the document manager, IZNApp resets the per-run
 * fields, and MakeStartupPalettes later fills the palette hosts.
 */
#include "TZNApp.h"

#include <sys/stat.h>

#include <cstring>

#include "Handle.h"
#include "KeyStates.h"
#include "Menus.h"
#include "TFourCC.h"
#include "TWindowsDialog.h"
#include "TemplateWindowFactory.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"
#include "platform/application.h"
#include "platform/cmd_ui.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/win_app.h"
#include "platform/window.h"

namespace {

// Filled only by InitGlobals and read through GetAppGlobals.
AppGlobals gGlobals;
bool gPlayerMode = false;

constexpr int16_t kNewCommand = 10, kOpenCommand = 20, kCloseWindowCommand = 31, kQuitCommand = 36;

// Commands that end a run before they are queued or performed.
bool StopsRun(int16_t number) {
  // Quit, New and Close Window stop a run in progress.
  return number == kQuitCommand || number == kNewCommand || number == kCloseWindowCommand;
}

}  // namespace

const AppGlobals& GetAppGlobals() { return gGlobals; }
bool PlayerMode() { return gPlayerMode; }
void SetPlayerMode(bool on) { gPlayerMode = on; }

IMPLEMENT_DYNAMIC(TZNApp, TMacApplication)

uint32_t FileTypeOfKind(int16_t kind) {
  // Kinds 1200 to 1204 each have their own file type. Any other kind, including 1206, gets "FzzX",
  // which is also the type OpenNew gives the preferences file.
  switch (kind) {
    case 1200: return StrToFourCC("TEXT");
    case 1201: return StrToFourCC("kmoP");
    case 1202: return StrToFourCC("kmoX");
    case 1203: return StrToFourCC("km\xB4P");
    case 1204: return StrToFourCC("km\xB4X");
    default: return StrToFourCC("FzzX");
  }
}

TZNApp::TZNApp() {
  // Binds the update handler for the Scripts menu's placeholder item.
  HandleUpdate(kFirstScriptItem, [this](platform::CCmdUI* item) { OnUpdateScriptsMenu(item); });
}

TZNApp::~TZNApp() {
  // The document shell is cleared only if it is still this object's manager, so a shell installed
  // by other code is left in place.
  if (GetDocumentShell() == &fDocManager) SetDocumentShell(nullptr);
}

platform::BOOL TZNApp::InitInstance() {
  // The document manager is installed before the base initialisation runs.
  SetDocumentShell(&fDocManager);
  return TMacApplication::InitInstance();
}

void TZNApp::IZNApp() {
  fAsTemplate = false;
  fScriptManager = nullptr;
  // Runs after the two fields above are reset. TSimulatorApp calls this before it makes the script
  // manager, so the reset does not discard that manager.
  IMacApplication(StrToFourCC("    "));
  ApplyPlayerMode();
}

void TZNApp::InitGlobals() {
  gGlobals.creator = StrToFourCC("KN2W");
  const double sizes[4] = {12.0, 24.0, 44.0, 110.0};
  std::memcpy(gGlobals.defaultSizes, sizes, sizeof sizes);
  gGlobals.worldDefaultNumber = 10000;
  // "10000" takes 6 of the 8 bytes, counting the terminating null.
  std::strcpy(gGlobals.worldDefaultText, "10000");
}

void TZNApp::ApplyPlayerMode() {
  if (gPlayerMode) SwitchMenuBar(kPlayerMode);
}

int32_t TZNApp::PollEvent(int16_t flag) {
  // Any ZNException thrown while polling stops the run first and is then rethrown unchanged to the
  // caller.
  SystemTask();
  try {
    return TMacApplication::PollEvent(flag);
  } catch (ZNException*) {
    StopRunInProgress();
    throw;
  }
}

TCommand* TZNApp::DoMenuCommand(int16_t number) {
  if (number < 0) return nullptr;
  // The player toggles are handled here and produce no command.
  if (number == kPlayerOn || number == kPlayerOff) {
    gPlayerMode = number == kPlayerOn;
    ApplyPlayerMode();
    return nullptr;
  }
  TCommand* command = TMacApplication::DoMenuCommand(number);
  // The cohandlers, including the script manager, are asked only when the base class made no
  // command.
  if (!command && GetCohandlers()) command = GetCohandlers()->DoMenuCommand(number);
  return command;
}

void TZNApp::PostCommand(TCommand* command) {
  if (!command) return;
  if (RunInProgress()) {
    // While a run is in progress, the run is stopped before the command is queued in three cases:
    // a class-332 command following a snapshot command, a stopping command, or command number 0.
    const bool undoesSnapshot = command->IsMemberClass(332) && GetRunControl()->IsSnapshotCommand(GetLastCommand());
    if (undoesSnapshot || StopsRun(command->fCommandNumber) || command->fCommandNumber == 0) StopRunInProgress();
  }
  TMacApplication::PostCommand(command);
}

TCommand* TZNApp::GetNextCommand() {
  TCommandQueue* queue = static_cast<TCommandQueue*>(GetCommandQueue());
  if (!queue || queue->GetSize() == 0) return nullptr;
  // While a run is in progress, a snapshot or stopping command in the queue stops the run, and the
  // filter returns false for that command on this call.
  return queue->TakeReady(
      [](TCommand* command, void*) {
        if (!RunInProgress()) return true;
        if (GetRunControl()->IsSnapshotCommand(command) || StopsRun(command->fCommandNumber)) {
          StopRunInProgress();
          return false;
        }
        return true;
      },
      nullptr);
}

void TZNApp::EnableMenus() {
  // Everything in this list is disabled first; the target's DoSetupMenus then enables what
  // applies.
  for (int16_t command : {10, 20, 31, 32, 178, 176, 36, 101, 103, 104, 105, 1035, 1032}) EnableCommand(command, false);
  GetTarget()->DoSetupMenus();
  bool done = true;
  int16_t number = -1;
  TCommand* last = GetTarget()->GetLastCommand();
  // With no undoable last command, the undo text is set with done true and number -1.
  if (last && last->fCanUndo) {
    done = last->fDone != 0;
    number = last->fCommandNumber;
    EnableUndo(last);
  }
  SetUndoMenuText(done, number);
}

void TZNApp::DoSetupMenus() {
  // Memory is checked before the base setup runs. Open, New and Player Off all need room.
  const bool room = !MemSpaceIsLow();
  TMacApplication::DoSetupMenus();
  if (GetCohandlers()) GetCohandlers()->DoSetupMenus();
  bool busy = false;
  if (GetDocumentList())
    GetDocumentList()->EachDo([&](TObject* d) { busy = busy || static_cast<TShellDocument*>(d)->RunState() != 0; });
  EnableCommand(kOpenCommand, !busy && room);
  EnableCommand(kNewCommand, !busy && room);
  for (int16_t command : {1104, 5000, 5001}) EnableCommand(command, false);
  for (int16_t command : {901, 911, 912, 913, 921, 931}) EnableCommand(command, true);
  EnableCommand(kPlayerOn, !gPlayerMode);
  EnableCommand(kPlayerOff, gPlayerMode && room);
}

// When OpenNew is loading the preferences file, fAsTemplate is true and the document is made as a
// template.
TShellDocument* TZNApp::DoMakeDocument(int16_t kind) { return MakeDocumentOf(kind, FileTypeOfKind(kind), fAsTemplate); }

int16_t TZNApp::KindOfDocument(int16_t, const FileReference* file) {
  // A missing file, or one whose type matches none of 1200 to 1204, gives kind 1206. For example,
  // a "TEXT" file gives 1200.
  if (!file) return 1206;
  for (int16_t kind = 1200; kind <= 1204; ++kind)
    if (file->type == FileTypeOfKind(kind)) return kind;
  return 1206;
}

// The file name is appended with no separator added, so the directory string has to end with one.
std::string TZNApp::PreferencesPath() { return platform::ConfigurationDirectory() + "QLPREFS4.QL"; }

void TZNApp::OpenNew(int16_t command, bool show) {
  fAsTemplate = false;
  struct stat info;
  const std::string path = PreferencesPath();
  // Without a preferences file, New gives the base class's plain new document.
  if (::stat(path.c_str(), &info) != 0) return TMacApplication::OpenNew(command, show);
  fAsTemplate = true;
  try {
    OpenOld(command, FileReference{0, StrToFourCC("FzzX"), path}, show, true);
  } catch (ZNException* failure) {
    // A preferences document that cannot be read gives a plain empty document.
    delete failure;
    fAsTemplate = false;
    return TMacApplication::OpenNew(command, show);
  }
  // fAsTemplate is reset on every path, so later documents are not made as templates.
  fAsTemplate = false;
}

void TZNApp::OpenOld(int16_t command, const FileReference& file, bool show, bool asUntitled) {
  // Opening is refused with a beep while a run is in progress and not yet finished.
  if (RunInProgress() && !GetRunControl()->RunFinished()) {
    SysBeep();
    return;
  }
  TMacApplication::OpenOld(command, file, show, asUntitled);
}

void TZNApp::SetClipView(TClipView* view) {
  // A null view is ignored, so the current clip view stays.
  if (view) TMacApplication::SetClipView(view);
}

TShellDocument* TZNApp::GetFrontDocument() {
  if (!GetWindowList()) return nullptr;
  // Returns the document of the first window in the list that both has a document and is shown.
  TObject* window = GetWindowList()->FirstThatDo([](TObject* w) {
    TShellWindow* window = WindowOf(w);
    return window->GetDocument() && window->IsShown();
  });
  return window ? WindowOf(window)->GetDocument() : nullptr;
}

bool ScriptIsRunning(TMacApplication& application) {
  TScriptManagerBase* scripts = application.GetScriptManager();
  return scripts && scripts->ScriptRunning();
}

void TZNApp::QuitAll() {
  // Closing windows under a running script would pull them from under it.
  if (ScriptIsRunning(*this) || !SaveAllModified()) {
    SetQuitting(false);
    return;
  }
  if (TCommand* command = GetHandlerPart()->DoMenuCommand(1191)) PerformCommand(command);
  // Closes documents from the end of the list. If CloseDocument left the document listed, it is
  // removed explicitly so the loop moves on.
  while (GetDocumentList() && GetDocumentList()->GetSize() > 0) {
    auto* document = static_cast<TShellDocument*>(GetDocumentList()->Last());
    document->CloseDocument();
    if (GetDocumentList()->Contains(document)) RemoveDocument(document);
  }
  platform::PostQuitMessage(0);
}

void TZNApp::OnAppExit() {
  // While a run is in progress, Exit only stops the run, and a second Exit is needed to quit.
  // While a script runs, Exit just beeps.
  if (RunInProgress()) return StopRunInProgress();
  if (ScriptIsRunning(*this)) {
    SysBeep();
    return;
  }
  TMacApplication::OnAppExit();
}

void TZNApp::OnUpdateScriptsMenu(platform::CCmdUI* item) {
  TScriptManagerBase* scripts = fScriptManager;
  const int16_t count = scripts ? scripts->CountMenuItems() : 0;
  if (count <= 0) {
    item->Enable(platform::FALSE);
    return;
  }
  platform::HMENU menu = item->m_pMenu;
  if (!menu) return;
  // The placeholder's menu text is stored once, the first time the menu is built.
  if (scripts->fMenuPlaceholder.empty()) {
    char text[256] = {};
    platform::GetMenuString(menu, kFirstScriptItem, text, sizeof text, platform::MF_BYCOMMAND);
    scripts->fMenuPlaceholder = text;
  }
  // Deletes every item from the placeholder's position to the end of the menu, which includes
  // entries from earlier builds.
  while (platform::GetMenuItemCount(menu) > static_cast<int>(item->m_nIndex))
    platform::DeleteMenu(menu, item->m_nIndex, platform::MF_BYPOSITION);
  // Inserts entries with consecutive positions and IDs. For example, 3 scripts at index 4 with ID
  // 5521 give positions 4 to 6 and IDs 5521 to 5523.
  for (int16_t position = 1; position <= count; ++position) {
    const std::string name = scripts->GetMenuItem(position);
    scripts->SetMenuItemCommand(position, static_cast<int32_t>(item->m_nID));
    platform::InsertMenu(menu, item->m_nIndex, platform::MF_BYPOSITION | platform::MF_STRING, item->m_nID,
                         name.c_str());
    ++item->m_nID;
    ++item->m_nIndex;
  }
  // The platform goes on after the inserted entries and leaves them enabled.
  --item->m_nIndex;
  // In the example, the index ends at 6, so the platform's loop continues at 7. The new item count
  // becomes its upper limit.
  item->m_nIndexMax = static_cast<platform::UINT>(platform::GetMenuItemCount(menu));
  item->m_bEnableChanged = platform::TRUE;
}

void TZNApp::MakeStartupPalettes() {
  platform::HDC screen = platform::GetDC(nullptr);
  // The screen size is read once, and the device context is released before any palette is made.
  const int width = platform::GetDeviceCaps(screen, platform::HORZRES);
  const int height = platform::GetDeviceCaps(screen, platform::VERTRES);
  platform::ReleaseDC(nullptr, screen);
  for (int palette = 0; palette < kPaletteCount; ++palette) {
    // Without its template in the resource library there is no palette to make, and nothing to report.
    if (!platform::FindResource(platform::AfxGetResourceHandle(), platform::MAKEINTRESOURCE(kPaletteNumbers[palette]),
                                platform::RT_DIALOG))
      continue;
    TMacDialog* dialog = MakeTemplateWindowObject(kPaletteNumbers[palette], nullptr);
    // A template that exists but cannot be made throws through FailNIL.
    FailNIL(dialog);
    // A dialog without a real window stores a null host, which EachPalette skips.
    fPaletteHosts[palette] = dialog->RealWindow() ? dialog->RealWindow()->GetSafeHwnd() : nullptr;
    PlacePalette(fPaletteHosts[palette], palette, width, height);
  }
  // Player mode is applied again once all palettes exist.
  ApplyPlayerMode();
}

// A palette closed meanwhile has taken its window with it.
void TZNApp::EachPalette(void (*function)(platform::HWND host, void* data), void* data) {
  // Null hosts and hosts whose window has been destroyed are skipped.
  for (platform::HWND host : fPaletteHosts)
    if (host && platform::IsWindow(host)) function(host, data);
}

void TZNApp::SavePalettePosition(platform::HWND host) {
  for (int palette = 0; palette < kPaletteCount; ++palette) {
    // The host is checked against every palette slot, and its place is recorded for each slot that
    // matches.
    if (fPaletteHosts[palette] != host) continue;
    if (auto* window = dynamic_cast<TWindowsDialog*>(platform::CWnd::FromHandlePermanent(host)))
      if (TMacDialog* dialog = window->Owner()) dialog->DismissIfBlank();
    RecordPalettePlace(host, palette);
  }
}

// When the last document closes the palettes go out of sight, their places kept.
void TZNApp::RemoveDocument(TShellDocument* document) {
  TMacApplication::RemoveDocument(document);
  // The palettes are saved only when the last document has gone.
  if (GetDocumentList()->GetSize() != 0) return;
  EachPalette(
      [](platform::HWND host, void* application) { static_cast<TZNApp*>(application)->SavePalettePosition(host); },
      this);
}
