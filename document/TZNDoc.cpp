/*
 * Ties the framework document to a world object, which handles windows, menus, keys, idling and
 * the object tree. The world, the shell, the converter, the run stopper and the factories come
 * from file-scope pointers set by the Set functions. The world factory must be set before IZNDoc,
 * or initialization fails. Reading loads the whole file into a handle for the object reader.
 * Writing picks the preferences form, the 2.5 form filtered by a class list, or the current form.
 * Saving goes through DoSave, SaveModified and PlatformDoSave, which ask about older formats and
 * play-only documents. DXF import converts the file to text and then reads that text with the text
 * reader.
 */
#include "TZNDoc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ClassRegistry.h"
#include "ErrorAlert.h"
#include "GetResource.h"
#include "Menus.h"
#include "ObjectSets.h"
#include "TFile.h"
#include "TFileStream.h"
#include "TFourCC.h"
#include "THandleStream.h"
#include "TLink.h"
#include "TObjectWriter.h"
#include "TTextObjectReader.h"
#include "ZNException.h"
#include "platform/application.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resource.h"

// Set in DoSave from the document before a save and applied to the world after a successful save;
// it is cleared afterwards.
int16_t gPlayOnlyChoice = 0;
// Passed to the world at the start of each current-format write.
int16_t gSaveOption = 0;

namespace {

// Both reading errors are turned into kUnreadable before they leave the readers.
constexpr int16_t kBinaryFormatError = -25002;
constexpr int16_t kTextSyntaxError = -25001;
constexpr int16_t kCancelled = -25008;
constexpr int16_t kImportCommand = 1753;
// Close, the DXF import and four more commands of the document.
constexpr int16_t kAlwaysEnabledCommands[] = {31, kImportCommand, 5360, 10000, 10100, 10200};
// Only the starting size: the handle is emptied before the converter fills it.
constexpr int32_t kImportHandleSize = 10240;
constexpr int16_t kFrameworkList = 32643;
constexpr int16_t kSaveItem = 2, kOpenItem = 6;
constexpr int16_t kOverwriteOlderMessage = 19990, kOlderFormatMessage = 19991, kPlayOnlyMessage = 19992;
constexpr int16_t kAlertList = 1100, kTooManyRecords = 141, kTooManyRecordsHint = 142;
// The import meter's texts: converting, reading and finishing.
// The import kinds that read a DXF drawing, and the text form's version it is converted to.
constexpr int32_t kDXFImport = 2, kDXFImportNew = 3;
constexpr double kImportTextVersion = 3.0;
constexpr int16_t kImportTextList = 1130, kImportConverting = 2345, kImportReading = 2346, kImportFinishing = 2347;
constexpr uint32_t kDocumentType = FourCC("FzzX");
constexpr uint32_t kPreferencesType = FourCC("pref");
constexpr uint32_t kNoContentsType = FourCC("KMOd");
constexpr uint32_t kClassListType = FourCC("SVLT");
constexpr int16_t kClassList = 10;
constexpr mode_t kPrivateMode = 0600;

DocumentWorldFactory gWorldFactory = nullptr;
ForeignFileConverter gConverter = nullptr;
TDocumentShell* gShell = nullptr;
RunStopper gRunStopper = nullptr;
DXFImportCommandFactory gDXFImportFactory = nullptr;
DocumentScriptObjectFactory gScriptObjectFactory = nullptr;
constexpr int16_t kPlayerMenu = 19997;

bool IsFormatError(int16_t error) { return error == kBinaryFormatError || error == kTextSyntaxError; }

// The file types written in the big-endian form: the document and the two "km\xB4" types.
bool IsBigEndianType(uint32_t type) {
  return type == kDocumentType || type == FourCC("km\xB4P") || type == FourCC("km\xB4X");
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. For example, "%1 and %1" with "A" gives "A and A".
void ReplaceAll(std::string& text, const std::string& pattern, const std::string& by) {
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + by.size()))
    text.replace(at, pattern.size(), by);
}

// The classes that the 2.5 form cannot hold: a count and six-byte entries
// (class code, flag 0 when leaving the object out must be asked about); the
// count and the flags in the program's own byte order, as the other tables.
struct ClassList {
  Handle resource;
  int32_t count;
  // 0: not listed, 1: listed and left out quietly, 2: listed and asked about.
  int Find(uint32_t code) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(*resource);
    for (int32_t i = 0; i < count; ++i) {
      // Two count bytes come first, so entry i starts at byte 2 + 6 * i.
      const unsigned char* entry = bytes + 2 + 6 * i;
      uint32_t listed = 0;  // the characters in their order, as every code
      std::memcpy(&listed, entry, 4);
      // The two flag bytes are read low byte first. A flag of 0 answers 2 and any other flag
      // answers 1.
      if (listed == code) return (entry[4] | entry[5] << 8) == 0 ? 2 : 1;
    }
    return 0;
  }
};

// The count, read low byte first, is cut down to the entries that fit. For example, size 20 with
// count 5 needs 32 bytes, so count becomes 18 / 6 = 3. The caller must release the resource.
ClassList LoadClassList() {
  Handle resource = GetResource(kClassListType, kClassList);
  FailNILResource(resource);
  const int32_t size = GetHandleSize(resource);
  const auto* bytes = reinterpret_cast<const unsigned char*>(*resource);
  int32_t count = size >= 2 ? (bytes[0] | bytes[1] << 8) : 0;
  if (2 + 6 * count > size) count = (size - 2) / 6;
  return ClassList{resource, count < 0 ? 0 : count};
}

// Shows the import step's text of string list 1130 on the import meter.
void ShowImportStep(int16_t item) {
  // Without a shell there is no meter, and the step is skipped.
  if (gShell == nullptr) return;
  Str255 text;
  GetStringListItem(text, kImportTextList, item);
  gShell->ShowImportStep(text);
}

void ShowConverterShare(int32_t percent) {
  if (gShell != nullptr) gShell->ShowImportShare(percent);
}

// The import's progress: the share read goes to the meter; more than 1500
// records stop it with a message.
void ImportProgress(bool& cancel, int32_t objects, double fraction) {
  // The fraction is turned into a truncated percentage: 0.256 gives 25.
  ShowConverterShare(static_cast<int32_t>(fraction * 100));
  if (objects <= TZNDoc::kImportRecordLimit) return;
  Str255 first, second;
  GetStringListItem(first, kAlertList, kTooManyRecords);
  GetStringListItem(second, kAlertList, kTooManyRecordsHint);
  std::string text = std::string(first.Text()) + "  " + second.Text();
  platform::MessageBox(nullptr, text.c_str(), "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
  // Setting cancel is how the reader is told to stop.
  cancel = true;
}

}  // namespace

// These only store the pointers. The document reads them at the time of each call, so later
// changes reach existing documents.
void SetDocumentWorldFactory(DocumentWorldFactory factory) { gWorldFactory = factory; }
void SetDocumentShell(TDocumentShell* shell) { gShell = shell; }
void SetRunStopper(RunStopper stopper) { gRunStopper = stopper; }
void SetDXFImportCommandFactory(DXFImportCommandFactory factory) { gDXFImportFactory = factory; }
void SetDocumentScriptObjectFactory(DocumentScriptObjectFactory factory) { gScriptObjectFactory = factory; }
void SetForeignFileConverter(ForeignFileConverter converter) { gConverter = converter; }
TDocumentShell* GetDocumentShell() { return gShell; }

// The script object is detached before the world is deleted. A prepared 2.5 handle that no save
// used up is disposed of here.
TZNDoc::~TZNDoc() {
  if (fScriptObject) fScriptObject->Detach();
  delete fWorld;
  DisposeIfHandle(fPrepared25);
  InvalidateMenus();
}

void TZNDoc::IZNDoc(uint32_t fileType, int16_t openOption) {
  IStandardFileDocument(fileType, FourCC("KNMO"));
  fOpenOption = openOption;
  try {
    // With no factory, or a null answer, FailNIL throws. The document then frees itself before
    // passing the failure on.
    fWorld = gWorldFactory ? gWorldFactory(this) : nullptr;
    FailNIL(fWorld);
  } catch (ZNException*) {
    Free();
    throw;
  }
  fIdleFreq = kIdleTicks;
}

// Changes do not count while there is no world or saving is blocked.
bool TZNDoc::IsModified() const { return TDocument::IsModified() && fWorld && !fWorld->IsSaveBlocked(); }

void TZNDoc::SetChangeCount(int32_t count) {
  const int32_t old = fChangeCount;
  TDocument::SetChangeCount(count);
  // Menus are redrawn unless the count stays at the same nonzero value. For example, 3 to 3
  // redraws nothing, while 0 to 0 and 2 to 5 both redraw.
  if (!(old == count && count != 0)) InvalidateMenus();
}

// Code 1 marks the 2.5 format and 5 the current one. The earlier state is answered so callers can
// restore it.
bool TZNDoc::SetFormat25(bool on) {
  const bool was = IsFormat25();
  fFormatCode = on ? 1 : 5;
  return was;
}

void TZNDoc::DoMakeWindows(int16_t flag) { fWorld->OpenWindow(flag); }

void TZNDoc::LoadDefaultContents() {
  LoadTemplate(kDefaultTemplate, fWorld->GetRoot());
  // The default template must give the root a background body; otherwise kTemplateError is raised.
  if (!fWorld->HasBackgroundBody()) Failure(kTemplateError, 0);
}

TCommand* TZNDoc::DoMenuCommand(int16_t command) {
  bool handled = false;
  if (fWorld) {
    // The world answers first. Either a command or a handled flag stops the search here.
    TCommand* answer = fWorld->DoMenuCommand(command, handled);
    if (answer || handled) return answer;
  }
  // Commands with the high bit set, and any nonzero command other than import, go to the base
  // class. Only 0 and the import command fall through.
  if ((command & 0x8000) != 0 || (command != 0 && command != kImportCommand)) return TDocument::DoMenuCommand(command);
  // 0 gives no command.
  return command == kImportCommand && gDXFImportFactory ? gDXFImportFactory(this) : nullptr;
}

void TZNDoc::DoSetupMenus() {
  TStandardFileDocument::DoSetupMenus();
  const bool savable = fWorld && !fWorld->IsSaveBlocked();
  EnableCommand(kSaveAsCommand, savable);
  EnableCommand(kSaveCommand, savable && IsModified());
  // The world's setup runs after these, so it can still change what is enabled here.
  for (int16_t command : kAlwaysEnabledCommands) EnableCommand(command, true);
  if (fWorld) fWorld->DoSetupMenus();
}

void TZNDoc::ReadDocument(TFile& file) {
  // A no-contents file leaves the document as it is.
  if (fFileType == kNoContentsType) return;
  if (fNewImportKind != 0)
    ImportFile(file);
  else
    ReadDocumentData(file, true);
  // Marks the document so a later save asks before writing over the older file.
  if (FormatIsOlder()) fReadFromOlder = 1;
}

void TZNDoc::ReadDocumentData(TFile& file, bool bigEndian) {
  int32_t length = 0;
  FailOSErr(file.GetLength(length));
  Handle data = NewHandle(length);
  FailNIL(data);
  try {
    int32_t count = length;
    FailOSErr(file.SetPosition(0, 0));
    // The whole file is read at once. A short read fails with -39.
    FailOSErr(file.Read(*data, count));
    if (count != length) Failure(-39, 0);
    TObjectReader* reader = nullptr;
    try {
      reader = ReadObjects(data, bigEndian ? kBigEndianObjects : kTextObjects, fFileType == kDocumentType ? 2 : 0,
                           fWorld->GetRoot(), nullptr, nullptr, nullptr);
      // Whatever type the file had, the document counts as a document file once it has been read.
      fFileType = kDocumentType;
      SetFileFormat(reader->GetVersion());
      if (fOpenOption == 0) fWorld->ClearReadingFlag();
      TObjectReader* finishing = reader;
      // The pointer is cleared before finishing, so a failure in FinishAndFree is not freed a
      // second time by the handler below.
      reader = nullptr;
      finishing->FinishAndFree(nullptr);
    } catch (ZNException* failure) {
      if (reader) {
        reader->ReleasePending();
        reader->Free();
      }
      // Both format errors reach the caller as kUnreadable.
      if (IsFormatError(failure->fError)) failure->fError = kUnreadable;
      throw;
    }
  } catch (ZNException*) {
    DisposeHandle(data);
    throw;
  }
  DisposeHandle(data);
}

void TZNDoc::WriteDocument(TFile& file) {
  // Preferences come first, then the 2.5 flag; otherwise the current format is written.
  if (fPreferences)
    WritePreferences(file);
  else if (GetSaveFormatFlag())
    Write25Document(file);
  else
    WriteCurrentFormat(file);
}

void TZNDoc::WriteCurrentFormat(TFile& file) {
  fWorld->SetSaveOption(gSaveOption);
  // The writing flag is set only while the write runs. It is cleared on success and on failure
  // alike.
  fWorld->SetWritingInProgress(1);
  // The document type and the two listed types are written big-endian; any other type is written
  // as text.
  const int16_t kind = IsBigEndianType(fFileType) ? kBigEndianObjects : kTextObjects;
  TFileStream* stream = NewFileStream(&file, kind);
  try {
    TLink* root = fWorld->GetRoot();
    TObjectWriter* writer = WriteObjectsWithList(root, 1, root, kind, stream);
    FailNIL(writer);
    writer->Free();
  } catch (ZNException*) {
    delete stream;
    fWorld->SetWritingInProgress(0);
    throw;
  }
  delete stream;
  fWorld->SetWritingInProgress(0);
}

Handle TZNDoc::Write25ToHandle() {
  ClassList classes = LoadClassList();
  try {
    TLink* root = fWorld->GetRoot();
    // With no stream, the writer keeps its bytes in memory. TakeHandle then passes them on.
    TObjectWriter* writer = WriteObjects(
        root, 1, root, kBigEndianObjects,
        [](TLink* object, TObjectWriter& writer, void* data) {
          // An object that is not listed writes its tags. A quietly listed object writes none. An
          // asked-about object writes none and calls ReportTagDropped first.
          switch (static_cast<ClassList*>(data)->Find(FourCCOfObject(object))) {
            case 0: object->ListTagsFor(writer, false); break;
            case 2: ReportTagDropped(); break;  // asks once; No ends the save silently
            default: break;
          }
        },
        nullptr, &classes);
    Handle bytes = writer->TakeHandle();
    writer->Free();
    // The class-list resource is released on both the success path and the failure path.
    ReleaseResource(classes.resource);
    return bytes;
  } catch (ZNException*) {
    ReleaseResource(classes.resource);
    throw;
  }
}

void TZNDoc::Write25Document(TFile& file) {
  // Prepared bytes are used only once. The handle is disposed of before the write error is
  // checked, so a failed write does not keep it.
  Handle bytes = fPrepared25 ? fPrepared25 : Write25ToHandle();
  fPrepared25 = nullptr;
  int32_t count = GetHandleSize(bytes);
  const int16_t error = file.Write(*bytes, count);
  DisposeHandle(bytes);
  FailOSErr(error);
}

void TZNDoc::SaveToFile(const Str255& path) {
  // The 2.5 bytes are built before the base save starts. The base save then reaches WriteDocument,
  // which takes them in Write25Document.
  if (GetSaveFormatFlag() && !fPreferences) {
    DisposeIfHandle(fPrepared25);
    fPrepared25 = Write25ToHandle();
  }
  try {
    TDocument::SaveToFile(path);
  } catch (ZNException*) {
    // Bytes left over after a failed save are disposed of, so the next save builds them fresh.
    fPrepared25 = DisposeIfHandle(fPrepared25);
    throw;
  }
}

void TZNDoc::WritePreferences(TFile& file) {
  TFileStream* stream = NewFileStream(&file, kBigEndianObjects);
  try {
    TLink* root = fWorld->GetRoot();
    TObjectWriter* writer = WriteObjects(
        root, 1, root, kBigEndianObjects,
        [](TLink* object, TObjectWriter& writer, void* data) {
          // The world chooses each object's tags; it is passed through the data pointer.
          static_cast<TDocumentWorld*>(data)->ListPreferenceTags(object, writer);
        },
        stream, fWorld);
    FailNIL(writer);
    writer->Free();
  } catch (ZNException*) {
    delete stream;
    throw;
  }
  delete stream;
}

std::string TZNDoc::PreferencesPath() { return platform::ConfigurationDirectory() + "QLPREFS4.QL"; }

mode_t TZNDoc::SavedFileMode(const std::string& path) const {
  // The preferences file is created readable and writable by its owner only.
  return fPreferences ? kPrivateMode : TDocument::SavedFileMode(path);
}

void TZNDoc::SavePreferences() {
  const std::string path = PreferencesPath();
  const uint32_t savedType = fFileType, savedCreator = fCreator;
  // Paths longer than 255 characters do not fit a Str255, so nothing is saved.
  if (path.size() <= 255) {
    // The preferences flag steers WriteDocument to WritePreferences. The flag, the file type and
    // the creator are restored whether or not the save worked.
    fFileType = kPreferencesType;
    fPreferences = 1;
    const int16_t error = ErrorOfFailure([&] { TDocument::SaveToFile(Str255::FromCString(path.c_str())); });
    fPreferences = 0;
    fFileType = savedType;
    fCreator = savedCreator;
    // A failed save is reported here and does not touch the change count.
    if (error != 0) {
      ErrorAlert(error, 0);
      return;
    }
  }
  // After a preferences save, a document with no changes is given a change count of 1.
  if (fChangeCount == 0) SetChangeCount(1);
}

void TZNDoc::ReportSaveLoadError(const Str255& path, int16_t error, bool saving) {
  gAlertSubject = path;
  // The path becomes the alert's subject, and the message item depends on the direction, saving or
  // opening.
  ErrorAlert(error, MessageNumber(kFrameworkList, saving ? kSaveItem : kOpenItem));
}

int TZNDoc::AskAboutDocument(int16_t message, unsigned type) {
  // The buffer is zeroed, so a string that fails to load gives empty text.
  char buffer[1024] = {};
  platform::LoadString(GetResourceLibrary3(), static_cast<platform::UINT>(message), buffer, sizeof buffer);
  return AskAboutDocument(std::string(buffer), type);
}

int TZNDoc::AskAboutDocument(std::string text, unsigned type) {
  Str255 name = fTitle;
  if (name.Length() == 0) NewUntitledName(name);
  // An untitled document shows a new untitled name in place of %1.
  ReplaceAll(text, "%1", name.Text());
  return platform::MessageBox(nullptr, text.c_str(), "", type);
}

bool TZNDoc::PlatformDoSave(const Str255* path, bool replace) {
  Str255 target = path ? *path : fPathName;
  // Without a path the shell must prompt for one. Having no shell, or a refused prompt, ends the
  // save as not done.
  if (!path && !(gShell && gShell->PromptSavePath(this, target))) return false;
  try {
    SaveToFile(target);
  } catch (ZNException* failure) {
    // A silent failure (a refused question) is no error to report.
    if (failure->fError != 0) ReportSaveLoadError(target, failure->fError, true);
    // The failure stops here: callers only learn false, and an error of 0 shows no alert.
    delete failure;
    return false;
  }
  // Only a replacing save adopts the new path and the title taken from it.
  if (replace) {
    fPathName = target;
    Str255 name;
    FSSpecRecord spec;
    spec.name = target;
    GetFileSpecName(spec, name);
    SetTitleFromString(name);
  }
  SetChangeCount(0);
  return true;
}

bool TZNDoc::SaveModified() {
  // A blocked or worldless document never asks and may always close.
  if (!fWorld || fWorld->IsSaveBlocked()) return true;
  const bool modified = IsModified();
  bool result = true;
  if (modified) {
    const int answer = AskAboutDocument(std::string("Save changes to %1?"), platform::MB_YESNOCANCEL);
    if (answer == platform::IDCANCEL) return false;
    // Yes saves in place when there is a path and prompts for one otherwise. No goes on without
    // saving.
    if (answer == platform::IDYES) result = DoSave(fPathName.Length() ? &fPathName : nullptr, true);
  }
  if (!result) return false;
  const bool playOnly = fWorld->GetPlayOnly() != 0;
  // A second question comes for play-only documents, and for 2.5 documents that are modified or
  // were not read from an older file. For example, an unmodified 2.5 document read from an older
  // file is not asked again.
  if (!playOnly && !(IsFormat25() && (!fReadFromOlder || modified))) return result;
  const int answer = AskAboutDocument(playOnly ? kPlayOnlyMessage : kOlderFormatMessage, platform::MB_YESNOCANCEL);
  if (answer == platform::IDCANCEL) return false;
  if (answer == platform::IDNO) return true;
  // Yes clears play-only or the 2.5 format, then saves through a prompt. If that save fails, the
  // earlier value is put back.
  const int16_t old = playOnly ? fWorld->SetPlayOnly(0) : static_cast<int16_t>(SetFormat25(false));
  const bool saved = DoSave(nullptr, true);
  if (!saved) {
    if (playOnly)
      fWorld->SetPlayOnly(old);
    else
      SetFormat25(old != 0);
  }
  return saved;
}

bool TZNDoc::DoSave(const Str255* path, bool replace) {
  if (fWorld->IsSaveBlocked()) return false;
  // Saving to a given path over a file read in an older format needs confirmation first.
  if (fReadFromOlder && path) return ConfirmOverwriteOlder(*path, replace);
  auto clearChoices = [] {
    SetSaveFormatFlag(0);
    gPlayOnlyChoice = 0;
  };
  if (fReadFromOlder) {
    // Clearing the choices makes WriteDocument write the current form. On success the document
    // takes its format and play-only state from whatever the choices hold after the save.
    clearChoices();
    const bool saved = PlatformDoSave(nullptr, replace);
    if (saved) {
      fReadFromOlder = 0;
      SetFormat25(GetSaveFormatFlag() != 0);
      fWorld->SetPlayOnly(gPlayOnlyChoice);
    }
    clearChoices();
    return saved;
  }
  // Choices are seeded from the document so the save keeps its format and play-only state. They
  // are cleared again after every save, successful or not.
  gPlayOnlyChoice = fWorld->GetPlayOnly();
  SetSaveFormatFlag(IsFormat25() ? 1 : 0);
  const bool saved = PlatformDoSave(path, replace);
  if (saved) {
    SetFormat25(GetSaveFormatFlag() != 0);
    fWorld->SetPlayOnly(gPlayOnlyChoice);
  }
  clearChoices();
  return saved;
}

bool TZNDoc::DoIdle(int16_t phase) {
  if (fWorld) fWorld->DoIdle(phase);
  // The answer is always false.
  return false;
}

int16_t TZNDoc::DoKeyDown(int16_t character, int32_t keyData, EventRecord* event) {
  const int16_t taken = fWorld ? fWorld->DoKeyDown(character, keyData, event) : 0;
  // A zero answer from the world, or having no world, passes the key to the base class.
  return taken ? taken : TStandardFileDocument::DoKeyDown(character, keyData, event);
}

int16_t TZNDoc::DoCommandKey(int16_t character, int32_t keyData) {
  const int16_t taken = fWorld ? fWorld->DoCommandKey(character, keyData) : 0;
  return taken ? taken : TStandardFileDocument::DoCommandKey(character, keyData);
}

TDocumentScriptObject* TZNDoc::GetScriptDocument() {
  // Created on first request. It stays null when no factory is set.
  if (!fScriptObject && gScriptObjectFactory) fScriptObject = gScriptObjectFactory(this);
  return fScriptObject;
}

bool TZNDoc::SaveAsByName(const Str255& path) { return PlatformDoSave(&path, true); }

bool TZNDoc::CanCloseFrame() {
  // A run stopper that answers true keeps the frame open without asking about saving.
  if (gRunStopper && gRunStopper()) return false;
  return SaveModified();
}

platform::HMENU TZNDoc::GetDefaultMenu() {
  // Shared by every document, loaded from the resource libraries on first use.
  static const platform::HMENU playerMenu = [] {
    const auto name = platform::MAKEINTRESOURCE(kPlayerMenu);
    for (platform::HMODULE library : {GetResourceLibrary1(), GetResourceLibrary2(), GetResourceLibrary3()})
      if (platform::HMENU menu = library ? platform::LoadMenu(library, name) : nullptr) return menu;
    return static_cast<platform::HMENU>(nullptr);
  }();
  // Only player mode gets this menu.
  return fWorld && fWorld->IsPlayerMode() ? playerMenu : nullptr;
}

bool TZNDoc::ConfirmOverwriteOlder(const Str255& path, bool replace) {
  // Anything but OK leaves the document and the file untouched.
  if (AskAboutDocument(kOverwriteOlderMessage, platform::MB_OKCANCEL) != platform::IDOK) return false;
  const int32_t keptFormat = fFormatCode;
  SetFormat25(false);
  fReadFromOlder = 0;
  SetSaveFormatFlag(0);
  gPlayOnlyChoice = 0;
  const bool saved = PlatformDoSave(&path, replace);
  if (!saved) {
    // A failed save restores the format code and the older-file mark. The save flag and the
    // play-only choice stay cleared.
    fFormatCode = keptFormat;
    fReadFromOlder = 1;
  }
  return saved;
}

void TZNDoc::ImportFromFile(TFile& file) {
  if (fImportKind == 0) return;
  // The file stays open, with writing shut out for others, until the import ends, and it is closed
  // on both paths.
  FailOSErr(file.OpenExisting(kFileShareDenyWrite));
  try {
    ImportFile(file);
  } catch (ZNException*) {
    file.Close();
    throw;
  }
  file.Close();
}

void TZNDoc::ReadImportedText(Handle text) {
  auto* reader = new TTextObjectReader;
  // The reader takes the stream over the text handle and frees it with itself.
  reader->ITextObjectReader(NewHandleStream(0, text), fWorld->GetRoot(), nullptr, nullptr);
  ShowImportStep(kImportReading);
  try {
    reader->ReadAll(ImportProgress);
  } catch (ZNException* failure) {
    reader->ReleasePending();
    reader->Free();
    if (IsFormatError(failure->fError)) failure->fError = kUnreadable;
    throw;
  }
  fWorld->ClearReadingFlag();
  ShowImportStep(kImportFinishing);
  // The reading flag is cleared before finishing. FinishAndFree also frees the reader.
  reader->FinishAndFree(ImportProgress);
}

void TZNDoc::ImportFile(TFile& file) {
  // An import into an open document takes precedence over a new-document import.
  const int32_t kind = fImportKind ? fImportKind : fNewImportKind;
  if (kind == 0) return;
  Handle text = NewHandle(kImportHandleSize);
  FailNIL(text);
  const double scale = fWorld ? fWorld->ImportLengthScale() : 1.0;
  if (gShell) gShell->BeginImport();
  try {
    ShowImportStep(kImportConverting);
    SetHandleSize(text, 0);
    // Only the DXF kinds reach the converter. Other kinds leave the text empty, so nothing is
    // read.
    if (gConverter && (kind == kDXFImport || kind == kDXFImportNew)) {
      const ImportViewSize view = fWorld ? fWorld->MainViewSize() : ImportViewSize{};
      FailOSErr(gConverter(file, text, scale, view, ShowConverterShare, kImportTextVersion));
    }
    if (GetHandleSize(text) > 0) ReadImportedText(text);
    // A new import becomes a document whose title ends in "-2". An import into an open document
    // counts as a change and refreshes the window.
    if (fImportKind == 0) {
      fFileType = kDocumentType;
      Str255 title = fTitle;
      title.AppendCString("-2");
      SetTitleFromString(title);
    } else {
      SetChangeCount(fChangeCount + 1);
      fWorld->RefreshWindow();
    }
  } catch (ZNException* failure) {
    DisposeHandle(text);
    if (gShell) gShell->EndImport();
    // A cancelled import ends quietly. Any other failure passes on, and EndImport runs on every
    // path.
    if (failure->fError != kCancelled) throw;
    delete failure;
    return;
  }
  DisposeHandle(text);
  if (gShell) gShell->EndImport();
}
