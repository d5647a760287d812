// What the application document needs of its world and of the application
// shell; the world window and the shell implement these.
#pragma once

#include <cstdint>

#include "Handle.h"
#include "PString.h"

class TCommand;
class TLink;
struct EventRecord;
class TObjectWriter;
class TZNDoc;

// The size of a view in pixels, 0 by 0 for none.
struct ImportViewSize {
  int32_t width = 0, height = 0;
};

class TDocumentWorld {
public:
  virtual ~TDocumentWorld() = default;
  // The model root: written as the single object and as the list owner.
  virtual TLink* GetRoot() = 0;
  virtual bool IsSaveBlocked() const = 0;
  virtual int16_t GetPlayOnly() const = 0;
  // Answers the old value.
  virtual int16_t SetPlayOnly(int16_t on) = 0;
  virtual void SetSaveOption(int16_t option) = 0;
  virtual void SetWritingInProgress(int16_t on) = 0;
  virtual void ClearReadingFlag() = 0;
  virtual bool HasBackgroundBody() = 0;
  virtual void OpenWindow(int16_t flag) = 0;
  virtual void RefreshWindow() = 0;
  virtual TCommand* DoMenuCommand(int16_t command, bool& handled) = 0;
  // Lists only the records the preferences document keeps of the object.
  virtual void ListPreferenceTags(TLink* object, TObjectWriter& writer) = 0;
  // The factor of lengths in the current unit system of the world's unit
  // handler, by which imported drawings are scaled; 1 without a handler.
  virtual double ImportLengthScale() { return 1.0; }
  // The size of the world's main view, which an imported drawing is fitted to.
  virtual ImportViewSize MainViewSize() const { return {}; }
  // Whether the world shows itself to a player only (its own menu bar).
  virtual bool IsPlayerMode() const { return false; }
  // The document's idle time and keys go to the world first; a key the
  // world takes (answer non-zero) goes no further.
  virtual void DoIdle(int16_t /*phase*/) {}
  virtual int16_t DoKeyDown(int16_t /*character*/, int32_t /*keyData*/, EventRecord* /*event*/) { return 0; }
  virtual int16_t DoCommandKey(int16_t /*character*/, int32_t /*keyData*/) { return 0; }
  // Enables the world's own commands, after the document's.
  virtual void DoSetupMenus() {}
};

// Stops the simulation that is running, if any; answers whether one ran.
// Installed by the simulation's run command.
using RunStopper = bool (*)();
void SetRunStopper(RunStopper stopper);

// The document's object in the script host: made on first use, detached
// when the document goes away.
class TDocumentScriptObject {
public:
  virtual ~TDocumentScriptObject() = default;
  virtual void Detach() = 0;
};
// Makes and initialises the script object of the document (with its trace
// hook and parent script object); installed by the script host.
using DocumentScriptObjectFactory = TDocumentScriptObject* (*)(TZNDoc* document);
void SetDocumentScriptObjectFactory(DocumentScriptObjectFactory factory);

// Makes the command that imports a DXF drawing into the document (command
// 1753); installed by the importers.
using DXFImportCommandFactory = TCommand* (*)(TZNDoc* document);
void SetDXFImportCommandFactory(DXFImportCommandFactory factory);

// Makes and initialises the world of a document; installed by the world window.
using DocumentWorldFactory = TDocumentWorld* (*)(TZNDoc* document);
void SetDocumentWorldFactory(DocumentWorldFactory factory);

// Converts a drawing file (DXF) into the text form of the object format in
// the handle, with the length scale, the size of the world's main view, a
// progress report of the share done (0 to 100) and the text form's version;
// answers a file or format error, 0 on success. Installed by the importers.
class TFile;
using ImportShareReport = void (*)(int32_t percent);
using ForeignFileConverter = int16_t (*)(TFile& file, Handle text, double scale, ImportViewSize view,
                                         ImportShareReport progress, double version);
void SetForeignFileConverter(ForeignFileConverter converter);

class TDocumentShell {
public:
  virtual ~TDocumentShell() = default;
  // The Save As prompt: answers false when cancelled; sets the save-format
  // flag and the play-only choice from the chosen filter.
  virtual bool PromptSavePath(TZNDoc* document, Str255& path) = 0;
  // An import's progress: it begins with the cursor waiting, the main window
  // modal and a meter of 0 to 100 in the main frame's status bar; each step
  // shows its text on the meter, the reading its share done; the end frees
  // the meter and restores the window and the cursor.
  virtual void BeginImport() {}
  virtual void ShowImportStep(const Str255& /*text*/) {}
  virtual void ShowImportShare(int32_t /*percent*/) {}
  virtual void EndImport() {}
};
void SetDocumentShell(TDocumentShell* shell);
TDocumentShell* GetDocumentShell();
