// The program's one application object: the start-up and shut-down
// sequences, the zoom setting and the start-up script.
#pragma once

#include <functional>
#include <string>

#include "TZNApp.h"

class CMainFrame;
class TWindow;

// What the command line asks for.
struct CommandLine {
  bool showSplash = true;
  bool embedded = false;
  bool automated = false;
  bool print = false;
  std::string file;
};
// Files, /p and /pt (print), /dde, /Embedding, /Automation, --nosplash;
// anything else is ignored.
CommandLine ParseCommandLine(int argc, const char* const* argv);

class TSimulatorApp : public TZNApp {
  DECLARE_DYNAMIC(TSimulatorApp)

public:
  static constexpr int16_t kAboutCommand = 931;
  static constexpr int kAboutText = 931;

  TSimulatorApp();
  ~TSimulatorApp() override;

  void SetCommandLine(const CommandLine& line) { fCommandLine = line; }
  // Makes the script manager at start-up (the scripting subsystem installs it).
  void SetScriptManagerMaker(std::function<TScriptManagerBase*()> maker) { fMakeScriptManager = std::move(maker); }

  platform::BOOL InitInstance() override;
  int ExitInstance() override;
  // Every message first closes the splash when it is a key or a button press.
  platform::BOOL PreTranslateMessage(platform::MSG* message) override;
  void DoAbout() override;

  void LoadZoomSetting();
  void SaveZoomSetting();
  // Runs "znstart.qbs" of the program directory (the whole directory, however long).
  void RunStartupScript();
  std::string StartupScriptPath() const;
  void SetProgramDirectory(const std::string& directory) { fProgramDirectory = directory; }
  CMainFrame* MainFrame() const { return fMainFrame; }

private:
  void LoadResourceLibraries();
  void MakePalettesAndScripts();

  CommandLine fCommandLine;
  std::function<TScriptManagerBase*()> fMakeScriptManager;
  CMainFrame* fMainFrame = nullptr;
  TWindow* fClipboardWindow = nullptr;  // the clipboard window, kept for the whole run
  std::string fProgramDirectory;
  platform::HMODULE fLibraries[3] = {};
};

// The document zoom state: 1 new document windows open maximised.
int16_t DocZoomState();
void SetDocZoomState(int16_t state);
