/*
 * Tests CFileDialog and its filter parser without a shown dialog where possible: a
 * FileDialogResponding object supplies a callback that receives the FileDialogRequest built by
 * DoModal and returns the FileDialogAnswer that DoModal then applies. An accepted answer writes
 * the path, with the default extension added when the name has none, into m_ofn's buffer, and sets
 * the filter index and check box state. A cancel, an empty path or a path too long for the buffer
 * all give IDCANCEL and leave the caller's buffer and settings as they were. The last test runs
 * the shown dialog, which a posted quit request ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/file_dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "responders.h"

using namespace platform;

namespace {

TEST(FileDialogFilter, SplitsDescriptionsAndPatterns) {
  struct Case { LPCSTR filter; std::vector<std::pair<std::string, std::vector<std::string>>> expected; };
  // "||" ends the list, so anything after it is ignored; ";" separates patterns within one entry;
  // a missing final "||" still parses; a description without a pattern yields nothing.
  const Case cases[] = {
      {"Worlds (*.ql)|*.ql|All Files (*.*)|*.*||", {{"Worlds (*.ql)", {"*.ql"}}, {"All Files (*.*)", {"*.*"}}}},
      {"Pictures|*.bmp;*.wmf||ignored|*.x||", {{"Pictures", {"*.bmp", "*.wmf"}}}},
      {"No end|*.txt", {{"No end", {"*.txt"}}}},
      {"Dangling description||", {}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    std::vector<FileDialogFilter> got = ParseFileDialogFilter(c.filter);
    // Prints "null" for the nullptr case, since a null char pointer cannot be streamed.
    ASSERT_EQ(got.size(), c.expected.size()) << (c.filter ? c.filter : "null");
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].description, c.expected[i].first);
      EXPECT_EQ(got[i].patterns, c.expected[i].second);
    }
  }
}

TEST(FileDialog, AResponderSeesTheSettingsAndItsAnswerReachesTheCaller) {
  FileDialogRequest seen;
  FileDialogResponding r([&](const FileDialogRequest& request) {
    seen = request;
    FileDialogAnswer a;
    a.result = IDOK;
    a.path = "/tmp/worlds/pendulum";
    a.filterIndex = 2;
    a.checked = true;
    return a;
  });
  // FALSE makes a save dialog, which the request reports as open being false.
  CFileDialog dialog(FALSE, "ql", "start.ql", OFN_OVERWRITEPROMPT, "Worlds|*.ql|All|*.*||");
  dialog.SetWindowText("Save World");
  dialog.AddCheckBox(1002, "Play only");
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_FALSE(seen.open);
  EXPECT_EQ(seen.caption, "Save World");
  EXPECT_EQ(seen.fileName, "start.ql");
  EXPECT_EQ(seen.defaultExtension, "ql");
  EXPECT_EQ(seen.flags, OFN_OVERWRITEPROMPT);
  ASSERT_EQ(seen.filters.size(), 2u);
  // The request carries the 1-based index 1; the answer's 2 is written back to m_ofn.nFilterIndex.
  EXPECT_EQ(seen.filterIndex, 1u);
  EXPECT_TRUE(seen.hasCheckBox);
  EXPECT_EQ(seen.checkBoxLabel, "Play only");
  EXPECT_FALSE(seen.checked);

  // The answered "/tmp/worlds/pendulum" has no extension, so ".ql" is appended.
  EXPECT_EQ(dialog.GetPathName(), "/tmp/worlds/pendulum.ql") << "the default extension is added";
  EXPECT_STREQ(dialog.m_ofn.lpstrFile, "/tmp/worlds/pendulum.ql");
  EXPECT_EQ(dialog.GetFileName(), "pendulum.ql");
  EXPECT_EQ(dialog.GetFileExt(), "ql");
  EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
  EXPECT_EQ(dialog.IsDlgButtonChecked(1002), BST_CHECKED);
  // An id never added to the dialog reads as unchecked.
  EXPECT_EQ(dialog.IsDlgButtonChecked(1003), BST_UNCHECKED) << "a check box the dialog lacks";
}

TEST(FileDialog, TheDefaultExtensionIsAddedOnlyToANameWithoutOne) {
  struct Case { std::string answered, expected; };
  // Only the last path component counts: the dot in "/a.d/" does not stop ".ql" from being added.
  for (const Case& c : {Case{"/a/b", "/a/b.ql"}, Case{"/a/b.txt", "/a/b.txt"}, Case{"/a.d/b", "/a.d/b.ql"},
                        Case{"b", "b.ql"}}) {
    FileDialogResponding r([&](const FileDialogRequest&) { return FileDialogAnswer{IDOK, c.answered, 0, {}}; });
    CFileDialog dialog(TRUE, "ql");
    ASSERT_EQ(dialog.DoModal(), IDOK) << c.answered;
    EXPECT_EQ(dialog.GetPathName(), c.expected);
  }
  FileDialogResponding r([](const FileDialogRequest&) { return FileDialogAnswer{IDOK, "/a/b", 0, {}}; });
  // Without a default extension the answered path is kept as is.
  CFileDialog noExtension(TRUE);
  ASSERT_EQ(noExtension.DoModal(), IDOK);
  EXPECT_EQ(noExtension.GetPathName(), "/a/b");
}

TEST(FileDialog, ACancelOrAPathTooLongForTheBufferAnswersCancelAndKeepsTheName) {
  char small[8] = "old.ql";
  for (const FileDialogAnswer& answer :
       {FileDialogAnswer{IDCANCEL, "/x.ql", 3, true}, FileDialogAnswer{IDOK, "/tmp/far/too/long.ql", 3, true},
        FileDialogAnswer{IDOK, "", 3, true}}) {
    FileDialogResponding r([&](const FileDialogRequest&) { return answer; });
    CFileDialog dialog(TRUE, nullptr, nullptr, 0, "A|*.a|B|*.b||");
    dialog.m_ofn.lpstrFile = small;
    dialog.m_ofn.nMaxFile = sizeof small;
    dialog.AddCheckBox(1002, "Option");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << answer.path;
    EXPECT_STREQ(small, "old.ql");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1002), BST_UNCHECKED);
  }
  // A path that exactly fills the buffer with its NUL is taken.
  FileDialogResponding r([](const FileDialogRequest&) { return FileDialogAnswer{IDOK, "/abc.ql", 0, {}}; });
  CFileDialog dialog(TRUE);
  dialog.m_ofn.lpstrFile = small;
  dialog.m_ofn.nMaxFile = sizeof small;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(small, "/abc.ql");
}

TEST(FileDialog, RunsItsInitialisationBeforeItIsAnswered) {
  struct Captioned : CFileDialog {
    Captioned() : CFileDialog(TRUE) { AddCheckBox(7, "Seven"); }
    // OnInitDialog runs before the request is built, so its caption and check reach the responder;
    // a default-constructed answer ends in IDCANCEL.
    BOOL OnInitDialog() override {
      SetWindowText("From init");
      CheckDlgButton(7, BST_CHECKED);
      return CFileDialog::OnInitDialog();
    }
  } dialog;
  FileDialogRequest seen;
  FileDialogResponding r([&](const FileDialogRequest& request) {
    seen = request;
    return FileDialogAnswer{};
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(seen.caption, "From init");
  EXPECT_TRUE(seen.checked);
}

// The real dialog comes up headless, keeps the program's messages flowing, and a quit request closes it.
LRESULT QuitOnTimer(HWND, UINT message, WPARAM, LPARAM) {
  // Each timer tick posts a quit request with exit code 9.
  if (message == WM_TIMER) PostQuitMessage(9);
  return 0;
}

TEST(FileDialog, TheShownDialogKeepsMessagesFlowingAndQuitCancelsIt) {
  WNDCLASS wc;
  wc.lpfnWndProc = QuitOnTimer;
  wc.lpszClassName = "FileDialogQuitOnTimer";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "FileDialogQuitOnTimer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // A 10 ms timer fires while the dialog is up, so its loop must dispatch the program's own
  // messages.
  SetTimer(w, 1, 10, nullptr);
  CFileDialog dialog(FALSE, "ql", "unsaved.ql", OFN_OVERWRITEPROMPT, "Worlds|*.ql||", CWnd::FromHandle(w));
  dialog.AddCheckBox(1002, "Option");
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The quit cancels the dialog, leaving the initial name.
  EXPECT_EQ(dialog.GetPathName(), "unsaved.ql");
  MSG msg;
  // GetMessage returns FALSE on WM_QUIT, showing the quit request was left for the caller, with 9
  // in wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the quit request is still there";
  EXPECT_EQ(msg.wParam, 9u);
  DestroyWindow(w);
}

}  // namespace
