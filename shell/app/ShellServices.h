// What the shell needs of the documents, the simulation run and the script
// host. Those subsystems implement these interfaces; until one is installed
// the shell answers a clear failure where it would need it.
#pragma once

#include <cstdint>
#include <string>

#include "TCommand.h"
#include "TEventHandler.h"
#include "TNoUndoCommand.h"

// Raised where documents are needed before the document subsystem is installed.
inline constexpr int16_t kNoDocumentsError = -4;

class TModelRoot;
class TShellWindow;
class TTrackerView;

// An open document as the application's lists, commands and quitting see it.
class TShellDocument : public TEventHandler, public TCommandDocument {
public:
  virtual std::string GetPathName() const = 0;
  // Reads the file; false: the open ends silently.
  virtual bool OnOpenDocument(const std::string& path) = 0;
  virtual void SetPathName(const std::string& path) = 0;
  // Makes the document's windows and its initial state (from the file when a path is given).
  virtual void MakeWindows(bool show, const std::string& path) = 0;
  // The document is already open: brings its first window to the front.
  virtual void BringToFront() = 0;
  // Asks about unsaved changes; false when the user cancelled.
  virtual bool SaveModified() = 0;
  // Closes the document and its windows; the application hears of it by RemoveDocument.
  virtual void CloseDocument() = 0;
  // The run state of the document's world (0: no run).
  virtual int32_t RunState() const { return 0; }
  // The document's lists of views and windows (a window is in both).
  virtual void AddView(TObject* /*view*/) {}
  virtual void RemoveView(TObject* /*view*/) {}
  virtual void AddWindow(TShellWindow* /*window*/) {}
  virtual void RemoveWindow(TShellWindow* /*window*/) {}
  // The title of the document's windows; empty: the window keeps its own.
  virtual std::string GetTitle() const { return {}; }
};

// Makes documents of a kind and file type (the document template's part).
class TDocumentFactory {
public:
  virtual ~TDocumentFactory() = default;
  virtual TShellDocument* CreateNewDocument(int16_t kind, uint32_t fileType, bool asTemplate) = 0;
};

// The simulation run in progress, as the rules for New, Close, Quit and Undo see it.
class TRunControl {
public:
  virtual ~TRunControl() = default;
  virtual bool RunInProgress() const = 0;
  virtual bool RunFinished() const { return false; }
  virtual void StopRun() = 0;
  // Whether a command is a snapshot command holding snapshots (Undo of it stops a run).
  virtual bool IsSnapshotCommand(const TCommand* /*command*/) const { return false; }
};

// The script host: a cohandler of the application that runs script text,
// script files and fills the Scripts menu.
class TScriptManagerBase : public TEventHandler {
public:
  // Runs a whole script; answers the status word, non-zero after a failed run.
  virtual int16_t RunScriptText(const char* text, int32_t length) = 0;
  // Runs a script file; a file that cannot be loaded runs nothing.
  virtual void RunScriptFile(const std::string& path) = 0;
  virtual bool ScriptRunning() const = 0;
  virtual int16_t CountMenuItems() const { return 0; }
  virtual std::string GetMenuItem(int16_t /*position*/) const { return {}; }
  virtual void SetMenuItemCommand(int16_t /*position*/, int32_t /*command*/) {}

  // The Scripts menu's placeholder item text, kept from the first time the entries replace it.
  std::string fMenuPlaceholder;
};

// Installed by the program at start-up (null: not there yet).
void SetDocumentFactory(TDocumentFactory* factory);
TDocumentFactory* GetDocumentFactory();
void SetRunControl(TRunControl* run);
TRunControl* GetRunControl();
bool RunInProgress();
void StopRunInProgress();

// The world window's view that tracks the mouse over a world; the world
// window installs the finder (without one no world has a tracking view).
using WorldTrackerViewFinder = TTrackerView* (*)(TModelRoot* world);
void SetWorldTrackerViewFinder(WorldTrackerViewFinder finder);
TTrackerView* WorldTrackerView(TModelRoot* world);

// A Macintosh-style window as the application's window list sees it (the
// list holds the window's object; WindowOf finds this interface again).
// Its close command (31) reaches it through the command-window part.
class TShellWindow : public TCommandWindow {
public:
  virtual TObject* WindowObject() = 0;
  virtual bool IsShown() const = 0;
  virtual bool IsActive() const = 0;
  TShellDocument* GetDocument() const override = 0;
  // Sets the cursor for a point in the host window's client coordinates; true when it did.
  virtual bool SetCursorAt(int32_t h, int32_t v) = 0;
};
inline TShellWindow* WindowOf(TObject* object) { return dynamic_cast<TShellWindow*>(object); }

// A view that can own the clipboard's contents.
class TClipView {
public:
  virtual ~TClipView() = default;
  // Deletes the view's document, or the view itself when it has none.
  virtual void DeleteViewOrDocument() = 0;
  // Writes the clipboard contents of a scrap type to the destination; negative: failure.
  virtual int32_t WriteScrap(void* destination, uint32_t type) = 0;
};
