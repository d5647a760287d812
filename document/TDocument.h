// The document base: a member of the event-handler chain with a file type
// and creator, a change count, the lists of its views and windows, a print
// record, a title and a status text. Saves are safe: a document is written
// into a new temporary file beside its target, which is flushed to the disk
// and renamed over the target only when complete, so a failed save leaves
// the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "FSSpecRecord.h"
#include "Handle.h"
#include "PString.h"
#include "TCommand.h"
#include "TEventHandler.h"
#include "TObjectList.h"

class TFile;

// What the document needs of its windows (the window toolkit implements it).
class TDocumentWindow {
public:
  virtual ~TDocumentWindow() = default;
  virtual bool IsShown() const = 0;
  virtual bool ClosesDocument() const = 0;
  virtual bool OpensInitially() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
};

class TDocument : public TEventHandler, public TCommandDocument {
  ZN_CLASS_ID(TEventHandler, 317)

public:
  static constexpr int32_t kPrintRecordSize = 120;
  static constexpr int16_t kSaveCommand = 30, kSaveAsCommand = 32, kSaveCopyCommand = 33;

  TDocument() = default;
  ~TDocument() override;

  // (file type, creator); a failure frees the document and passes on.
  virtual void IDocument(uint32_t fileType, uint32_t creator);
  virtual void AddView(TObject* view);
  virtual void AddWindow(TObject* window);
  virtual void CloseWindow(TObject* window);
  virtual void Close();
  virtual void RemoveView(TObject* view);
  virtual void RemoveWindow(TObject* window);
  virtual void ReadDocument(TFile& file);
  virtual void WriteDocument(TFile& file);
  virtual void EachView(void (*function)(TObject* view, void* data), void* data);
  virtual void EachWindow(void (*function)(TObject* window, void* data), void* data);
  // Creates a new, empty file of a unique name in the folder of the path
  // (mode 0600) and puts its path into name; empty when none can be made.
  virtual void MakeTempFileName(Str255& name);
  // Writes the document into a temporary file beside the path and renames
  // it over the path; a failure deletes the temporary file, leaves the old
  // one and is raised with the file error.
  virtual void SaveToFile(const Str255& path);
  virtual void SetTitleFromString(const Str255& title) { fTitle = title; }
  void SetChangeCount(int32_t count) override;
  int32_t GetChangeCount() const override { return fChangeCount; }
  // "Untitled #n" with a counter shared by all documents.
  virtual void NewUntitledName(Str255& name);
  virtual void GetSaveCommandText(int16_t command, Str255& text);
  virtual void ShowWindows();
  TCommand* DoMenuCommand(int16_t command) override;

  void SetStatusText(const Str255& text);
  void ShowCommandStatus(int32_t command);
  void GetCommandStatusText(int32_t command, Str255& text);

  bool IsModified() const { return fModified; }
  void SetModifiedFlag(bool modified) { fModified = modified; }
  const Str255& GetTitle() const { return fTitle; }
  uint32_t GetFileType() const { return fFileType; }
  void SetFileType(uint32_t type) { fFileType = type; }
  const Str255& GetStatusText() const { return fStatusText; }
  const TObjectList* GetViews() const { return fViews; }
  const TObjectList* GetWindows() const { return fWindows; }
  Handle GetPrintRecord() const { return fPrintRecord; }
  void SetPrintRecord(Handle record) { fPrintRecord = record; }
  void SetSavePrintInfo(int16_t on) { fSavePrintInfo = on; }

protected:
  // The file a save writes (a test replaces it to inject errors).
  virtual TFile* NewSaveFile(const Str255& name);
  // The mode the saved file gets (the old file's, else the usual one).
  virtual mode_t SavedFileMode(const std::string& path) const;
  // Commits the application's last command when it belongs to this document.
  void CommitOwnLastCommand();

  int32_t fChangeCount = 0;
  uint32_t fCreator = 0;
  uint32_t fFileType = 0;
  int16_t fSavePrintInfo = 0;
  int16_t fOwnsPrintInfo = 0;
  Str255 fStatusText;
  int32_t fStatusCommand = 0;
  TObjectList* fViews = nullptr;
  TObjectList* fWindows = nullptr;
  Handle fPrintRecord = nullptr;
  Str255 fTitle;
  bool fModified = false;

private:
  void WriteAndRename(const Str255& temporary, const Str255& path);
};

class TStandardFileDocument : public TDocument {
  ZN_CLASS_ID(TDocument, 615)

public:
  void IStandardFileDocument(uint32_t fileType, uint32_t creator) { IDocument(fileType, creator); }
};

// The file-name part of the file's path (after the last slash).
void GetFileSpecName(const FSSpecRecord& spec, Str255& name);
