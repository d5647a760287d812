// The document base: names, views and windows, and saves that never lose the old file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TDocument.h"
#include "TFile.h"
#include "TFourCC.h"
#include "TempDirectory.h"
#include "ZNException.h"

namespace {

// Writes its text in two pieces; the file may fail the second write.
class TextDocument : public TStandardFileDocument {
public:
  // The document's file type is TEXT with the creator code "KN  ".
  TextDocument() { IStandardFileDocument(FourCC("TEXT"), FourCC("KN  ")); }
  void WriteDocument(TFile& file) override {
    // The base writer runs first. Only that part adds the print record once SetSavePrintInfo is
    // on.
    TDocument::WriteDocument(file);
    // The text goes out as "new" and then " contents", two writes, so that FailingFile can fail
    // the second one.
    for (const std::string& piece : {text.substr(0, 3), text.substr(3)}) {
      int32_t count = static_cast<int32_t>(piece.size());
      FailOSErr(file.Write(piece.data(), count));
    }
  }
  std::string text = "new contents";
  bool failSecondWrite = false;

protected:
  TFile* NewSaveFile(const Str255& name) override {
    // Without failSecondWrite, the base class makes the usual save file.
    if (!failSecondWrite) return TDocument::NewSaveFile(name);
    return new FailingFile(name);
  }

private:
  class FailingFile : public TFile {
  public:
    using TFile::TFile;
    int16_t Write(const void* buffer, int32_t& count) override {
      // The first write goes through, and the second and every later write answer -34.
      return ++writes > 1 ? int16_t{-34} : TFile::Write(buffer, count);
    }
    int writes = 0;
  };
};

class Window : public TObject, public TDocumentWindow {
public:
  explicit Window(bool shown, bool closesDocument = false) : shown(shown), closes(closesDocument) {}
  bool IsShown() const override { return shown; }
  bool ClosesDocument() const override { return closes; }
  bool OpensInitially() const override { return true; }
  void Open() override { ++opened; }
  void Close() override { ++closed; }
  bool shown, closes;
  int opened = 0, closed = 0;
};

// Counts the folder's entries, to show that no temporary file is left behind.
size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

}  // namespace

TEST(TDocument, UntitledNamesCountEveryNewDocument) {
  TextDocument document;
  Str255 first, second;
  document.NewUntitledName(first);
  document.NewUntitledName(second);
  // The number follows the ten characters of "Untitled #".
  const int n = std::atoi(first.Text() + 10);
  EXPECT_EQ(std::string(first.Text(), 10), "Untitled #");
  // Whatever number the counter starts at, the next call is one higher.
  EXPECT_EQ(std::string(second.Text()), "Untitled #" + std::to_string(n + 1));
}

TEST(TDocument, ViewsAreRegisteredOnceAndOnlyWindowsEnterTheWindowList) {
  TextDocument document;
  TObject view;
  Window window(true);
  document.AddView(&view);
  // Adding the same view a second time changes nothing, so two views are counted.
  document.AddView(&view);
  document.AddView(&window);
  EXPECT_EQ(document.GetViews()->GetSize(), 2);
  EXPECT_EQ(document.GetWindows()->GetSize(), 1);
  document.RemoveView(&window);
  EXPECT_EQ(document.GetWindows()->GetSize(), 0);
}

TEST(TDocument, ClosingTheOnlyShownWindowClosesTheDocument) {
  TextDocument document;
  Window a(true), b(true), hidden(false);
  for (Window* w : {&a, &b, &hidden}) document.AddWindow(w);
  document.CloseWindow(&a);  // one of two shown: only that one
  EXPECT_EQ(a.closed, 1);
  EXPECT_EQ(b.closed, 0);
  a.shown = false;
  document.CloseWindow(&b);  // the only shown one: the whole document
  // Closing the whole document also closes the hidden window.
  EXPECT_EQ(hidden.closed, 1);
  EXPECT_EQ(b.closed, 1);
  // ShowWindows opens the hidden window, which answers true to OpensInitially.
  document.ShowWindows();
  EXPECT_EQ(hidden.opened, 1);
}

TEST(TDocument, ASaveReplacesTheFileAndKeepsItsMode) {
  TempDirectory folder;
  const std::string path = folder.File("doc.txt");
  TempDirectory::Put(path, "old");
  // The file gets mode 0640 before the save, and the test checks that the replaced file keeps it.
  chmod(path.c_str(), 0640);
  TextDocument document;
  document.SaveToFile(folder.Name("doc.txt"));
  EXPECT_EQ(TempDirectory::Contents(path), "new contents");
  struct stat saved{};
  stat(path.c_str(), &saved);
  EXPECT_EQ(saved.st_mode & 0777, 0640u);
  // A single entry means the save left no temporary file next to the document.
  EXPECT_EQ(FilesIn(folder.File("")), 1u);
}

TEST(TDocument, ASaveThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  TempDirectory folder;
  const std::string path = folder.File("doc.txt");
  // The embedded NUL makes the check compare all 14 bytes, not just a C string.
  const std::string old("old bytes\0kept", 14);
  TempDirectory::Put(path, old);
  TextDocument document;
  document.failSecondWrite = true;
  // The -34 from the failing second write reaches the caller as the failure.
  EXPECT_EQ(ErrorOfFailure([&] { document.SaveToFile(folder.Name("doc.txt")); }), -34);
  EXPECT_EQ(TempDirectory::Contents(path), old);
  EXPECT_EQ(FilesIn(folder.File("")), 1u);
  // A folder that cannot be written to fails before anything is touched.
  EXPECT_NE(ErrorOfFailure([&] { document.SaveToFile(Str255::FromCString("/nonexistent-folder/doc.txt")); }), 0);
}

TEST(TDocument, WithoutSavePrintInfoNoPrintRecordBytesAreWritten) {
  TempDirectory folder;
  TextDocument document;
  Handle record = NewHandle(TDocument::kPrintRecordSize);
  document.SetPrintRecord(record);
  document.text = "abcdef";
  document.SaveToFile(folder.Name("a"));
  EXPECT_EQ(TempDirectory::Contents(folder.File("a")).size(), 6u);
  document.SetSavePrintInfo(1);
  document.SaveToFile(folder.Name("a"));
  // 126 bytes are the six text bytes followed by the print record.
  EXPECT_EQ(TempDirectory::Contents(folder.File("a")).size(), 126u);
}

TEST(GetFileSpecName, TakesTheNameAfterTheLastSlash) {
  FSSpecRecord spec;
  spec.name = Str255::FromCString("/home/user/pendulum.kn");
  Str255 name;
  GetFileSpecName(spec, name);
  // Only the text after the last slash is kept.
  EXPECT_STREQ(name.Text(), "pendulum.kn");
}

TEST(TDocument, StatusTextsAreTheCommandsDescriptionsElseTheirNames) {
  TextDocument document;
  const struct {
    int32_t command;
    const char* text;
  } cases[] = {{30, "Saves the document"}, {101, "Undo"}, {0, ""}};
  for (const auto& c : cases) {
    Str255 text = Str255::FromCString("old");
    document.GetCommandStatusText(c.command, text);
    EXPECT_STREQ(text.Text(), c.text) << c.command;
  }
}
