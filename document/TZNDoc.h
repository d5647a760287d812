// The application document: it owns the world and reads and writes it in
// the current form, the older 2.5 form, the play-only variant and as the
// preferences document, imports foreign files into it, and asks before a
// save or a close would overwrite or lose a document of an older or
// play-only form.
#pragma once

#include <cstdint>

#include "TDocument.h"
#include "TDocumentWorld.h"
#include "platform/windef.h"

class TObjectReader;

// Set while a document is saved as play-only (by the save prompt's filter).
extern int16_t gPlayOnlyChoice;
// The save option of a script's SaveAs, copied into the world when it is written.
extern int16_t gSaveOption;

class TZNDoc : public TStandardFileDocument {
  ZN_CLASS_ID(TStandardFileDocument, 474)

public:
  static constexpr int32_t kIdleTicks = 360;
  static constexpr int16_t kDefaultTemplate = 10;
  static constexpr int32_t kImportRecordLimit = 1500;
  static constexpr int16_t kUnreadable = -25003;

  TZNDoc() = default;
  ~TZNDoc() override;

  // (file type, open option): makes the world; a failure frees the document.
  void IZNDoc(uint32_t fileType, int16_t openOption);

  void ReadDocument(TFile& file) override;
  void WriteDocument(TFile& file) override;
  // The 2.5 form is made in memory first, so that its questions come before any file is touched.
  void SaveToFile(const Str255& path) override;
  void SetChangeCount(int32_t count) override;
  TCommand* DoMenuCommand(int16_t command) override;
  // Idle time goes to the world; keys too, and on to the next handler when the world leaves them.
  bool DoIdle(int16_t phase) override;
  int16_t DoKeyDown(int16_t character, int32_t keyData, EventRecord* event) override;
  int16_t DoCommandKey(int16_t character, int32_t keyData) override;
  // Save As while the world lets itself be saved, Save when it changed too,
  // and the document's other commands; then the world's.
  void DoSetupMenus() override;

  void ReadDocumentData(TFile& file, bool bigEndian);
  void LoadDefaultContents();
  void DoMakeWindows(int16_t flag);

  bool IsModified() const;
  // The platform's question before closing; answers whether closing may go on.
  bool SaveModified();
  // Save (a path) or Save As (none); answers whether the document was saved.
  bool DoSave(const Str255* path, bool replace);
  bool ConfirmOverwriteOlder(const Str255& path, bool replace);
  // Saves to the path, as a script asks; answers whether it was saved.
  bool SaveAsByName(const Str255& path);
  // The platform's question before a frame closes: a running simulation is
  // stopped and the frame stays; otherwise the save question.
  bool CanCloseFrame();
  // The player-mode menu (menu 19997) while the world is in player mode,
  // else none, for the platform's own.
  platform::HMENU GetDefaultMenu();
  // Writes the preferences into "QLPREFS4.QL" of the user's configuration folder.
  void SavePreferences();
  void SetImportKind(int32_t kind) { fImportKind = kind; }
  void SetNewDocumentImportKind(int32_t kind) { fNewImportKind = kind; }
  void ImportFromFile(TFile& file);
  void ImportFile(TFile& file);

  int32_t GetFileFormat() const { return fFormatCode; }
  void SetFileFormat(int32_t code) { fFormatCode = code; }
  bool IsFormat25() const { return fFormatCode == 1; }
  bool SetFormat25(bool on);
  bool FormatIsOlder() const { return fFormatCode >= 0 && fFormatCode <= 2; }
  bool IsReadFromOlderFormat() const { return fReadFromOlder != 0; }
  void SetReadFromOlderFormat(bool on) { fReadFromOlder = on ? 1 : 0; }
  TDocumentWorld* GetWorld() const { return fWorld; }
  const Str255& GetPathName() const { return fPathName; }
  void SetPathName(const Str255& path) { fPathName = path; }

  // The document's script object, made on first use; none without a script host.
  TDocumentScriptObject* GetScriptDocument();

  // The path of the preferences document.
  static std::string PreferencesPath();

protected:
  // The preferences document is private to the user.
  mode_t SavedFileMode(const std::string& path) const override;

private:
  void WritePreferences(TFile& file);
  void WriteCurrentFormat(TFile& file);
  void Write25Document(TFile& file);
  // The world in the 2.5 form, objects of classes it cannot hold left out.
  Handle Write25ToHandle();
  // The platform's save: a prompt without a path, then the safe save.
  bool PlatformDoSave(const Str255* path, bool replace);
  void ReportSaveLoadError(const Str255& path, int16_t error, bool saving);
  // Asks the text ("%1" the document's name) in a message box of the type.
  int AskAboutDocument(std::string text, unsigned type);
  int AskAboutDocument(int16_t message, unsigned type);
  // Reads the text of the handle into the world (imports).
  void ReadImportedText(Handle text);

  TDocumentWorld* fWorld = nullptr;
  int16_t fOpenOption = 0;
  int16_t fPreferences = 0;
  int32_t fNewImportKind = 0;
  int32_t fImportKind = 0;
  int32_t fFormatCode = 0;
  int16_t fReadFromOlder = 0;
  Str255 fPathName;
  Handle fPrepared25 = nullptr;
  TDocumentScriptObject* fScriptObject = nullptr;  // owned by the script host, detached when the document goes
};
