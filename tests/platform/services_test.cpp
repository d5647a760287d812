/*
 * Tests several platform services and the state they keep between calls. Message boxes offer
 * button sets by type and are answered by an installed responder. A box's message loop keeps
 * running until a quit request closes it. Profile settings are written to and read back from an
 * ini file, cursors are shared by id or library number, and the C numeric locale survives
 * application start. Tests that install a responder or profile file reset it before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/application.h"
#include "platform/cursor.h"
#include "platform/message.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/profile.h"
#include "platform/resource.h"

using namespace platform;

namespace {

TEST(MessageBoxes, OfferTheButtonsOfTheirKindAndAnswerThroughAResponder) {
  struct Case { UINT type; std::vector<int> buttons; };
  // Each box type maps to its buttons in display order; icon flags add none.
  for (const Case& c : {Case{MB_OK | MB_ICONINFORMATION, {IDOK}}, Case{MB_OKCANCEL, {IDOK, IDCANCEL}},
                        Case{MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}},
                        Case{MB_YESNOCANCEL | MB_ICONWARNING, {IDYES, IDNO, IDCANCEL}}})
    EXPECT_EQ(MessageBoxButtons(c.type), c.buttons) << c.type;
  MessageBoxRequest seen{};
  // The responder answers in place of a user: it records the request, and its return value becomes
  // MessageBox's result.
  SetMessageBoxResponder([&](const MessageBoxRequest& r) {
    seen = r;
    return IDNO;
  });
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "kn", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen.text, "Save changes?");
  EXPECT_EQ(seen.caption, "kn");
  EXPECT_EQ(seen.type, MB_YESNOCANCEL | MB_ICONQUESTION);
  // An empty function removes the responder, so later boxes are not answered by this lambda, which
  // refers to a local variable.
  SetMessageBoxResponder({});
}

// A timer of a window keeps firing while a box is up; its quit request closes the box.
LRESULT QuitOnTimer(HWND, UINT message, WPARAM, LPARAM) {
  // Posting quit from the timer inside the box's loop makes MessageBox return IDCANCEL, and the
  // quit request is still there for the caller's loop afterwards.
  if (message == WM_TIMER) PostQuitMessage(5);
  return 0;
}

TEST(MessageBoxes, MessagesKeepFlowingWhileABoxIsUpAndQuitClosesIt) {
  WNDCLASS wc;
  wc.lpfnWndProc = QuitOnTimer;
  wc.lpszClassName = "QuitOnTimer";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "QuitOnTimer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The 10 ms timer fires while the box is up, so the box closes with no responder installed.
  SetTimer(w, 1, 10, nullptr);
  EXPECT_EQ(MessageBox(nullptr, "Continue?", "kn", MB_OKCANCEL), IDCANCEL);
  MSG msg;
  // GetMessage returns false for the pending quit and puts its exit code, 5, in wParam.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the quit request is still there";
  EXPECT_EQ(msg.wParam, 5u);
  DestroyWindow(w);
}

TEST(Profile, SettingsRoundTripThroughTheIniFile) {
  // The process id keeps this file apart from other runs that share the temp directory.
  std::string path = std::filesystem::temp_directory_path() / ("kn-profile-" + std::to_string(::getpid()) + ".ini");
  SetProfileFile(path);
  // Before any write, the defaults come back.
  EXPECT_EQ(GetProfileString("Font", "Name", "none"), "none");
  EXPECT_EQ(GetProfileInt("Font", "Size", 7), 7);
  EXPECT_TRUE(WriteProfileString("Font", "Name", "Arial"));
  EXPECT_TRUE(WriteProfileInt("Font", "Size", 12));
  // A key may hold spaces and a slash and still read back unchanged.
  EXPECT_TRUE(WriteProfileString("ImportFonts", "MS Sans/Serif", "A"));
  // Binary values round trip byte for byte, including 0 and 0xFF.
  EXPECT_TRUE(WriteProfileBinary("WindowPos", "Main", {0, 1, 0xFE, 0xFF}));
  EXPECT_EQ(GetProfileString("Font", "Name", ""), "Arial");
  EXPECT_EQ(GetProfileInt("Font", "Size", 0), 12);
  EXPECT_EQ(GetProfileString("ImportFonts", "MS Sans/Serif", ""), "A");
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(GetProfileBinary("WindowPos", "Main", &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 0xFE, 0xFF}));
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);
  // An empty name restores the default file in the configuration directory.
  SetProfileFile("");
  EXPECT_EQ(ProfileFile(), ConfigurationDirectory() + "kn.ini");
}

TEST(Cursors, StandardOnesByIdAndLibraryOnesByNumberElseNull) {
  // Standard cursors come from a null module, and asking twice gives the same handle.
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow) << "standard cursors are shared";
  EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), arrow);
  // A numbered cursor is not found without a library.
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(20)), nullptr);
  HMODULE lib = LoadLibrary("kntestres");
  HCURSOR own = LoadCursor(lib, MAKEINTRESOURCE(20));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(CursorHotspot(own), (POINT{3, 4}));
  EXPECT_EQ(LoadCursor(lib, MAKEINTRESOURCE(20)), own) << "library cursors are shared too";
  EXPECT_EQ(LoadCursor(lib, MAKEINTRESOURCE(21)), nullptr);
  // SetCursor returns the previous cursor, which is put back before the library is freed.
  HCURSOR before = SetCursor(own);
  EXPECT_EQ(GetCursor(), own);
  EXPECT_EQ(SetCursor(before), own);
  DestroyCursor(own);
  FreeLibrary(lib);
}

}  // namespace

namespace {

TEST(Application, NumbersKeepTheCFormAfterTheWindowingSystemStarts) {
  // After the application has started, LC_NUMERIC must still be "C", so snprintf and strtod use a
  // dot.
  ASSERT_TRUE(ApplicationStarted());
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}

}  // namespace
