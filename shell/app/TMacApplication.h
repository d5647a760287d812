// The application object: the platform's application with a Macintosh-style
// layer on top. It is the last link of every handler chain (its handler
// part), keeps the queue of posted commands and performs every ready one
// before the next window message is dispatched, gives idle time to the
// handlers by their frequency, sets the menus up through the target chain,
// keeps the document and window lists, and emulates GetNextEvent and
// WaitNextEvent over the message queue.
#pragma once

#include <climits>
#include <cstdint>

#include "ShellServices.h"
#include "TApplicationServices.h"
#include "TCommandQueue.h"
#include "TEventHandler.h"
#include "platform/win_app.h"

class TMacApplication;

// The application's place in the handler chains (class id 293).
class THandlerPart : public TEventHandler {
  ZN_CLASS_ID(TEventHandler, 293)

public:
  explicit THandlerPart(TMacApplication& application) : fApplication(application) {}
  int16_t DoKeyDown(int16_t character, int32_t keyData, EventRecord* event) override;
  int16_t DoCommandKey(int16_t character, int32_t keyData) override;
  TCommand* DoMenuCommand(int16_t command) override;
  void DoSetupMenus() override;
  void CommitLastCommand() override;
  TCommand* GetLastCommand() override;
  TCommand* GetNextCommand() override;
  void PerformCommand(TCommand* command) override;
  void PostCommand(TCommand* command) override;

private:
  TMacApplication& fApplication;
};

// It is also the services the command classes ask for: opening documents,
// About and the wait cursor.
class TMacApplication : public platform::CWinApp, public TApplicationContext, public TApplicationServices {
  DECLARE_DYNAMIC(TMacApplication)

public:
  static constexpr int16_t kClassId = 293;
  // Kinds of GetNextEvent beyond 0, 6, 7 and 12.
  static constexpr int16_t kPeekButton = static_cast<int16_t>(0xBEEF), kDoubleClick = static_cast<int16_t>(0xDBC1),
                           kMouseMove = static_cast<int16_t>(0xDEAD);
  static constexpr int32_t kTrackThreshold = 5;

  TMacApplication();
  ~TMacApplication() override;

  void IMacApplication(uint32_t creator);

  // The platform's loop, with ready commands performed before each message.
  int Run() override;
  platform::BOOL PumpMessage() override;
  platform::BOOL OnIdle(long count) override;
  platform::BOOL SaveAllModified() override;

  virtual int32_t PollEvent(int16_t flag);
  virtual TShellWindow* ActiveWindow();
  virtual TShellDocument* DoMakeDocument(int16_t kind);
  virtual int16_t KindOfDocument(int16_t command, const struct FileReference* file);
  void OpenNew(int16_t command, bool show) override;
  // Open: asks for a document file and opens it.
  void OpenDocument() override;
  virtual void OpenOld(int16_t command, const struct FileReference& file, bool show, bool asUntitled);
  virtual void AddDocument(TShellDocument* document);
  virtual void AddWindow(TShellWindow* window);
  virtual void RemoveDocument(TShellDocument* document);
  virtual void SelectWindow(platform::HWND host);
  virtual TCommand* MakeCommandForId(int32_t menuAndItem);
  virtual void SetupMenus();
  virtual void SetClipView(TClipView* view);
  virtual void ShowError(int16_t error, int32_t message);
  void DoAbout() override {}
  void SetWaitCursor(bool on) override;
  // The Exit command (the platform's own closes the main frame).
  virtual void OnAppExit() { CWinApp::OnAppExit(); }
  virtual TScriptManagerBase* GetScriptManager() { return nullptr; }

  bool GetNextEvent(int16_t kind, EventRecord* event) override;
  bool GetNextMessage(int16_t kind, platform::MSG* message);
  bool WaitNextEvent(int16_t kind, platform::MSG* message, int32_t sleepTicks);
  int16_t HandlePendingEvents() { return 0; }

  // Commands (the handler part forwards here).
  virtual TCommand* DoMenuCommand(int16_t number);
  virtual void DoSetupMenus();
  virtual void PostCommand(TCommand* command);
  virtual TCommand* GetNextCommand();
  void CommitLastCommand();
  TCommand* GetLastCommand() const { return fLastCommand; }
  void PerformCommand(TCommand* command);
  bool PerformNextCommand();
  TCommand* TrackCommandMouse(int32_t hThreshold, int32_t vThreshold, TCommand* command);

  // The clipboard owner.
  void ClaimClipboard(TClipView* view);
  TClipView* GetClipView() const { return fClipView; }
  void SetClipboardWindow(TClipView* window) { fClipboardWindow = window; }

  // Target, cohandlers and idle time.
  TEventHandler* GetTarget() const override { return fTarget; }
  void SetTarget(TEventHandler* handler) override;
  TEventHandler* GetHandlerPart() override { return &fHandlerPart; }
  TObjectList* GetCommandQueue() override { return fCommandQueue; }
  void InstallCohandler(TEventHandler* handler, bool install);
  TEventHandler* GetCohandlers() const { return fCohandlers; }
  void Idle(int16_t phase);
  bool AdjustCursor();
  TShellWindow* FrontWindow();
  void SetUndoMenuText(bool done, int16_t number);

  // Lists.
  TObjectList* GetDocumentList() const { return fDocumentList; }
  TObjectList* GetWindowList() const { return fWindowList; }
  void RemoveWindow(TShellWindow* window);
  TShellDocument* FindDocumentForFile(const std::string& path);

  bool Quitting() const { return fQuitting; }
  void SetQuitting(bool quitting) { fQuitting = quitting; }
  int16_t NestingDepth() const { return fNestingDepth; }
  uint32_t CreatorCode() const { return fCreator; }
  int32_t NextIdleInterval() const { return fNextIdleInterval; }
  // The main frame's MDI client, where the window-arrangement commands go.
  void SetMDIClient(platform::HWND client) { fMDIClient = client; }

protected:
  // Runs the enabling part of the menu set-up (the handlers' DoSetupMenus and the Undo item).
  virtual void EnableMenus();
  void EnableUndo(TCommand* last);
  // A document from the installed factory; a clear failure while there is none.
  static TShellDocument* MakeDocumentOf(int16_t kind, uint32_t fileType, bool asTemplate);

private:
  void DoPerformCommand(TCommand* command);
  void IdleOneHandler(TEventHandler* handler, int16_t phase, int32_t now);

  THandlerPart fHandlerPart;
  int32_t fNextIdleInterval = 0;
  int32_t fLastIdlePass = 0;
  TCommandQueue* fCommandQueue = nullptr;
  TCommand* fLastCommand = nullptr;

  TEventHandler* fTarget = nullptr;
  TObjectList* fDocumentList = nullptr;
  TObjectList* fWindowList = nullptr;
  TEventHandler* fCohandlers = nullptr;
  bool fQuitting = false;
  int16_t fNestingDepth = 0;
  uint32_t fCreator = 0;
  platform::HWND fMDIClient = nullptr;

  TClipView* fClipboardWindow = nullptr;
  TClipView* fClipView = nullptr;
  TClipView* fPreviousClipView = nullptr;
  bool fClaimedDuringCommand = false;

  platform::HCURSOR fCursorBeforeWait = nullptr;
  bool fUndoDone = true;
  int16_t fUndoCommand = 0;
};

TMacApplication* GetMacApplication();

// A file as commands name it: the file type and the full path.
struct FileReference {
  int16_t field = 0;
  uint32_t type = 0;
  std::string path;
};

// The file-chooser filter of a pattern: "*.kn" gives "*.kn|*.kn|*.*|*.*||".
std::string FileChooserFilter(const std::string& pattern);
// Asks for a file for a command (20: documents, 5515: scripts, otherwise the
// reference's pattern); answers whether one was chosen. Cancelled: an empty
// path and the type -1.
bool ChooseFile(int16_t command, FileReference& file);
