/*
 * Builds the running program's application object on top of TZNApp. It parses the command line,
 * and InitInstance then runs the start-up in a fixed order: resource libraries, class
 * registration, splash, main frame, menu bridge, palettes and script manager, the requested file,
 * and the start-up script. ExitInstance undoes this in roughly reverse order. Two file-scope
 * globals are shared with the rest of the program: the document zoom state and the FrameMenus
 * bridge, which lets the toolbox menu code reach the main frame.
 */
#include "TSimulatorApp.h"

#include <sys/stat.h>

#include <cstring>

#include "CMainFrame.h"
#include "CSplashWnd.h"
#include "TClipboardViewer.h"
#include "TWindow.h"
#include "ErrorAlert.h"
#include "GetResource.h"
#include "Menus.h"
#include "StartupTable.h"
#include "ZNException.h"
#include "ToolboxSubstitutes.h"
#include "platform/menu_bar.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/window.h"

namespace {

// Starts at 1, and LoadZoomSetting replaces it from the profile at start-up.
int16_t gDocZoomState = 1;
constexpr const char* kSettings = "Settings";
constexpr const char* kZoomEntry = "Doc Zoom State";
constexpr const char* kStartupScript = "znstart.qbs";

bool SwitchIs(const char* argument, const char* name) {
  // Both "/" and "-" prefixes are accepted and the name is compared case-insensitively, so
  // "/Embedding" and "-embedding" both match.
  return (argument[0] == '/' || argument[0] == '-') && strcasecmp(argument + 1, name) == 0;
}

// The platform's menus reach the frame through the toolbox's menu frame.
class FrameMenus : public TMenuFrame {
public:
  explicit FrameMenus(CMainFrame& frame) : fFrame(frame) {}
  platform::HWND GetWindowHandle() const override { return fFrame.m_hWnd; }
  platform::HMENU GetMenuBar() override { return GetMenu(fFrame.m_hWnd); }
  platform::HMENU GetFrameMenu() override { return GetMenu(fFrame.m_hWnd); }
  bool IsChildMaximized() const override { return false; }
  // The frame's current table is destroyed before the new one is stored, so the frame holds at
  // most one accelerator table at a time.
  void InstallAccelerators(platform::HACCEL table) override {
    fFrame.DestroyAccelTable();
    fFrame.m_hAccelTable = table;
  }
  void PostMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override {
    platform::PostMessage(fFrame.m_hWnd, message, wParam, lParam);
  }
  void DrawMenuBar() override { platform::DrawMenuBar(fFrame.m_hWnd); }

private:
  CMainFrame& fFrame;
};

// Created in InitInstance once the frame exists, and deleted in ExitInstance only after the menu
// frame has been unset.
FrameMenus* gFrameMenus = nullptr;

}  // namespace

int16_t DocZoomState() { return gDocZoomState; }
void SetDocZoomState(int16_t state) { gDocZoomState = state; }

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (!argument || !*argument) continue;
    // "--nosplash" is compared exactly and case-sensitively, unlike the "/" or "-" switches. Only
    // the first argument without a switch prefix becomes the file, so "a.km b.km" opens "a.km".
    if (std::strcmp(argument, "--nosplash") == 0)
      line.showSplash = false;
    else if (SwitchIs(argument, "Embedding"))
      line.embedded = true;
    else if (SwitchIs(argument, "Automation"))
      line.automated = true;
    else if (SwitchIs(argument, "p") || SwitchIs(argument, "pt"))
      line.print = true;
    else if (SwitchIs(argument, "dde"))
      line.showSplash = false;
    else if (argument[0] != '/' && argument[0] != '-' && line.file.empty())
      line.file = argument;
  }
  return line;
}

IMPLEMENT_DYNAMIC(TSimulatorApp, TZNApp)

TSimulatorApp::TSimulatorApp() : fProgramDirectory(platform::ProgramDirectory()) {
  // Routes the About command to DoAbout.
  HandleCommand(kAboutCommand, [this] { DoAbout(); });
}

TSimulatorApp::~TSimulatorApp() = default;

void TSimulatorApp::LoadResourceLibraries() {
  // Missing libraries are not an error: lookups fall through to the next one.
  fLibraries[1] = platform::LoadLibrary("kndll2");
  fLibraries[0] = platform::LoadLibrary("kndll");
  fLibraries[2] = platform::LoadLibrary("knerr");
  SetResourceLibrary1(fLibraries[0]);
  SetResourceLibrary2(fLibraries[1]);
  SetResourceLibrary3(fLibraries[2]);
  // The default resource handle is the kndll2 module. MakeStartupPalettes looks its dialog
  // templates up through this handle.
  AfxSetResourceHandle(fLibraries[1]);
}

platform::BOOL TSimulatorApp::PreTranslateMessage(platform::MSG* message) {
  // The splash window sees each message first, but the message is still passed on to the base
  // class rather than swallowed.
  CSplashWnd::PreTranslateAppMessage(message);
  return TZNApp::PreTranslateMessage(message);
}

void TSimulatorApp::LoadZoomSetting() {
  const int state = platform::GetProfileInt(kSettings, kZoomEntry, 1);
  // Any stored value other than 0 becomes 1, so a stored 5 reads back as 1.
  gDocZoomState = state == 0 ? 0 : 1;
}

void TSimulatorApp::SaveZoomSetting() { platform::WriteProfileInt(kSettings, kZoomEntry, gDocZoomState); }

void TSimulatorApp::MakePalettesAndScripts() {
  // Palette failures never stop the start-up.
  try {
    MakeStartupPalettes();
  } catch (ZNException* failure) {
    // The failure object is deleted here; the script manager is still made after it.
    delete failure;
  }
  if (!fMakeScriptManager) return;
  // The manager is installed only when a maker was set and it returns non-null. It is also added
  // as a cohandler, which lets TZNApp::DoMenuCommand fall through to it.
  if (TScriptManagerBase* manager = fMakeScriptManager()) {
    SetScriptManager(manager);
    InstallCohandler(manager, true);
  }
}

platform::BOOL TSimulatorApp::InitInstance() {
  if (!TZNApp::InitInstance()) return platform::FALSE;
  LoadResourceLibraries();
  RegisterAllClasses();
  IZNApp();
  LoadZoomSetting();
  // The splash is enabled only for an interactive start: it stays off when embedded or automated,
  // even if showSplash is true.
  CSplashWnd::EnableSplashScreen(fCommandLine.showSplash && !fCommandLine.embedded && !fCommandLine.automated);
  CSplashWnd::ShowSplashScreen(nullptr);
  fMainFrame = new CMainFrame;
  if (!fMainFrame->LoadFrame("Kinemora")) {
    delete fMainFrame;
    fMainFrame = nullptr;
    // The frame is freed here; main then calls ExitInstance on this failure path.
    return platform::FALSE;
  }
  m_pMainWnd = fMainFrame;
  fClipboardWindow = MakeClipboardWindow();
  gFrameMenus = new FrameMenus(*fMainFrame);
  // The bridge is installed before InitMenus and the palettes, so menu work from then on reaches
  // this frame.
  SetMenuFrame(gFrameMenus);
  InitMenus(fMainFrame->m_hWnd);
  MakePalettesAndScripts();
  // Embedded and automated starts stop here: no file is opened, the window is not shown and no
  // start-up script runs.
  if (fCommandLine.embedded || fCommandLine.automated) return platform::TRUE;
  if (!fCommandLine.file.empty()) {
    try {
      // Opened with command 20, TZNApp's Open command, so the checks in TZNApp::OpenOld still
      // apply.
      OpenOld(20, FileReference{0, 0, fCommandLine.file}, true, false);
    } catch (ZNException* failure) {
      // An error number of 0 is not reported, but the exception object is deleted in every case.
      if (failure->fError != 0) ShowError(failure->fError, failure->fMessage);
      delete failure;
    }
  }
  if (!IsWindowVisible(fMainFrame->m_hWnd)) {
    platform::WINDOWPLACEMENT placement = fMainFrame->CapturedPlacement();
    // A captured placement with showCmd 0 would leave the frame hidden, so it is shown normally
    // instead.
    if (placement.showCmd == 0) placement.showCmd = platform::SW_SHOWNORMAL;
    SetWindowPlacement(fMainFrame->m_hWnd, &placement);
    UpdateWindow(fMainFrame->m_hWnd);
  }
  RunStartupScript();
  return platform::TRUE;
}

std::string TSimulatorApp::StartupScriptPath() const {
  std::string directory = fProgramDirectory;
  // A separator is added only when missing: "/opt/kn" and "/opt/kn/" both give
  // "/opt/kn/znstart.qbs". An empty directory gives the relative "znstart.qbs".
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory + kStartupScript;
}

void TSimulatorApp::RunStartupScript() {
  TScriptManagerBase* scripts = GetScriptManager();
  struct stat info;
  const std::string path = StartupScriptPath();
  // Nothing runs when there is no script manager or when stat cannot find the file.
  if (scripts && ::stat(path.c_str(), &info) == 0) scripts->RunScriptFile(path);
}

int TSimulatorApp::ExitInstance() {
  // Queued commands are freed only outside any nested event loop, popped from the end until the
  // queue is empty.
  if (NestingDepth() == 0 && GetCommandQueue()) {
    TObjectList* queue = GetCommandQueue();
    while (queue->GetSize() > 0) {
      TObject* command = queue->PopLast();
      if (command) command->Free();
    }
  }
  SaveZoomSetting();
  if (TScriptManagerBase* manager = GetScriptManager()) {
    // The manager is removed as a cohandler before it is deleted, and then cleared so that
    // GetScriptManager returns null.
    InstallCohandler(manager, false);
    delete manager;
    SetScriptManager(nullptr);
  }
  // The clipboard window is unregistered before it is deleted.
  SetClipboardWindow(nullptr);
  delete fClipboardWindow;
  fClipboardWindow = nullptr;
  const int code = TZNApp::ExitInstance();
  FreeGlobals();
  SetMenuFrame(nullptr);
  delete gFrameMenus;
  gFrameMenus = nullptr;
  // The resource handle is cleared before the modules are freed. Each slot is reset to null, so a
  // repeated ExitInstance frees nothing twice.
  platform::AfxSetResourceHandle(nullptr);
  for (platform::HMODULE& library : fLibraries) {
    if (library) platform::FreeLibrary(library);
    library = nullptr;
  }
  SetResourceLibrary1(nullptr);
  SetResourceLibrary2(nullptr);
  SetResourceLibrary3(nullptr);
  return code;
}

// The box's title is the list's first item, its text the lines after it.
void TSimulatorApp::DoAbout() {
  auto item = [](int16_t index) {
    Str255 text;
    GetIndString(text, kAboutText, index);
    return std::string(text.Text(), static_cast<size_t>(text.Length()));
  };
  const std::string listed = item(1);
  // When string 1 of the list is empty, a fixed title is used instead.
  const std::string title = listed.empty() ? "About Kinemora" : listed;
  std::string text;
  // Collects strings 2, 3 and so on until the first empty one. For example, "About", "v2",
  // "Notes", "" gives the title "About" and the text "v2\nNotes".
  for (int16_t index = 2; index > 1; ++index) {
    const std::string line = item(index);
    if (line.empty()) break;
    text += (text.empty() ? "" : "\n") + line;
  }
  if (text.empty()) text = "Kinemora";
  // With no main window yet, the box has no owner.
  MessageBox(m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr, text.c_str(), title.c_str(), platform::MB_OK);
}
