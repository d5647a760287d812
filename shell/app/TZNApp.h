// The program's application layer: the preferences document as the template
// of new documents, the rules while a simulation run is in progress, player
// mode, the script manager and the start-up globals.
#pragma once

#include "CZNDocManager.h"
#include "PalettePlaces.h"
#include "TMacApplication.h"

// The start-up globals other subsystems read.
struct AppGlobals {
  uint32_t creator = 0;
  double defaultSizes[4] = {};
  int16_t worldDefaultNumber = 0;
  char worldDefaultText[8] = {};
};
const AppGlobals& GetAppGlobals();
bool PlayerMode();
void SetPlayerMode(bool on);

class TZNApp : public TMacApplication {
  DECLARE_DYNAMIC(TZNApp)

public:
  static constexpr int16_t kClassId = 473;
  static constexpr int16_t kPlayerOn = 1054, kPlayerOff = 1053;

  static constexpr int16_t kFirstScriptItem = 5521;

  TZNApp();
  ~TZNApp() override;

  // Installs the document manager, then the platform's own initialisation.
  platform::BOOL InitInstance() override;
  void IZNApp();
  static void InitGlobals();
  void ApplyPlayerMode();

  int32_t PollEvent(int16_t flag) override;
  TScriptManagerBase* GetScriptManager() override { return fScriptManager; }
  void SetScriptManager(TScriptManagerBase* manager) { fScriptManager = manager; }

  TCommand* DoMenuCommand(int16_t number) override;
  void DoSetupMenus() override;
  void PostCommand(TCommand* command) override;
  TCommand* GetNextCommand() override;

  TShellDocument* DoMakeDocument(int16_t kind) override;
  int16_t KindOfDocument(int16_t command, const FileReference* file) override;
  void OpenNew(int16_t command, bool show) override;
  void OpenOld(int16_t command, const FileReference& file, bool show, bool asUntitled) override;
  void RemoveDocument(TShellDocument* document) override;
  void SetClipView(TClipView* view) override;
  TShellDocument* GetFrontDocument();
  // The Scripts menu: the script manager's entries, with the commands 5521 on,
  // in place of the placeholder item; the item is disabled without entries.
  void OnUpdateScriptsMenu(platform::CCmdUI* item);

  // Every document's SaveModified; a cancel abandons the quit. Then each
  // document closes and the program quits.
  void QuitAll();
  // While a run is in progress, Exit stops it; otherwise the frame closes.
  void OnAppExit() override;
  // The floating palettes 10000, 10100 and 10200, made hidden and put at
  // their remembered places; a palette the factory cannot make is a failure.
  void MakeStartupPalettes();
  // Calls the function with each existing palette's host window, in the order 10000, 10100, 10200.
  void EachPalette(void (*function)(platform::HWND host, void* data), void* data);
  // Clears a blank palette's entries, hides it and records its place.
  void SavePalettePosition(platform::HWND host);
  // Where the preferences document "QLPREFS4.QL" is (the user's configuration folder).
  static std::string PreferencesPath();

protected:
  void EnableMenus() override;

private:
  CZNDocManager fDocManager;
  platform::HWND fPaletteHosts[kPaletteCount] = {};
  bool fAsTemplate = false;
  TScriptManagerBase* fScriptManager = nullptr;
};

// The file type of a document kind (1200-1204 by file type, 1206 new or other).
uint32_t FileTypeOfKind(int16_t kind);

// Whether a script of the application's script manager is running.
bool ScriptIsRunning(TMacApplication& application);
