// The application document: round trips, unreadable files, the questions
// before saves and closes, the older form, preferences and imports.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "PendulumParts.h"
#include "RecordObjects.h"
#include "GetResource.h"
#include "Menus.h"
#include "TFile.h"
#include "TFourCC.h"
#include "TModelRoot.h"
#include "TZNDoc.h"
#include "TempDirectory.h"
#include "ZNException.h"
#include "platform/message_box.h"
#include "platform/module.h"

namespace {

// The world each test document gets from the factory set in SetUp: a model root numbered -300.
// Tests set its flags to steer saves, play-only and menus, and its counters record the calls it
// receives.
class World : public TModelRoot, public TDocumentWorld {
public:
  World() {
    Initialize();
    SetNumber(-300);
  }
  ~World() override {
    while (GetSize() > 0) LinkAt(GetSize())->DisconnectAll();
  }
  TLink* GetRoot() override { return this; }
  bool IsSaveBlocked() const override { return saveBlocked; }
  int16_t GetPlayOnly() const override { return playOnly; }
  int16_t SetPlayOnly(int16_t on) override {
    const int16_t old = playOnly;
    playOnly = on;
    return old;
  }
  void SetSaveOption(int16_t) override {}
  void SetWritingInProgress(int16_t) override {}
  void ClearReadingFlag() override {}
  // The object numbered 0 counts as the background body, and LoadDefaultContents is checked for
  // it.
  bool HasBackgroundBody() override { return FindLinkedByNumber(0) != nullptr; }
  void OpenWindow(int16_t) override {}
  void RefreshWindow() override { ++refreshes; }
  // Reaches the converter as its scale, as the import test checks.
  double ImportLengthScale() override { return 0.01; }
  ImportViewSize MainViewSize() const override { return {640, 480}; }
  bool IsPlayerMode() const override { return playerMode; }
  void DoIdle(int16_t) override { ++idles; }
  void DoSetupMenus() override { ++menuSetups; }
  // Only w is handled here, answering 1; other keys answer 0 and go on to the next handler.
  int16_t DoKeyDown(int16_t character, int32_t, EventRecord*) override { return character == 'w' ? 1 : 0; }
  int16_t DoCommandKey(int16_t character, int32_t) override { return character == 'w' ? 1 : 0; }
  TCommand* DoMenuCommand(int16_t, bool& handled) override {
    handled = false;
    return nullptr;
  }
  // Only the root lists a preference tag, so preferences hold the root's options alone.
  void ListPreferenceTags(TLink* object, TObjectWriter& writer) override {
    if (object == this) writer.AddTag(this, tagUIRootOptions);
  }
  // Kind lets a test add a TNewKind as well; it must have fValue and fOther like a note, since it
  // is set up through a TNoteObject pointer.
  template <class Kind = TNoteObject>
  TNoteObject* Add(int16_t number, int32_t value, TLink* other = nullptr) {
    auto* note = new Kind;
    note->Initialize();
    note->SetNumber(number);
    note->fValue = value;
    note->fOther = other;
    Connect(note);
    return note;
  }

  bool saveBlocked = false, playerMode = false;
  int16_t playOnly = 0;
  int refreshes = 0, idles = 0, menuSetups = 0;
};

// The handler after the document: it takes every key it is given.
class NextHandler : public TEventHandler {
public:
  // Answers 2, a value the world never gives, so a test can tell which handler took a key.
  int16_t DoKeyDown(int16_t, int32_t, EventRecord*) override { return ++keys, 2; }
  int16_t DoCommandKey(int16_t, int32_t) override { return ++keys, 2; }
  int keys = 0;
};

// Answers the Save As prompt with a path, or cancels it.
class Shell : public TDocumentShell {
public:
  // An empty answer cancels the prompt; either way the prompt is counted.
  bool PromptSavePath(TZNDoc*, Str255& path) override {
    ++prompts;
    if (answer.empty()) return false;
    path = Str255::FromCString(answer.c_str());
    return true;
  }
  void BeginImport() override { importSteps.push_back("begin"); }
  void ShowImportStep(const Str255& text) override { importSteps.push_back(text.Text()); }
  void ShowImportShare(int32_t percent) override { lastShare = percent; }
  void EndImport() override { importSteps.push_back("end"); }
  std::string answer;
  int prompts = 0;
  std::vector<std::string> importSteps;
  int32_t lastShare = -1;
};

class ZNDoc : public ::testing::Test {
protected:
  void SetUp() override {
    // Each new TZNDoc gets a World, and WorldOf relies on this when it casts.
    SetDocumentWorldFactory([](TZNDoc*) -> TDocumentWorld* { return new World; });
    SetDocumentShell(&shell);
    // Every message box is recorded, then answered with the next queued answer, or with cancel
    // once the queue is empty.
    platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& request) {
      asked.push_back(request.text);
      return answers.empty() ? platform::IDCANCEL : Next();
    });
  }
  // These hooks are process-wide, so each is reset to keep one test's converter, run stopper or
  // save format flag out of the next test.
  void TearDown() override {
    platform::SetMessageBoxResponder(nullptr);
    SetDocumentShell(nullptr);
    SetDocumentWorldFactory(nullptr);
    SetForeignFileConverter(nullptr);
    SetRunStopper(nullptr);
    SetSaveFormatFlag(0);
  }
  int Next() {
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  TZNDoc* NewDoc() {
    auto* document = new TZNDoc;
    // The questions begin with this title, as the older-format test checks.
    document->IZNDoc(FourCC("FzzX"), 0);
    document->SetTitleFromString(Str255::FromCString("pendulum"));
    return document;
  }
  static World& WorldOf(TZNDoc* document) { return *static_cast<World*>(document->GetWorld()); }
  static std::vector<TLink*> LinksOf(TZNDoc* document) {
    std::vector<TLink*> links;
    for (int32_t i = 1; i <= WorldOf(document).GetSize(); ++i) links.push_back(WorldOf(document).LinkAt(i));
    return links;
  }
  // Opens read-only and reads; a failing open or read comes back as its code instead of a throw.
  static int16_t Open(TZNDoc* document, const std::string& path) {
    TFile file(Str255::FromCString(path.c_str()));
    return ErrorOfFailure([&] {
      FailOSErr(file.OpenExisting(kFileRead));
      document->ReadDocument(file);
    });
  }

  // The text form of that many notes, as a converter makes it of a drawing.
  static std::string ImportedNotes(int count) {
    // For count 2 the form is the header, then objects 1 and 2, each a note of code 100 holding
    // the value 1 and ending with -1, then a final -1 that ends the file.
    std::string form = "KMOX QL3X 4.0 \"\" \"Win\" \"\" \"\" \"\" \"\" ";
    for (int i = 1; i <= count; ++i) form += std::to_string(i) + " \"    \" 100 2 2 1 -1 -1 ";
    return form + "-1";
  }
  // Imports a drawing that the converter turns into the text form.
  void Import(TZNDoc* document, const std::string& form, int32_t kind = 2) {
    // The converter is a captureless function, so it reads the form from the static gImportForm
    // and leaves what it was given in the other statics. It reports 50 percent and fills the text
    // handle with the form; the drawing file's own bytes are never read by it.
    gImportForm = form;
    SetForeignFileConverter([](TFile&, Handle text, double scale, ImportViewSize view, ImportShareReport progress,
                               double version) -> int16_t {
      gImportScale = scale;
      gImportView = view;
      gImportVersion = version;
      progress(50);
      SetHandleSize(text, static_cast<int32_t>(gImportForm.size()));
      std::memcpy(*text, gImportForm.data(), gImportForm.size());
      return 0;
    });
    document->SetImportKind(kind);
    TempDirectory::Put(folder.File("drawing.dxf"), "0\nEOF\n");
    TFile file(folder.Name("drawing.dxf"));
    document->ImportFromFile(file);
  }
  static inline std::string gImportForm;
  static inline double gImportScale = 0, gImportVersion = 0;
  static inline ImportViewSize gImportView;

  TempDirectory folder;
  Shell shell;
  std::vector<std::string> asked;
  std::vector<int> answers;
};

}  // namespace

TEST_F(ZNDoc, SaveOpenAndSaveAgainGiveTheSameBytes) {
  TZNDoc* first = NewDoc();
  // Note 1 is added first, and note 2 links to it.
  WorldOf(first).Add(2, 22, WorldOf(first).Add(1, 11));
  // Keeping runs is a record of the world itself, so the read must restore it too.
  WorldOf(first).SetKeepRuns(true);
  first->SaveToFile(folder.Name("a.kn"));
  TZNDoc* second = NewDoc();
  ASSERT_EQ(Open(second, folder.File("a.kn")), 0);
  auto* two = static_cast<TNoteObject*>(WorldOf(second).FindLinkedByNumber(2));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->fOther, WorldOf(second).FindLinkedByNumber(1));
  EXPECT_TRUE(WorldOf(second).KeepsRuns());  // the world's own records
  EXPECT_EQ(second->GetFileFormat(), 5);
  EXPECT_FALSE(second->IsReadFromOlderFormat());
  second->SaveToFile(folder.Name("b.kn"));
  // The second save comes from the read-back world, so equal bytes show nothing was lost or
  // reordered on the way.
  EXPECT_EQ(TempDirectory::Contents(folder.File("a.kn")), TempDirectory::Contents(folder.File("b.kn")));
  delete first;
  delete second;
}

TEST_F(ZNDoc, APendulumSavedAndOpenedGivesTheEngineTheSameWorldAndPeriod) {
  TZNDoc* saved = NewDoc();
  // The saved world holds the pendulum's parts; the opened one starts with cleared parts whose
  // values the read must fill, and the two descriptions must match.
  for (auto& part : PendulumParts()) WorldOf(saved).Connect(part.release());
  saved->SaveToFile(folder.Name("pendulum.kn"));
  TZNDoc* opened = NewDoc();
  for (auto& part : ClearedPendulumParts()) WorldOf(opened).Connect(part.release());
  ASSERT_EQ(Open(opened, folder.File("pendulum.kn")), 0);
  const std::string description = DescribeObjects(LinksOf(opened));
  EXPECT_EQ(description, DescribeObjects(LinksOf(saved)));
  delete saved;
  delete opened;

  EngineRunner engine;
  double step = 0;
  // 300 frames of the read-back description must give a first return time within 0.1 percent of
  // the pendulum's period.
  const auto frames = engine.Run(description, 300, step);
  ASSERT_EQ(frames.size(), 300u);
  EXPECT_NEAR(FirstReturnTime(frames, step), PendulumPeriod(), 1e-3 * PendulumPeriod());
}

TEST_F(ZNDoc, AnUnreadableDocumentGives25003AndLeavesTheWorldAsItWas) {
  TZNDoc* writer = NewDoc();
  WorldOf(writer).Add(1, 11);
  writer->SaveToFile(folder.Name("good.kn"));
  const std::string good = TempDirectory::Contents(folder.File("good.kn"));
  std::string damaged = good;
  damaged[damaged.size() - 20] = '\x7F';  // inside the note's record
  struct Case {
    std::string bytes;
    int16_t error;
  } cases[] = {{"not a document at all", TZNDoc::kUnreadable}, {good.substr(0, good.size() - 9), TZNDoc::kUnreadable},
               {damaged, TZNDoc::kUnreadable}};
  // Plain text, the good file cut short by 9 bytes, and the damaged one must each give kUnreadable
  // while the reader's world keeps only its own note 5.
  for (const Case& c : cases) {
    TempDirectory::Put(folder.File("bad.kn"), c.bytes);
    TZNDoc* reader = NewDoc();
    WorldOf(reader).Add(5, 55);
    EXPECT_EQ(Open(reader, folder.File("bad.kn")), c.error);
    EXPECT_EQ(WorldOf(reader).GetSize(), 1);
    delete reader;
  }
  delete writer;
}

TEST_F(ZNDoc, ADocumentOfAnOlderFormIsOverwrittenOnlyAfterTheQuestion) {
  TempDirectory::Put(folder.File("old.kn"), "older bytes");
  TZNDoc* document = NewDoc();
  WorldOf(document).Add(1, 11);
  document->SetFileFormat(1);
  document->SetReadFromOlderFormat(true);
  const Str255 path = folder.Name("old.kn");
  // Cancel at the older-format question: DoSave answers false, the file keeps its bytes and the
  // document stays marked as read from the older form.
  answers = {platform::IDCANCEL};
  EXPECT_FALSE(document->DoSave(&path, true));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("pendulum was written using an older Kinemora file format.", 0), 0u) << asked[0];
  EXPECT_EQ(TempDirectory::Contents(folder.File("old.kn")), "older bytes");
  EXPECT_TRUE(document->IsReadFromOlderFormat());
  // OK overwrites the file in the current form, format 5.
  answers = {platform::IDOK};
  EXPECT_TRUE(document->DoSave(&path, true));
  EXPECT_NE(TempDirectory::Contents(folder.File("old.kn")), "older bytes");
  EXPECT_EQ(document->GetFileFormat(), 5);
  asked.clear();
  EXPECT_TRUE(document->DoSave(&path, true));  // written once in the current form: no more questions
  EXPECT_TRUE(asked.empty());
  delete document;
}

TEST_F(ZNDoc, ClosingAPlayOnlyDocumentAsksAndACancelledSaveAsKeepsTheFlag) {
  TZNDoc* document = NewDoc();
  WorldOf(document).playOnly = 1;
  // Yes to the player-only question leads to the Save As prompt, which the empty shell answer
  // cancels, so SaveModified answers false and the flag stays 1.
  answers = {platform::IDYES};
  EXPECT_FALSE(document->SaveModified());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("is saved in Player Only format"), std::string::npos);
  EXPECT_EQ(shell.prompts, 1);
  EXPECT_EQ(WorldOf(document).playOnly, 1);
  // No lets the close go ahead without a save.
  answers = {platform::IDNO};
  EXPECT_TRUE(document->SaveModified());
  // A 2.5 document that changed asks with the 2.5 text; Yes saves a copy in the current form.
  WorldOf(document).playOnly = 0;
  document->SetFileFormat(1);
  document->SetChangeCount(1);
  shell.answer = folder.File("copy.kn");
  asked.clear();
  // The first question gets No; the second, about the older form, gets Yes, which prompts for
  // copy.kn and writes it in format 5.
  answers = {platform::IDNO, platform::IDYES};
  EXPECT_TRUE(document->SaveModified());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("cannot be saved in Kinemora 2.5 format"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder.File("copy.kn")));
  EXPECT_EQ(document->GetFileFormat(), 5);
  delete document;
}

TEST_F(ZNDoc, TheOlderFormAsksOnceBeforeAnyFileIsTouched) {
  TempDirectory::Put(folder.File("doc.kn"), "previous");
  TZNDoc* document = NewDoc();
  WorldOf(document).Add<TNewKind>(1, 11);
  WorldOf(document).Add<TNewKind>(2, 22);
  WorldOf(document).Add(3, 33);
  document->SetFileFormat(1);
  const Str255 path = folder.Name("doc.kn");
  // No: DoSave answers false after a single question, and the folder still holds only doc.kn, so
  // not even a temporary file was made.
  answers = {platform::IDNO};
  EXPECT_FALSE(document->DoSave(&path, true));
  EXPECT_EQ(asked.size(), 1u);  // one question for both notes
  EXPECT_EQ(TempDirectory::Contents(folder.File("doc.kn")), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("")), {}), 1);
  asked.clear();
  // Yes writes the older form, which starts with FzzX and keeps note 3; afterwards the document
  // counts as being in that form.
  answers = {platform::IDYES};
  EXPECT_TRUE(document->DoSave(&path, true));
  EXPECT_EQ(asked.size(), 1u);
  const std::string saved = TempDirectory::Contents(folder.File("doc.kn"));
  EXPECT_EQ(saved.substr(0, 4), "FzzX");
  EXPECT_EQ(saved.find(std::string("\0\x1\0d", 4)), std::string::npos);  // the new kinds are left out
  EXPECT_NE(saved.find(std::string("\0\x3\0d", 4)), std::string::npos);
  EXPECT_TRUE(document->IsFormat25());
  delete document;
}

TEST_F(ZNDoc, ADocumentSavedInTheOlderFormOpensWithItsValuesToSinglePrecision) {
  const double values[] = {0.1, 1.0 / 3, -9.81};
  TZNDoc* saved = NewDoc();
  // Record 1202 holds a double, a constant and a double.
  WorldOf(saved).Connect(new TPendulumPart(1, {{1202, {Double(values[0]), Constant(values[1]), Double(values[2])}}}));
  saved->SetFileFormat(1);
  const Str255 path = folder.Name("old.kn");
  // Format 1 writes the older form, whose marker is checked at bytes 6 to 9.
  ASSERT_TRUE(saved->DoSave(&path, true));
  ASSERT_EQ(TempDirectory::Contents(folder.File("old.kn")).substr(6, 4), "KN25");
  TZNDoc* opened = NewDoc();
  // The part to fill is made with the same item kinds, D, C and D, as the saved one.
  auto* part = new TPendulumPart(1, {{1202, {Item{'D'}, Item{'C'}, Item{'D'}}}});
  WorldOf(opened).Connect(part);
  ASSERT_EQ(Open(opened, folder.File("old.kn")), 0);
  const std::vector<Item>& items = *part->Find(1202);
  // Each value comes back as its float rounding: 0.1 reads as (double)(float)0.1, not as 0.1.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(items[i].number, static_cast<double>(static_cast<float>(values[i]))) << i;
  EXPECT_TRUE(opened->IsReadFromOlderFormat());
  delete saved;
  delete opened;
}

TEST_F(ZNDoc, ClosingTheFrameStopsARunningSimulationFirst) {
  // Static so the captureless stopper can reach it; the first call answers true and clears it, and
  // later calls answer false.
  static bool running = true;
  SetRunStopper([] { return std::exchange(running, false); });
  TZNDoc* document = NewDoc();
  // A change count of 1 makes the second close ask whether to save.
  document->SetChangeCount(1);
  EXPECT_FALSE(document->CanCloseFrame());  // the run stops; the frame stays
  EXPECT_TRUE(asked.empty());
  answers = {platform::IDNO};
  EXPECT_TRUE(document->CanCloseFrame());  // nothing runs: the save question
  EXPECT_EQ(asked.size(), 1u);
  delete document;
}

TEST_F(ZNDoc, IdleTimeAndKeysGoToTheWorldFirst) {
  NextHandler next;
  TZNDoc* document = NewDoc();
  document->SetNextHandler(&next);
  // The idle goes to the world, and DoIdle answers false here.
  EXPECT_FALSE(document->DoIdle(0));
  EXPECT_EQ(WorldOf(document).idles, 1);
  EXPECT_EQ(document->DoKeyDown('w', 0, nullptr), 1);
  EXPECT_EQ(document->DoCommandKey('w', 0), 1);
  EXPECT_EQ(next.keys, 0);
  // The world answers 0 for x, so the key passes to the next handler, which answers 2.
  EXPECT_EQ(document->DoKeyDown('x', 0, nullptr), 2);
  EXPECT_EQ(document->DoCommandKey('x', 0), 2);
  EXPECT_EQ(next.keys, 2);
  document->SetNextHandler(nullptr);
  delete document;
}

TEST_F(ZNDoc, SaveNeedsASavableWorldAndSaveAlsoAChange) {
  TZNDoc* document = NewDoc();
  const struct {
    bool blocked;
    int32_t changes;
    bool saveAs, save;
  } cases[] = {{false, 0, true, false}, {false, 2, true, true}, {true, 2, false, false}};
  // With no change only the command checked against saveAs is on; with changes both are on; a
  // blocked world turns both off whatever the count, and command 1753 stays on throughout.
  for (const auto& c : cases) {
    WorldOf(document).saveBlocked = c.blocked;
    document->SetChangeCount(c.changes);
    document->DoSetupMenus();
    EXPECT_EQ(IsCommandEnabled(32), c.saveAs) << c.blocked << c.changes;
    EXPECT_EQ(IsCommandEnabled(30), c.save) << c.blocked << c.changes;
    EXPECT_TRUE(IsCommandEnabled(1753));
  }
  // DoSetupMenus reaches the world once per call.
  EXPECT_EQ(WorldOf(document).menuSetups, 3);
  WorldOf(document).saveBlocked = false;
  delete document;
}

TEST_F(ZNDoc, TheDXFImportCommandComesFromTheImporters) {
  // Static so the captureless factory can record the document it is given.
  static TZNDoc* asked = nullptr;
  TZNDoc* document = NewDoc();
  // Without a factory the command makes nothing.
  EXPECT_EQ(document->DoMenuCommand(1753), nullptr);
  SetDXFImportCommandFactory([](TZNDoc* d) -> TCommand* { return asked = d, nullptr; });
  document->DoMenuCommand(1753);
  EXPECT_EQ(asked, document);
  SetDXFImportCommandFactory(nullptr);
  delete document;
}

TEST_F(ZNDoc, TheScriptObjectIsMadeOnceAndDetachedWithTheDocument) {
  struct ScriptObject : TDocumentScriptObject {
    void Detach() override { detached = true; }
    bool detached = false;
  };
  // Static for the same reason; the factory counts each call.
  static ScriptObject object;
  static int made = 0;
  SetDocumentScriptObjectFactory([](TZNDoc*) -> TDocumentScriptObject* { return ++made, &object; });
  TZNDoc* document = NewDoc();
  EXPECT_EQ(document->GetScriptDocument(), &object);
  EXPECT_EQ(document->GetScriptDocument(), &object);
  // Two calls make one object: the document keeps the first one.
  EXPECT_EQ(made, 1);
  delete document;
  // Deleting the document detaches the object.
  EXPECT_TRUE(object.detached);
  SetDocumentScriptObjectFactory(nullptr);
}

TEST_F(ZNDoc, APlayerModeWorldHasThePlayerMenu) {
  // A world in player mode gets its default menu from the resource library set here, while one out
  // of player mode gets none; afterwards the knerr library is set and this one freed.
  platform::HMODULE library = platform::LoadLibrary("kndll2");
  SetResourceLibrary3(library);
  TZNDoc* document = NewDoc();
  EXPECT_EQ(document->GetDefaultMenu(), nullptr);
  WorldOf(document).playerMode = true;
  EXPECT_NE(document->GetDefaultMenu(), nullptr);
  delete document;
  SetResourceLibrary3(platform::LoadLibrary("knerr"));
  platform::FreeLibrary(library);
}

TEST_F(ZNDoc, SavingByNameAnswersWhetherItSaved) {
  TZNDoc* document = NewDoc();
  // The title becomes the file name alone, without the folder.
  EXPECT_TRUE(document->SaveAsByName(folder.Name("script.kn")));
  EXPECT_STREQ(document->GetTitle().Text(), "script.kn");
  answers = {platform::IDOK};
  // A path into a missing folder fails, and the failure alert is answered OK.
  EXPECT_FALSE(document->SaveAsByName(folder.Name("missing/script.kn")));
  EXPECT_EQ(asked.size(), 1u);  // the failure alert
  delete document;
}

TEST_F(ZNDoc, PreferencesGoToThePrivateConfigurationFolder) {
  // Points the configuration folder into the test folder, so PreferencesPath falls under it.
  setenv("XDG_CONFIG_HOME", folder.File("").c_str(), 1);
  TZNDoc* document = NewDoc();
  document->SavePreferences();
  const std::string path = TZNDoc::PreferencesPath();
  EXPECT_EQ(path.rfind(folder.File(""), 0), 0u);
  struct stat saved{};
  ASSERT_EQ(stat(path.c_str(), &saved), 0);
  // The preference file is readable and writable by its owner only.
  EXPECT_EQ(saved.st_mode & 0777, 0600u);
  EXPECT_EQ(document->GetChangeCount(), 1);  // an unchanged document counts as changed once
  EXPECT_EQ(document->GetFileType(), FourCC("FzzX"));
  delete document;
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ZNDoc, AnImportShowsItsStepsAndScalesToTheWorldsLengthUnit) {
  TZNDoc* document = NewDoc();
  // For one imported note the converter gets the world's 0.01 scale, its 640 by 480 view and
  // version 3.0, and the shell shows each step from begin to end.
  Import(document, ImportedNotes(1));
  EXPECT_EQ(gImportScale, 0.01);
  EXPECT_EQ(gImportView.width, 640);
  EXPECT_EQ(gImportView.height, 480);
  EXPECT_EQ(gImportVersion, 3.0);
  const std::vector<std::string> steps = {"begin", "Converting the DXF file...", "Reading the converted objects...",
                                          "Finishing the import...", "end"};
  EXPECT_EQ(shell.importSteps, steps);
  EXPECT_GT(shell.lastShare, 0);
  EXPECT_EQ(WorldOf(document).GetSize(), 1);
  // The import counts as one change.
  EXPECT_EQ(document->GetChangeCount(), 1);
  delete document;
}

TEST_F(ZNDoc, OnlyDrawingImportsAreConverted) {
  TZNDoc* document = NewDoc();
  gImportScale = 0;
  // Kind 7 skips conversion, so gImportScale keeps the 0 set above and no object is added.
  Import(document, ImportedNotes(1), 7);
  EXPECT_EQ(gImportScale, 0);  // the converter was not called
  EXPECT_EQ(WorldOf(document).GetSize(), 0);
  delete document;
}

TEST_F(ZNDoc, AnImportOfMoreThan1500RecordsStopsWithItsMessage) {
  TZNDoc* document = NewDoc();
  // 1600 notes are above the 1500 limit: one message is shown, no object is added, the change
  // count stays 0 and the end step still shows.
  Import(document, ImportedNotes(1600));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(WorldOf(document).GetSize(), 0);
  EXPECT_EQ(document->GetChangeCount(), 0);
  EXPECT_EQ(shell.importSteps.back(), "end");
  delete document;
}

TEST_F(ZNDoc, NewContentsComeFromTemplate10AndNeedTheBackground) {
  TZNDoc* document = NewDoc();
  // The default contents must include object 0, the background body that World::HasBackgroundBody
  // looks for.
  document->LoadDefaultContents();
  EXPECT_NE(WorldOf(document).FindLinkedByNumber(0), nullptr);
  delete document;
}
