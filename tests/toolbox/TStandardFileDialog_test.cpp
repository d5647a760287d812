/*
 * Tests how the standard file dialog uses the shared name buffer gFileDialogFileName. Construction
 * zeroes the buffer, copies in the initial name cut to 253 characters, points lpstrFile at it with
 * nMaxFile 254, and clears gFileDialogFlag. FileDialogResponding stands in for the user, so that
 * DoModal's request can be inspected and its answer fed back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TStandardFileDialog.h"
#include "responders.h"

using namespace platform;

namespace {

const unsigned char kPrompt[] = "\x0aSave World";
const unsigned char kEmpty[] = "";

TEST(TStandardFileDialog, WorksInTheSharedNameBufferClearedAndGivenTheNameCutToFit) {
  struct Case { std::string name, kept; };
  // 300 characters are cut to 253, 253 fit whole, and the buffer is prefilled with 'x' to prove
  // every byte after the name is zeroed.
  const std::string longName(300, 'n');
  for (const Case& c : {Case{"pendulum.ql", "pendulum.ql"}, Case{longName, longName.substr(0, 253)},
                        Case{std::string(253, 'e'), std::string(253, 'e')}, Case{"", ""}}) {
    std::memset(gFileDialogFileName, 'x', sizeof gFileDialogFileName);
    gFileDialogFlag = 1;
    TStandardFileDialog dialog(TRUE, "ql", c.name.c_str(), OFN_HIDEREADONLY, "Worlds|*.ql||", nullptr, kPrompt);
    EXPECT_EQ(std::string(gFileDialogFileName), c.kept);
    for (size_t i = c.kept.size(); i < sizeof gFileDialogFileName; ++i) ASSERT_EQ(gFileDialogFileName[i], 0) << i;
    EXPECT_EQ(dialog.m_ofn.lpstrFile, gFileDialogFileName);
    EXPECT_EQ(dialog.m_ofn.nMaxFile, 254u);
    EXPECT_EQ(gFileDialogFlag, 0);
  }
  // With a null name the buffer is left empty.
  TStandardFileDialog noName(TRUE, nullptr, nullptr, 0, nullptr, nullptr, kEmpty);
  EXPECT_STREQ(gFileDialogFileName, "");
}

TEST(TStandardFileDialog, ShowsThePromptAsCaptionAndTheCallersFlagInCheckBox1002) {
  struct Case { const unsigned char* prompt; int16_t flag; bool hasBox; std::string caption; bool checked; };
  for (const Case& c : {Case{kPrompt, 1, true, "Save World", true}, Case{kPrompt, 0, true, "Save World", false},
                        Case{kEmpty, 1, false, "", false}}) {
    FileDialogRequest seen;
    FileDialogResponding r([&](const FileDialogRequest& request) {
      seen = request;
      return FileDialogAnswer{IDOK, "/tmp/saved.ql", 0, {}};
    });
    TStandardFileDialog dialog(FALSE, "ql", "untitled", OFN_OVERWRITEPROMPT, "Worlds|*.ql||", nullptr, c.prompt);
    if (c.hasBox) dialog.AddCheckBox(kFileDialogCheckBox, "Save option");
    // The box is set opposite to the expected state, so the result shows that
    // gFileDialogCheckBoxFlag decides it.
    if (c.hasBox) dialog.CheckDlgButton(kFileDialogCheckBox, c.checked ? BST_UNCHECKED : BST_CHECKED);
    gFileDialogCheckBoxFlag = c.flag;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.fileName, "untitled");
    EXPECT_EQ(seen.hasCheckBox, c.hasBox);
    EXPECT_EQ(seen.checked, c.checked);
    EXPECT_STREQ(gFileDialogFileName, "/tmp/saved.ql") << "the chosen path lands in the shared buffer";
  }
  gFileDialogCheckBoxFlag = 0;
}

TEST(TStandardFileDialog, APathLongerThanTheSharedBufferIsRefusedNotCut) {
  // 254 characters plus a terminator do not fit the 254-byte buffer, so the answer is refused and
  // the old name stays.
  const std::string path = "/" + std::string(253, 'p');
  FileDialogResponding r([&](const FileDialogRequest&) { return FileDialogAnswer{IDOK, path, 0, {}}; });
  TStandardFileDialog dialog(TRUE, nullptr, "old.ql", 0, nullptr, nullptr, kEmpty);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_STREQ(gFileDialogFileName, "old.ql");
}

}  // namespace
