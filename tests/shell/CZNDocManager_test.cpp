// The save dialog's three formats: the one it opens on and the one chosen.
#include "CZNDocManager.h"

#include <gtest/gtest.h>

#include "GetResource.h"
#include "TLink.h"
#include "TZNDoc.h"
#include "ZNException.h"
#include "platform/file_dialog.h"
#include "platform/module.h"

namespace {

// Loads kndll as the resource library and routes every file dialog to a responder that records the
// request in asked and returns answer. TearDown undoes both and resets the save format flag and
// gPlayOnlyChoice, so one case's choice cannot leak into the next.
class DocManagerTest : public ::testing::Test {
protected:
  platform::HMODULE library = nullptr;
  platform::FileDialogRequest asked;
  platform::FileDialogAnswer answer;
  CZNDocManager manager;

  void SetUp() override {
    library = platform::LoadLibrary("kndll");
    SetResourceLibrary1(library);
    platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
      asked = request;
      return answer;
    });
  }
  void TearDown() override {
    platform::SetFileDialogResponder(nullptr);
    SetResourceLibrary1(nullptr);
    if (library) platform::FreeLibrary(library);
    SetSaveFormatFlag(0);
    gPlayOnlyChoice = 0;
  }
  // The next dialog answers OK with this path and this filter index.
  void Choose(const std::string& path, platform::DWORD format) {
    answer.result = platform::IDOK;
    answer.path = path;
    answer.filterIndex = format;
  }
};

}  // namespace

TEST_F(DocManagerTest, TheTemplateStringsGiveTheDocumentExtension) {
  EXPECT_EQ(TemplateString(4), ".kn");
  EXPECT_EQ(TemplateString(1), "Kinemora");
  EXPECT_EQ(TemplateString(9), "");
}

TEST_F(DocManagerTest, SaveOpensOnTheLastFormatAndKeepsTheChosenOne) {
  // Each case gives the older-format flag and play-only choice before saving, the filter index the
  // dialog must open on, the index the user picks, and the two settings expected afterwards.
  struct Case {
    int16_t olderFlag, playOnly;
    platform::DWORD shown, chosen;
    int16_t olderAfter, playOnlyAfter;
  } cases[] = {
      {0, 0, 1, 1, 0, 0},  // the current format
      {1, 0, 2, 3, 0, 1},  // last saved as 2.5, now Player Only
      {1, 1, 3, 2, 1, 0},  // Player Only wins over the older format
      {0, 1, 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The trace reads shown then chosen: shown 2 and chosen 3 print as 23.
    SCOPED_TRACE(c.shown * 10 + c.chosen);
    SetSaveFormatFlag(c.olderFlag);
    gPlayOnlyChoice = c.playOnly;
    Choose("/tmp/saved/world", c.chosen);
    Str255 path = Str255::FromCString("world.kn");
    ASSERT_TRUE(manager.PromptSavePath(nullptr, path));
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.filterIndex, c.shown);
    EXPECT_EQ(asked.fileName, "world.kn");
    // The returned path is the chosen one with ".kn" added: "/tmp/saved/world" becomes
    // "/tmp/saved/world.kn".
    EXPECT_EQ(std::string(path.Text(), static_cast<size_t>(path.Length())), "/tmp/saved/world.kn");
    EXPECT_EQ(GetSaveFormatFlag(), c.olderAfter);
    EXPECT_EQ(gPlayOnlyChoice, c.playOnlyAfter);
  }
  // asked still holds the last case's request; it offers three formats, and the second and third
  // are checked by description.
  ASSERT_EQ(asked.filters.size(), 3u);
  EXPECT_EQ(asked.filters[1].description, "Kinemora 2.5");
  EXPECT_EQ(asked.filters[2].description, "Player Only");
}

TEST_F(DocManagerTest, CancelAndOverlongPathsSaveNothing) {
  SetSaveFormatFlag(1);
  Str255 path = Str255::FromCString("kept.kn");
  answer.result = platform::IDCANCEL;
  EXPECT_FALSE(manager.PromptSavePath(nullptr, path));
  EXPECT_EQ(std::string(path.Text(), static_cast<size_t>(path.Length())), "kept.kn");
  EXPECT_EQ(GetSaveFormatFlag(), 1) << "a cancelled save keeps the format";

  // 5 + 248 + 3 = 256 characters.
  Choose("/tmp/" + std::string(248, 'x') + ".kn", 1);  // 256 characters: fits the dialog, not a document path
  // PromptSavePath raises a failure instead of returning false; ErrorOfFailure catches it and
  // yields its error code.
  EXPECT_EQ(ErrorOfFailure([&] { manager.PromptSavePath(nullptr, path); }), CZNDocManager::kBadFileName);
  EXPECT_EQ(std::string(path.Text(), static_cast<size_t>(path.Length())), "kept.kn");
}

TEST_F(DocManagerTest, OpenOffersTheDocumentsAndEveryFile) {
  Choose("/tmp/a.kn", 0);
  std::string name;
  ASSERT_TRUE(manager.DoPromptFileName(name, "Open", 0, true));
  EXPECT_TRUE(asked.open);
  EXPECT_EQ(name, "/tmp/a.kn");
  // Opening offers two filters, and the first matches only *.kn.
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].patterns, std::vector<std::string>{"*.kn"});
}
